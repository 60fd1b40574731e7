#pragma once

#include <QDialog>
#include <QMessageBox>
#include <memory>

#include "gui/AppContext.h"

namespace Ui {
class LoginWindow;
}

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

    AppContext& m_ctx;
    LoginMode m_mode;
    bool m_closing = false;
    std::unique_ptr<Ui::LoginWindow> m_ui;
};
