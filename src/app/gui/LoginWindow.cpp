#include "app/gui/LoginWindow.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QWindow>

#include "app/OperatorAccounts.h"
#include "app/SystemTimeSetter.h"
#include "data/Clock.h"
#include "data/Dates.h"
#include "data/Log.h"
#include "data/Words.h"
#include "gui/FailureMessages.h"
#include "gui/MessageBoxes.h"
#include "ui_LoginWindow.h"

namespace {

const QString kPromptTitle = QStringLiteral("提示信息：");

}  // namespace

LoginWindow::LoginWindow(AppContext& context, LoginMode mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_context(context),
      m_mode(mode),
      m_ui(std::make_unique<Ui::LoginWindow>()) {
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_operatorBox = m_ui->组合框1;
    m_confirmBox = m_ui->口令框1;
    m_titleLabel = m_ui->透明标签4;
    m_datePicker = m_ui->日期框1;
    m_confirmLabel = m_ui->透明标签3;
    m_passwordLabel = m_ui->透明标签2;
    m_operatorLabel = m_ui->透明标签1;
    m_hintLabel = m_ui->标签1;
    m_adjustClockButton = m_ui->按钮1;
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette background = palette();
    background.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/login.jpg"))));
    setPalette(background);
    const QPixmap outline(QStringLiteral(":/login-outline.png"));
    if (!outline.isNull()) setMask(outline.mask());

    setUpControls();
    if (m_mode == LoginMode::ChangePassword) useChangeLayout();
    m_ui->口令框->setFocus();
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::setUpControls() {
    // The form holds the controls, their places, texts and tab order; here what a form cannot say:
    // the labels drawn straight on the picture, font sizes in pixels, the operators' names and today.
    for (QLabel* label : {m_operatorLabel, m_passwordLabel, m_confirmLabel, m_titleLabel})
        label->setAttribute(Qt::WA_TranslucentBackground);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(18);
    m_titleLabel->setFont(titleFont);
    QFont hintFont = m_hintLabel->font();
    hintFont.setPixelSize(10);
    m_hintLabel->setFont(hintFont);

    m_operatorBox->addItems({Words::text(Words::Owner), Words::text(Words::Employee)});
    m_operatorBox->setCurrentIndex(0);
    m_datePicker->setDate(m_context.clock->today());

    connect(m_ui->登录, &QPushButton::clicked, this, [this] {
        if (m_mode == LoginMode::ChangePassword)
            changePassword();
        else
            logIn();
    });
    connect(m_ui->退出, &QPushButton::clicked, this, &LoginWindow::cancel);
    connect(m_adjustClockButton, &QPushButton::clicked, this, &LoginWindow::adjustClock);
}

void LoginWindow::useChangeLayout() {
    m_titleLabel->setText(QStringLiteral("修 改 密 码"));
    m_passwordLabel->setText(QStringLiteral("新 口 令："));
    m_confirmLabel->setText(QStringLiteral("验证口令："));
    m_ui->登录->setText(QStringLiteral("修改"));
    // The confirmation box takes the date picker's place; 调整 stays and works in this mode too.
    m_datePicker->hide();
    m_confirmBox->show();
    // The employee may change only the employee's own password.
    if (m_context.currentOperator == Words::Employee) {
        m_operatorBox->setCurrentIndex(1);
        m_operatorBox->setEnabled(false);
    }
    setTabOrder(m_ui->口令框, m_confirmBox);
}

void LoginWindow::logIn() {
    const int operatorId = m_operatorBox->currentIndex() + 1;
    const Result<> checked = CheckOperatorPassword(*m_context.db, operatorId, m_ui->口令框->text());
    if (!checked.ok()) {
        // Neither the typed password nor the stored one goes to the log: only who and what.
        if (checked.failedWith(OperatorCase::WrongPassword) ||
            checked.failedWith(OperatorCase::NoSuchAccount)) {
            Log::Write(QStringLiteral("登录"), m_operatorBox->currentText() + QStringLiteral(" 密码不对"));
            say(QMessageBox::Warning, QStringLiteral("出错信息"),
                QStringLiteral("密码不对，注意大小写，请重新输入！！"));
        } else {
            setOnTop(false);
            SayFailure(m_context, this, QStringLiteral("出错信息"),
                       m_operatorBox->currentText() + QStringLiteral(" 登录"), checked.failure());
            setOnTop(true);
        }
        m_ui->口令框->clear();
        m_ui->口令框->setFocus();
        return;
    }
    m_context.currentOperator = m_operatorBox->currentText();
    Log::Write(QStringLiteral("登录"), m_context.currentOperator + QStringLiteral(" 登录"));
    finish(QDialog::Accepted);
    Q_EMIT loggedIn();
}

void LoginWindow::changePassword() {
    if (m_ui->口令框->text() != m_confirmBox->text()) {
        say(QMessageBox::Information, kPromptTitle, QStringLiteral("口令验证出错，请注意大小写，再填一次！"));
        m_confirmBox->clear();
        m_confirmBox->setFocus();
        return;
    }
    const Result<> changed =
        ChangeOperatorPassword(*m_context.db, m_operatorBox->currentText(), m_ui->口令框->text());
    if (changed.ok()) {
        Log::Write(QStringLiteral("密码"), m_operatorBox->currentText() + QStringLiteral(" 的密码已修改"));
        say(QMessageBox::Information, kPromptTitle, QStringLiteral("密码修改成功，请一定要记住！！"));
    } else {
        // The old words where the database refused the change; a full disk, a read-only or busy file
        // say what they are. The reason goes to the log, never a password.
        const QString failed = QStringLiteral("密码修改过程出错，密码没改过来，还是原来的密码！！");
        setOnTop(false);
        SayFailure(m_context, this, kPromptTitle, m_operatorBox->currentText() + QStringLiteral(" 修改密码"),
                   changed.failure(),
                   {FailureText{FailureKind::Database, -1, failed, QMessageBox::Information},
                    FailureText{FailureKind::NotFound, -1, failed, QMessageBox::Information}});
        setOnTop(true);
    }
    finish(QDialog::Accepted);
}

void LoginWindow::adjustClock() {
    const QDate day = m_datePicker->date();
    const QDateTime when(day, m_context.clock->now().time());
    if (!m_context.timeSetter || !m_context.timeSetter->setDateTime(when)) return;  // a refusal is silent
    say(QMessageBox::Information, kPromptTitle, QStringLiteral("系统时间已调整为：") + LongDateText(day));
}

void LoginWindow::cancel() {
    finish(QDialog::Rejected);
    Q_EMIT cancelled();
}

void LoginWindow::say(QMessageBox::Icon icon, const QString& title, const QString& text) {
    setOnTop(false);
    m_context.messages->show(this, icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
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
