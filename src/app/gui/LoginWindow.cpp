#include "app/gui/LoginWindow.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include "app/OperatorAccounts.h"
#include "app/SystemTimeSetter.h"
#include "data/Clock.h"
#include "data/Dates.h"
#include "data/Words.h"
#include "gui/MessageBoxes.h"

namespace {

const QString kPromptTitle = QStringLiteral("提示信息：");

QLabel* transparentLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

}  // namespace

LoginWindow::LoginWindow(AppContext& context, const QString& mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_ctx(context),
      m_mode(mode) {
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(299, 153);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/login.jpg"))));
    setPalette(background);
    const QPixmap outline(QStringLiteral(":/login-outline.png"));
    if (!outline.isNull()) setMask(outline.mask());

    buildControls();
    if (m_mode == QStringLiteral("修改")) useChangeLayout();
    m_password->setFocus();
}

void LoginWindow::buildControls() {
    m_title = transparentLabel(QStringLiteral("透明标签4"), QStringLiteral("用 户 登 录"), this);
    QFont titleFont(QStringLiteral("黑体"));
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setGeometry(60, 8, 180, 26);

    transparentLabel(QStringLiteral("透明标签1"), QStringLiteral("用户姓名："), this)
        ->setGeometry(26, 40, 70, 22);
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("组合框1"));
    m_operator->addItems({Words::text(Words::Owner), Words::text(Words::Employee)});
    m_operator->setCurrentIndex(0);
    m_operator->setGeometry(96, 40, 130, 22);

    m_passwordLabel = transparentLabel(QStringLiteral("透明标签2"), QStringLiteral("用户口令："), this);
    m_passwordLabel->setGeometry(26, 66, 70, 22);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("口令框"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setGeometry(96, 66, 130, 22);

    m_dateLabel = transparentLabel(QStringLiteral("透明标签3"), QStringLiteral("请先校时："), this);
    m_dateLabel->setGeometry(26, 92, 70, 22);
    m_date = new QDateEdit(m_ctx.clock->today(), this);
    m_date->setObjectName(QStringLiteral("日期框1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setGeometry(96, 92, 106, 22);
    m_adjust = new QPushButton(QStringLiteral("调整"), this);
    m_adjust->setObjectName(QStringLiteral("按钮1"));
    m_adjust->setAutoDefault(false);
    m_adjust->setGeometry(205, 92, 44, 22);

    // Sits exactly where the date picker sits; shown only when a password is changed.
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("口令框1"));
    m_confirmation->setEchoMode(QLineEdit::Password);
    m_confirmation->setGeometry(m_date->geometry());
    m_confirmation->hide();

    m_login = new QPushButton(QStringLiteral("登 录(&I)"), this);
    m_login->setObjectName(QStringLiteral("登录"));
    m_login->setDefault(true);
    m_login->setGeometry(56, 120, 80, 24);
    m_cancel = new QPushButton(QStringLiteral("取 消(&X)"), this);
    m_cancel->setObjectName(QStringLiteral("退出"));
    m_cancel->setAutoDefault(false);
    m_cancel->setGeometry(156, 120, 80, 24);

    auto* hint = new QLabel(QStringLiteral("初始密码为空"), this);
    hint->setObjectName(QStringLiteral("标签1"));
    hint->setStyleSheet(QStringLiteral("background: transparent; color: #6b7a70;"));
    QFont hintFont = hint->font();
    hintFont.setPixelSize(10);
    hint->setFont(hintFont);
    hint->setGeometry(229, 69, 66, 16);

    setTabOrder(m_operator, m_password);
    connect(m_login, &QPushButton::clicked, this, [this] {
        if (m_mode == QStringLiteral("修改"))
            changePassword();
        else
            logIn();
    });
    connect(m_cancel, &QPushButton::clicked, this, &LoginWindow::cancel);
    connect(m_adjust, &QPushButton::clicked, this, &LoginWindow::adjustClock);
}

void LoginWindow::useChangeLayout() {
    m_title->setText(QStringLiteral("修 改 密 码"));
    m_passwordLabel->setText(QStringLiteral("新 口 令："));
    m_dateLabel->setText(QStringLiteral("验证口令："));
    m_login->setText(QStringLiteral("修改"));
    // The confirmation box takes the date picker's place; 调整 stays and works in this mode too.
    m_date->hide();
    m_confirmation->show();
    // The employee may change only the employee's own password.
    if (m_ctx.currentOperator == Words::Employee) {
        m_operator->setCurrentIndex(1);
        m_operator->setEnabled(false);
    }
    setTabOrder(m_password, m_confirmation);
}

void LoginWindow::logIn() {
    const int operatorId = m_operator->currentIndex() + 1;
    if (!CheckOperatorPassword(*m_ctx.db, operatorId, m_password->text())) {
        say(QMessageBox::Warning, QStringLiteral("出错信息"),
            QStringLiteral("密码不对，注意大小写，请重新输入！！"));
        m_password->clear();
        m_password->setFocus();
        return;
    }
    m_ctx.currentOperator = m_operator->currentText();
    finish(QDialog::Accepted);
    Q_EMIT loggedIn();
}

void LoginWindow::changePassword() {
    if (m_password->text() != m_confirmation->text()) {
        say(QMessageBox::Information, kPromptTitle, QStringLiteral("口令验证出错，请注意大小写，再填一次！"));
        m_confirmation->clear();
        m_confirmation->setFocus();
        return;
    }
    if (ChangeOperatorPassword(*m_ctx.db, m_operator->currentText(), m_password->text()))
        say(QMessageBox::Information, kPromptTitle, QStringLiteral("密码修改成功，请一定要记住！！"));
    else
        say(QMessageBox::Information, kPromptTitle,
            QStringLiteral("密码修改过程出错，密码没改过来，还是原来的密码！！"));
    finish(QDialog::Accepted);
}

void LoginWindow::adjustClock() {
    const QDate day = m_date->date();
    const QDateTime when(day, m_ctx.clock->now().time());
    if (!m_ctx.timeSetter || !m_ctx.timeSetter->setDateTime(when)) return;  // a refusal is silent
    say(QMessageBox::Information, kPromptTitle, QStringLiteral("系统时间已调整为：") + LongDateText(day));
}

void LoginWindow::cancel() {
    finish(QDialog::Rejected);
    Q_EMIT cancelled();
}

void LoginWindow::say(QMessageBox::Icon icon, const QString& title, const QString& text) {
    setOnTop(false);
    m_ctx.messages->show(this, icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
    setOnTop(true);
}

void LoginWindow::setOnTop(bool onTop) {
    // setWindowFlag() would re-create the window and hide it, and hiding a dialog ends its modal
    // loop: the start-up login would end the program at the first wrong password. The hint is
    // changed on the shown window in place instead.
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle()) window->setFlags(flags);
}

void LoginWindow::finish(int result) {
    m_closing = true;
    done(result);
    close();
}

void LoginWindow::closeEvent(QCloseEvent* event) {
    // The title-bar close and Alt+F4 are refused; only the buttons and a login close the window.
    if (m_closing)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void LoginWindow::reject() {
    // Escape does not close the window either.
    if (m_closing) QDialog::reject();
}
