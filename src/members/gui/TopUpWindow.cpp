/*
 * Shows one amount box for a member and, on the button, books that amount as a top-up or a refund
 * through Members::TopUp or Members::Refund, stamped with the current operator and the clock's
 * time. A success emits booked() before its message box, and a failure goes to SayFailure. Either
 * way the window then closes. Escape rejects at once when the box still holds its opening text,
 * and otherwise only after the operator agrees.
 */
#include "members/gui/TopUpWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "data/Clock.h"
#include "gui/AppContext.h"
#include "gui/FailureMessages.h"
#include "gui/MessageBoxes.h"
#include "gui/TypedInput.h"
#include "members/Accounts.h"
#include "ui_TopUpWindow.h"

namespace {

constexpr int kClientHeight = 127;

}  // namespace

TopUpWindow::TopUpWindow(AppContext& context, const QString& memberNumber, bool refund, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_ui(std::make_unique<Ui::TopUpWindow>()),
      m_memberNumber(memberNumber),
      m_refund(refund) {
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_amountBox = m_ui->编辑框1;
    m_amountLabel = m_ui->标签1;
    // Read after setupUi, so the box's opening text from the form counts as untouched;
    // keyPressEvent compares against it.
    m_initialAmount = m_amountBox->text();
    // Accepts digits with at most one dot, also an empty box or a lone "."; "12.5" passes, "1.2.3"
    // and a minus sign do not, so a refund is typed as a positive sum. Whether the text is a
    // bookable amount is left to Members::TopUp and Refund.
    m_amountBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"([0-9]*\.?[0-9]*)")), m_amountBox));
    const QString what = refund ? QStringLiteral("会员退钱") : QStringLiteral("会员充值");
    setWindowTitle(what + QStringLiteral("［") + memberNumber + QStringLiteral("］"));
    m_ui->充值->setText(what);
    if (refund) m_amountLabel->setText(QStringLiteral("退钱金额："));
    resize(std::max(width(), minimumSizeHint().width()), kClientHeight);
    m_amountBox->selectAll();
    m_amountBox->setFocus();
    connect(m_ui->充值, &QPushButton::clicked, this, &TopUpWindow::book);
}

TopUpWindow::~TopUpWindow() = default;

void TopUpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        // The return consumes Escape even when the operator keeps the window, so QDialog's own
        // Escape handling never rejects behind the question.
        if (m_amountBox->text() == m_initialAmount || AskToCloseUnsaved(*m_context.messages, this)) reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TopUpWindow::book() {
    const QString amount = m_amountBox->text();
    // The amount goes as typed.
    const Result<Members::AccountBooking> booking =
        m_refund ? Members::Refund(*m_context.db, m_memberNumber, amount, m_context.currentOperator,
                                   m_context.clock->now())
                 : Members::TopUp(*m_context.db, m_memberNumber, amount, m_context.currentOperator,
                                  m_context.clock->now());
    // A failure message names the attempt, e.g. 会员充值［number］12.5元.
    if (!booking) {
        // The window's own words for an amount it cannot book; what went wrong otherwise in the program's.
        SayFailure(
            m_context, this, QStringLiteral("出错信息"),
            (m_refund ? QStringLiteral("会员退钱［") : QStringLiteral("会员充值［")) + m_memberNumber +
                QStringLiteral("］") + amount + QStringLiteral("元"),
            booking.failure(),
            {FailureText::For(FailureKind::Refused, Members::AccountCase::BadAmount,
                              m_refund ? QStringLiteral("退款过程失败！") : QStringLiteral("充值失败！"))});
    } else {
        // The lists showing the member read the new balance while the message stands.
        Q_EMIT booked();
        if (m_refund) {
            m_context.messages->information(this, QStringLiteral("提示信息"),
                                            QStringLiteral("已经退还［") + m_memberNumber +
                                                QStringLiteral("］号会员") + amount +
                                                QStringLiteral("元钱！"));
        } else {
            m_context.messages->information(this, QStringLiteral("提示信息"),
                                            QStringLiteral("已经给［") + m_memberNumber +
                                                QStringLiteral("］号会员充了") + amount +
                                                QStringLiteral("元钱！"));
        }
    }
    // One booking a window, whatever the outcome.
    close();
}
