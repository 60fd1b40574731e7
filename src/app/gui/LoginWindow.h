#pragma once

#include <QDialog>
#include <QMessageBox>
#include <memory>

#include "gui/AppContext.h"

namespace Ui {
class LoginWindow;
}

// The login: choose the operator, type the password. Its mode word says who opened it:
// "" at start-up, "重新登录" from the menu, "显示" coming back from the tray, "修改" to change a
// password. It stays on top and cannot be closed by the system; only its two buttons and a
// successful login close it.
class LoginWindow : public QDialog {
    Q_OBJECT

public:
    LoginWindow(AppContext& context, const QString& mode, QWidget* parent = nullptr);
    ~LoginWindow() override;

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

    AppContext& m_ctx;
    QString m_mode;
    bool m_closing = false;
    std::unique_ptr<Ui::LoginWindow> m_ui;
};
