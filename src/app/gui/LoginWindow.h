#pragma once

#include <QDialog>
#include <QMessageBox>

#include "gui/AppContext.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The login: choose the operator, type the password. Its mode word says who opened it:
// "" at start-up, "重新登录" from the menu, "显示" coming back from the tray, "修改" to change a
// password. It stays on top and cannot be closed by the system; only its two buttons and a
// successful login close it.
class LoginWindow : public QDialog {
    Q_OBJECT

public:
    LoginWindow(AppContext& context, const QString& mode, QWidget* parent = nullptr);

    QString mode() const { return m_mode; }

Q_SIGNALS:
    // A password matched: ctx.currentOperator has been set and the window is closing.
    void loggedIn();
    // 取 消 was pressed.
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void useChangeLayout();
    void logIn();
    void changePassword();
    void adjustClock();
    void cancel();
    // A message box with the window's always-on-top switched off around it.
    void say(QMessageBox::Icon icon, const QString& title, const QString& text);
    void setOnTop(bool onTop);
    void finish(int result);

    AppContext& m_ctx;
    QString m_mode;
    bool m_closing = false;
    QLabel* m_title = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLabel* m_dateLabel = nullptr;
    QComboBox* m_operator = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QDateEdit* m_date = nullptr;
    QPushButton* m_adjust = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_cancel = nullptr;
};
