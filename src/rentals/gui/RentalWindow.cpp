#include "rentals/gui/RentalWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeWidget>

#include "gui/AppContext.h"
#include "gui/MessageBoxes.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Settings.h"
#include "gui/RecordPanels.h"
#include "rentals/RentalCounter.h"

namespace {

const QString kPromptTitle = QStringLiteral("提示信息：");
const QString kDatabaseTrouble =
    QStringLiteral("数据库被其它程序所占用或是已损坏，可能是您电脑有病毒！请重启！如果还不行请找作者处理！");
const QString kOut = QStringLiteral("未还");
const QString kReturned = QStringLiteral("已还");

enum Column { Record, BookNumber, Title, RentalDate, Days, DailyRent, Rent, Deposit, ReturnState };

// Clears a radio button even when it is the checked one of its exclusive group.
void Uncheck(QRadioButton* button) {
    if (!button->isChecked()) return;
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

}  // namespace

RentalWindow::RentalWindow(AppContext& context, const QString& modeWord, const QString& memberNumber,
                           QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("RentalWindow"));
    setWindowTitle(QStringLiteral("图书租借管理窗口"));
    m_ui.setup(this);
    m_ui.rentalDay->setDate(m_context.clock->today());
    m_ui.statusOperator->setText(QStringLiteral("操作员：") + m_context.currentOperator);
    m_ui.statusClock->setText(m_context.clock->now().toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")));
    // Searching is opened from here once the search window exists.
    m_ui.findMember->setEnabled(false);
    m_ui.findBook->setEnabled(false);

    SetRentalWindowMode(modeWord == QStringLiteral("租") ? Mode::Renting : Mode::Settling);
    resize(800, 498);

    // A number is looked up when its box is left (see eventFilter) and when Enter is pressed in it.
    connect(m_ui.memberNumber, &QLineEdit::returnPressed, this, &RentalWindow::LookUpRentalMember);
    connect(m_ui.bookNumber, &QLineEdit::returnPressed, this, &RentalWindow::LookUpRentalBook);
    m_ui.memberNumber->installEventFilter(this);
    m_ui.bookNumber->installEventFilter(this);
    connect(m_ui.rentButton, &QPushButton::clicked, this, &RentalWindow::rentOut);
    connect(m_ui.returnButton, &QPushButton::clicked, this, &RentalWindow::returnAndSettle);
    connect(m_ui.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui.tickAll, &QRadioButton::clicked, this, &RentalWindow::tickAll);
    connect(m_ui.untickAll, &QRadioButton::clicked, this, &RentalWindow::untickAll);
    connect(m_ui.list, &QTreeWidget::itemChanged, this, &RentalWindow::onRowChanged);

    if (!memberNumber.isEmpty()) {
        m_ui.memberNumber->setText(memberNumber);
        LookUpRentalMember();
        // Opened for this member: the next step is a book to lend, or the rows to tick.
        if (m_mode == Mode::Renting)
            m_ui.bookNumber->setFocus();
        else
            m_ui.list->setFocus();
    }
}

RentalWindow::~RentalWindow() {
    // Taking the window apart moves the focus out of its boxes: that must not look anything up.
    for (QLineEdit* box : {m_ui.memberNumber, m_ui.bookNumber}) {
        box->removeEventFilter(this);
        box->disconnect(this);
    }
    m_ui.list->disconnect(this);
}

bool RentalWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Another window (a message box, or closing this one) or the box's own menu taking the focus
        // is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_ui.memberNumber)
                LookUpRentalMember();
            else if (watched == m_ui.bookNumber)
                LookUpRentalBook();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RentalWindow::SetRentalWindowMode(Mode mode) {
    m_mode = mode;
    const bool renting = mode == Mode::Renting;
    m_ui.placeBookNumberRow(renting);
    m_ui.bookPanel->setVisible(renting);
    m_ui.infoPanel->setVisible(!renting);
    m_ui.termsArea->setCurrentWidget(renting ? static_cast<QWidget*>(m_ui.termsRow) : m_ui.greeting);
    m_ui.rentButton->setText(renting ? QStringLiteral("租借确认") : QStringLiteral("转租借操作"));
    m_ui.returnButton->setText(renting ? QStringLiteral("转结帐操作") : QStringLiteral("结帐归还"));
}

void RentalWindow::showClockText(const QString& text) {
    m_ui.statusClock->setText(text);
}

QString RentalWindow::statusText(int part) const {
    return part == 0 ? m_ui.statusOperator->text() : m_ui.statusClock->text();
}

void RentalWindow::LookUpRentalMember() {
    if (m_lookingUpMember) return;  // a message box taking the focus must not start a second look-up
    QScopedValueRollback busy(m_lookingUpMember, true);

    m_totals.returnSelection.clear();
    m_totals.debtSelection.clear();
    clearCommandChoices();

    const QString number = RentalCounter::CleanRecordNumber(m_ui.memberNumber->text());
    if (number != m_ui.memberNumber->text()) m_ui.memberNumber->setText(number);
    if (number.isEmpty()) return;

    const ResultSet member = m_context.db->Query(
        QStringLiteral("SELECT djrq, hyxm, xmpy, hyxb, lxhm, yxzj, lxdz, hylx, zfje FROM hyk WHERE hyid = ?"),
        {number});
    if (member.AtEnd()) {
        m_context.messages->information(
            this, kPromptTitle,
            QStringLiteral("没有编号为［") + number + QStringLiteral("］的会员！请重新填或按下后面的查找！"));
        m_ui.memberNumber->clear();
        // Nothing may be returned or debited for a member who is no longer shown.
        clearMemberPanel();
        LookUpRentalBook();
        return;
    }
    FillMemberPanel({m_ui.registered, m_ui.name, m_ui.sex, m_ui.namePinyin, m_ui.phone, m_ui.document,
                     m_ui.address, m_ui.level, m_ui.balance},
                    member);
    loadRentals(number);
    LookUpRentalBook();
}

void RentalWindow::loadRentals(const QString& memberNumber) {
    const QSignalBlocker quiet(m_ui.list);  // filling is not ticking
    m_ui.list->clear();
    // Books still out first, then those returned and owed; each by the day they were lent, new books
    // before old ones. The order is spelled out: the status words do not sort this way by their codes.
    ResultSet rentals = m_context.db->Query(
        QStringLiteral(
            "SELECT zjk.id, zjk.tsid, tsk.sm, zjk.jsrq, zjk.rzj, zjk.bsyj, zjk.xjs, tsk.rkrq, zjk.hf, "
            "zjk.zjts, zjk.hjzj FROM zjk, tsk WHERE zjk.tsid = tsk.tsid AND zjk.qf = '未清' "
            "AND zjk.hyid = ? ORDER BY CASE zjk.hf WHEN '未还' THEN 0 ELSE 1 END, zjk.jsrq, "
            "CASE zjk.xjs WHEN '新' THEN 0 WHEN '旧' THEN 1 ELSE 2 END, zjk.id"),
        {memberNumber});
    const QDate today = m_context.clock->today();
    QList<QTreeWidgetItem*> rows;
    for (; !rentals.AtEnd(); rentals.MoveNext()) {
        const bool old = rentals.FieldText(7) == QString::fromUtf16(kOldBook);
        const QString kind = QString::fromUtf16(old ? kOldBook : kNewBook);
        const QDate lent = rentals.ReadField(4).toDate();
        auto* row = new QTreeWidgetItem;
        row->setText(Record, QStringLiteral("  ") + rentals.FieldText(1));
        row->setIcon(Record, old ? m_ui.oldBookIcon : m_ui.newBookIcon);
        row->setCheckState(Record, Qt::Unchecked);
        row->setText(BookNumber, rentals.FieldText(2));
        row->setText(Title, rentals.FieldText(3));
        row->setText(RentalDate, rentals.FieldText(4));
        row->setText(DailyRent, rentals.FieldText(5));
        const QString returnState = rentals.FieldText(9);
        if (returnState == kReturned) {
            row->setText(Days, rentals.FieldText(10));
            row->setText(Rent, rentals.FieldText(11));
        } else {
            const long long period =
                BillingPeriod(*m_context.db, *m_context.settings, memberNumber, kind, lent);
            const AccruedRentResult accrued = AccruedRent(row->text(DailyRent), lent, today, period);
            row->setText(Days, QString::number(accrued.days));
            row->setText(Rent, PlainNumberText(accrued.rent));
        }
        row->setText(Deposit, rentals.FieldText(6));
        row->setText(ReturnState, returnState);
        for (int c : {Days, DailyRent, Rent, Deposit})
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(ReturnState, Qt::AlignCenter);
        rows << row;
    }
    m_ui.list->addTopLevelItems(rows);
}

void RentalWindow::clearMemberPanel() {
    for (QLineEdit* box : {m_ui.name, m_ui.namePinyin, m_ui.phone, m_ui.document, m_ui.address, m_ui.balance})
        box->clear();
    m_ui.sex->setCurrentIndex(-1);
    m_ui.level->setEditText(QString());
    const QSignalBlocker quiet(m_ui.list);
    m_ui.list->clear();
}

void RentalWindow::LookUpRentalBook() {
    if (m_lookingUpBook) return;
    QScopedValueRollback busy(m_lookingUpBook, true);

    const QString number = RentalCounter::CleanRecordNumber(m_ui.bookNumber->text());
    if (number != m_ui.bookNumber->text()) m_ui.bookNumber->setText(number);
    if (number.isEmpty()) return;

    const ResultSet book = m_context.db->Query(QStringLiteral("SELECT * FROM tsk WHERE tsid = ?"), {number});
    if (!book.AtEnd() && book.FieldText(QStringLiteral("cjh")) == QStringLiteral("出借")) {
        m_context.messages->warning(this, kPromptTitle,
                                    QStringLiteral("晕！此书已经借出去还没还呢！怎么回事？"));
        ClearRentalBookPanel();
        m_ui.bookNumber->clear();
        m_ui.bookNumber->setFocus();
        return;
    }
    if (book.AtEnd()) {
        m_context.messages->information(this, kPromptTitle,
                                        QStringLiteral("库里没有编号为［") + number +
                                            QStringLiteral("］的图书！请重新填或按下后面的查找！"));
        m_ui.bookNumber->clear();
        return;
    }
    const RentTerms terms = MemberRentTerms(*m_context.settings, m_ui.level->currentText(),
                                            book.ReadField(QStringLiteral("zj")).toDouble());
    m_ui.dailyRent->setText(terms.dailyRent);
    if (terms.depositChanges) m_ui.deposit->setText(terms.deposit);
    FillBookPanel({nullptr, m_ui.title, m_ui.titlePinyin, m_ui.stocked, m_ui.edition, m_ui.baseRent,
                   m_ui.price, m_ui.shelf, m_ui.author, m_ui.bookType},
                  book);
}

void RentalWindow::ClearRentalBookPanel() {
    for (QLineEdit* box :
         {m_ui.bookNumber, m_ui.title, m_ui.titlePinyin, m_ui.author, m_ui.edition, m_ui.shelf})
        box->clear();
    m_ui.bookType->setEditText(QString());
    m_ui.price->setText(QStringLiteral("0.00"));
}

QVector<RentalListRow> RentalWindow::listRows() const {
    QVector<RentalListRow> rows;
    rows.reserve(m_ui.list->topLevelItemCount());
    for (int r = 0; r < m_ui.list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = m_ui.list->topLevelItem(r);
        RentalListRow row;
        row.record = item->text(Record);
        row.bookNumber = item->text(BookNumber);
        row.title = item->text(Title);
        row.rentalDate = item->text(RentalDate);
        row.days = item->text(Days);
        row.dailyRent = item->text(DailyRent);
        row.rent = item->text(Rent);
        row.deposit = item->text(Deposit);
        row.returnState = item->text(ReturnState);
        row.ticked = item->checkState(Record) == Qt::Checked;
        rows << row;
    }
    return rows;
}

PaymentChoice RentalWindow::paymentChoice() const {
    if (m_ui.payAccount->isChecked()) return PaymentChoice::Account;
    if (m_ui.payCash->isChecked()) return PaymentChoice::Cash;
    if (m_ui.payOwe->isChecked()) return PaymentChoice::Owe;
    return PaymentChoice::None;
}

void RentalWindow::setPaymentChoice(PaymentChoice choice) {
    switch (choice) {
        case PaymentChoice::Account:
            m_ui.payAccount->setChecked(true);
            break;
        case PaymentChoice::Cash:
            m_ui.payCash->setChecked(true);
            break;
        case PaymentChoice::Owe:
            m_ui.payOwe->setChecked(true);
            break;
        case PaymentChoice::None:
            for (QRadioButton* b : {m_ui.payAccount, m_ui.payCash, m_ui.payOwe}) Uncheck(b);
            break;
    }
}

void RentalWindow::recomputeTotals() {
    m_totals =
        RecomputeRentalTotals(*m_context.settings, m_ui.level->currentText(), listRows(), paymentChoice());
    m_ui.outCount->setText(m_totals.outText());
    m_ui.returningCount->setText(m_totals.returningText());
    m_ui.owed->setText(m_totals.owedText());
    m_ui.collect->setText(m_totals.collectText());
    m_ui.depositTotal->setText(m_totals.depositText());
    m_ui.rentTotal->setText(m_totals.rentText());
    setPaymentChoice(m_totals.payment);
    m_ui.payOwe->setEnabled(m_totals.oweAllowed);
}

void RentalWindow::setAllTicks(Qt::CheckState state) {
    const QSignalBlocker quiet(m_ui.list);
    for (int r = 0; r < m_ui.list->topLevelItemCount(); ++r)
        m_ui.list->topLevelItem(r)->setCheckState(Record, state);
    m_ui.list->viewport()->update();
}

void RentalWindow::tickAll() {
    SetRentalWindowMode(Mode::Settling);
    setAllTicks(Qt::Checked);
    recomputeTotals();
}

void RentalWindow::untickAll() {
    setAllTicks(Qt::Unchecked);
    recomputeTotals();
}

void RentalWindow::onRowChanged(QTreeWidgetItem*, int column) {
    if (column != Record) return;
    SetRentalWindowMode(Mode::Settling);
    recomputeTotals();
}

void RentalWindow::clearCommandChoices() {
    Uncheck(m_ui.tickAll);
    Uncheck(m_ui.untickAll);
}

void RentalWindow::rentOut() {
    if (m_ui.rentButton->text() != QStringLiteral("租借确认")) {
        SetRentalWindowMode(Mode::Renting);
        return;
    }
    const QString book = RentalCounter::CleanRecordNumber(m_ui.bookNumber->text());
    const QString member = RentalCounter::CleanRecordNumber(m_ui.memberNumber->text());
    if (book.isEmpty()) {
        m_context.messages->warning(this, QStringLiteral("出错信息"), QStringLiteral("图书编号忘填了吧！"));
        m_ui.bookNumber->setFocus();
        return;
    }
    if (member.isEmpty()) {
        m_context.messages->warning(this, QStringLiteral("出错信息"), QStringLiteral("会员编号忘填了吧！"));
        m_ui.memberNumber->setFocus();
        return;
    }

    const RentalCounter::RentOutOutcome outcome =
        RentalCounter::RentOut(*m_context.db, *m_context.settings,
                               {member, book, m_ui.dailyRent->text(), m_ui.deposit->text(),
                                m_ui.stocked->date(), m_context.clock->today()});
    switch (outcome.result) {
        case RentalCounter::RentOutResult::InsertFailed:
            m_context.messages->warning(this, kPromptTitle, kDatabaseTrouble);
            return;
        case RentalCounter::RentOutResult::MarkFailed:
            m_context.messages->warning(this, QStringLiteral("出错信息："),
                                        QStringLiteral("记录已出借否时出错，请退出再进来！"));
            return;
        case RentalCounter::RentOutResult::Rented:
            break;
    }
    ClearRentalBookPanel();
    LookUpRentalMember();
    m_ui.bookNumber->setFocus();
}

void RentalWindow::returnAndSettle() {
    if (m_ui.returnButton->text() != QStringLiteral("结帐归还")) {
        SetRentalWindowMode(Mode::Settling);
        return;
    }
    if (m_totals.returnSelection.isEmpty() && m_totals.debtSelection.isEmpty()) {
        m_context.messages->information(this, kPromptTitle, QStringLiteral("请先选择你要归还的图书，谢谢！"));
        return;
    }

    const QVector<RentalListRow> rows = listRows();
    auto settlementRow = [&](int r) {
        const RentalListRow& row = rows.value(r);
        return RentalCounter::SettlementRow{row.record, row.bookNumber, row.days, row.rent};
    };
    RentalCounter::SettlementRequest request;
    request.memberNumber = RentalCounter::CleanRecordNumber(m_ui.memberNumber->text());
    request.payment = paymentChoice();
    request.today = m_context.clock->today();
    for (int r : m_totals.returnSelection) request.returning << settlementRow(r);
    for (int r : m_totals.debtSelection) request.debts << settlementRow(r);

    const RentalCounter::SettlementOutcome outcome = RentalCounter::ReturnAndSettle(*m_context.db, request);
    switch (outcome.result) {
        case RentalCounter::SettlementResult::AccountShort:
            m_ui.balance->setText(PlainNumberText(outcome.storedBalance));
            m_context.messages->information(
                this, QStringLiteral("提示信息"),
                QStringLiteral("您的帐户余额只有：") + PlainNumberText(outcome.storedBalance) +
                    QStringLiteral(" 元，应收租金为：") + PlainNumberText(outcome.rentTotal) +
                    QStringLiteral(" 元，还差：") + PlainNumberText(outcome.shortage) +
                    QStringLiteral(" 元，请先充值！"));
            Q_EMIT topUpRequested(request.memberNumber);
            return;
        case RentalCounter::SettlementResult::NothingSelected:
        case RentalCounter::SettlementResult::Failed:
            m_context.messages->warning(this, kPromptTitle, kDatabaseTrouble);
            return;
        case RentalCounter::SettlementResult::Settled:
            break;
    }
    m_context.messages->information(this, kPromptTitle,
                                    QStringLiteral("退您") + m_ui.depositTotal->text() +
                                        QStringLiteral(" 元押金，请付") + m_ui.rentTotal->text() +
                                        QStringLiteral(" 元租金！欢迎下次再来！"));
    LookUpRentalMember();
}
