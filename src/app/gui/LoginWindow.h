#pragma once

#include <QDialog>
#include <QMessageBox>
#include <memory>

#include "gui/AppContext.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class LoginWindow;
}  // namespace Ui

// Who opened the login window, and so what it does: log in at start-up, log in again from the menu,
// log in coming back from the tray, or change a password.
enum class LoginMode { Startup, LogInAgain, FromTray, ChangePassword };

// The login: choose the operator, type the password. It stays on top and cannot be closed by the
// system; only its two buttons and a successful login close it. In LoginMode::ChangePassword it takes
// a new password twice instead.
class LoginWindow : public QDialog {
    Q_OBJECT

public:
    LoginWindow(AppContext& context, LoginMode mode, QWidget* parent = nullptr);
    ~LoginWindow() override;

    LoginMode mode() const { return m_mode; }

Q_SIGNALS:
    // A password matched: ctx.currentOperator has been set and the window is closing.
    void loggedIn();
    // 取 消 was pressed.
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setUpControls();
    void useChangeLayout();
    void logIn();
    void changePassword();
    void adjustClock();
    void cancel();
    // A message box with the window's always-on-top switched off around it.
    void say(QMessageBox::Icon icon, const QString& title, const QString& text);
    void setOnTop(bool onTop);
    void finish(int result);

    AppContext& m_context;
    LoginMode m_mode;
    bool m_closing = false;
    std::unique_ptr<Ui::LoginWindow> m_ui;
    QComboBox* m_operatorBox = nullptr;          // 组合框1
    QLineEdit* m_confirmBox = nullptr;           // 口令框1
    QLabel* m_titleLabel = nullptr;              // 透明标签4
    QDateEdit* m_datePicker = nullptr;           // 日期框1
    QLabel* m_confirmLabel = nullptr;            // 透明标签3
    QLabel* m_passwordLabel = nullptr;           // 透明标签2
    QLabel* m_operatorLabel = nullptr;           // 透明标签1
    QLabel* m_hintLabel = nullptr;               // 标签1
    QPushButton* m_adjustClockButton = nullptr;  // 按钮1
};
