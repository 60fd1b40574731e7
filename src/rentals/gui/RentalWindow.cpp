#include "rentals/gui/RentalWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <iterator>
#include <numeric>

#include "catalogue/BookLookup.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Dates.h"
#include "data/Log.h"
#include "data/Numbers.h"
#include "data/RecordNumbers.h"
#include "data/Settings.h"
#include "data/Words.h"
#include "gui/AppContext.h"
#include "gui/BoxFormats.h"
#include "gui/DatePickers.h"
#include "gui/FailureMessages.h"
#include "gui/MessageBoxes.h"
#include "gui/RecordPanels.h"
#include "gui/SlipPrinter.h"
#include "members/MemberLookup.h"
#include "rentals/MemberRentals.h"
#include "rentals/OpenRental.h"
#include "rentals/RentalCounter.h"
#include "rentals/gui/BookIcon.h"
#include "rentals/gui/RentalListModel.h"
#include "ui_RentalWindow.h"

namespace {

const QString kPromptTitle = QStringLiteral("提示信息：");
const QString kErrorTitle = QStringLiteral("出错信息：");
// A rental refused because the copy or the member is not as the panels showed them.
const QString kMarkFailed = QStringLiteral("记录已出借否时出错，请退出再进来！");

// The counter's words for a database in trouble (a statement refused, the file in use by another program
// or damaged), for every case of those kinds. A stale record, a full disk and a read-only file get the
// program's words for them.
QVector<FailureText> DatabaseTroubleTexts() {
    return {{FailureKind::Database, -1, kDatabaseTrouble},
            {FailureKind::Conflict, -1, kDatabaseTrouble},
            {FailureKind::Damaged, -1, kDatabaseTrouble}};
}

enum Column { Record, BookNumber, Title, RentalDate, Days, DailyRent, Rent, Deposit, ReturnState };

// The longest record number the list is made to show whole: ten million rentals.
constexpr qint64 kLongestRecord = 9999999;
// The width of all the list's columns together: what the list shows without scrolling.
constexpr int kListColumnsWidth = 744;

// Clears a radio button even when it is the checked one of its exclusive group.
void Uncheck(QRadioButton* button) {
    if (!button->isChecked()) return;
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

}  // namespace

RentalWindow::RentalWindow(AppContext& context, Mode mode, const QString& memberNumber, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_ui(std::make_unique<Ui::RentalWindow>()),
      m_newBookIcon(BookIcon(QColor(40, 150, 70), true)),
      m_oldBookIcon(BookIcon(QColor(140, 110, 80), false)) {
    // The form holds the controls, their captions and the layout. Here: the validators, the widths that
    // follow the font and the style, what the mode changes, and the wiring.
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_rentalList = m_ui->超级列表框1;
    m_rows = new RentalListModel(m_newBookIcon, m_oldBookIcon, this);
    m_rentalList->setModel(m_rows);
    m_rows->setTitleReader([this](QVector<RentalListRow>& rows, qsizetype from, qsizetype count) {
        Result<> read = MemberRentals::ReadTitles(*m_context.db, rows, from, count);
        if (read || m_titleFailure) return;
        // Told after the list is painted, not from inside its painting; the rows keep no title.
        m_titleFailure = read.failure();
        QTimer::singleShot(0, this, [this] {
            const Failure failure = *std::exchange(m_titleFailure, std::nullopt);
            SayFailure(m_context, this, kPromptTitle, QStringLiteral("读租借的图书名称"), failure,
                       DatabaseTroubleTexts());
        });
    });
    m_statusBar = m_ui->状态条1;
    m_bookTypeBox = m_ui->组合框1;
    m_rentingBookRow = m_ui->图书编号位置1;
    m_settlingBookRow = m_ui->图书编号位置2;
    m_balanceCaption = m_ui->可变标签1;
    m_termsGroup = m_ui->分组框5;
    for (QDateEdit* picker : {m_ui->登记日期框, m_ui->入库日期框})
        DatePickers::Prepare(picker, *m_context.clock);
    for (QLineEdit* box : {m_ui->帐户金额框, m_ui->租金框, m_ui->单价框, m_ui->押金框, m_ui->日租金框})
        AcceptDecimals(box);
    FitDigits(m_ui->会员编号, 10);
    FitDigits(m_ui->图书编号框, 10);
    // Two captions share the place before the balance; the program shows the first.
    m_balanceCaption->hide();
    m_statusBar->addWidget(m_ui->操作员标签, 1);
    m_statusBar->addWidget(m_ui->快捷键标签);
    m_statusBar->addPermanentWidget(m_ui->时钟标签);
    setUpList();
    setUpKeys();

    m_ui->租书日期框->setDate(m_context.clock->today());
    m_ui->操作员标签->setText(QStringLiteral("操作员：") + m_context.currentOperator);
    m_ui->时钟标签->setText(m_context.clock->now().toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")));

    SetRentalWindowMode(mode);

    // A number is looked up when Enter is pressed in its box, and when the box is left (see
    // eventFilter). Typing makes the number one to look up again.
    connect(m_ui->会员编号, &QLineEdit::returnPressed, this, &RentalWindow::onMemberEntered);
    connect(m_ui->图书编号框, &QLineEdit::returnPressed, this, &RentalWindow::onBookEntered);
    connect(m_ui->会员编号, &QLineEdit::textEdited, this, [this] { m_memberLookedUp = false; });
    connect(m_ui->图书编号框, &QLineEdit::textEdited, this, [this] { m_bookLookedUp = false; });
    m_ui->会员编号->installEventFilter(this);
    m_ui->图书编号框->installEventFilter(this);
    connect(m_ui->查找会员, &QPushButton::clicked, this, &RentalWindow::memberSearchRequested);
    connect(m_ui->查找图书, &QPushButton::clicked, this, &RentalWindow::bookSearchRequested);
    connect(m_ui->租借按钮, &QPushButton::clicked, this, &RentalWindow::rentOut);
    connect(m_ui->归还按钮, &QPushButton::clicked, this, &RentalWindow::returnAndSettle);
    connect(m_ui->退出按钮, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->全选, &QRadioButton::clicked, this, &RentalWindow::tickAll);
    connect(m_ui->全清, &QRadioButton::clicked, this, &RentalWindow::untickAll);
    connect(m_rows, &RentalListModel::tickedByHand, this, &RentalWindow::onRowTicked);

    if (!memberNumber.isEmpty()) {
        m_ui->会员编号->setText(memberNumber);
        LookUpRentalMember();
    }
    // The keyboard starts where the scanner reads next: the member card when renting, a book otherwise
    // (renting to the member shown, or taking it back).
    focusNextNumberBox();
}

RentalWindow::~RentalWindow() {
    // Taking the window apart moves the focus out of its boxes: that must not look anything up.
    for (QLineEdit* box : {m_ui->会员编号, m_ui->图书编号框}) {
        box->removeEventFilter(this);
        box->disconnect(this);
    }
    m_rows->disconnect(this);
}

bool RentalWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Another window (a message box, or closing this one) or the box's own menu taking the focus
        // and giving it back is neither leaving nor entering the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const bool leaving = event->type() == QEvent::FocusOut;
            if (watched == m_ui->会员编号) {
                if (!leaving)
                    m_memberLookedUp = false;
                else if (!m_memberLookedUp)
                    LookUpRentalMember();
            } else if (watched == m_ui->图书编号框) {
                if (!leaving)
                    m_bookLookedUp = false;
                else if (!m_bookLookedUp && m_mode == Mode::Renting)
                    lookUpBookForRenting(true);
            }
        }
    } else if (event->type() == QEvent::KeyPress) {
        // The buttons are no dialog defaults (Enter in a number box must not press one): Enter on the
        // button that has the focus presses it.
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (!key->isAutoRepeat()) button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RentalWindow::setUpKeys() {
    // Enter on a focused button presses it (see eventFilter).
    for (QPushButton* button : std::initializer_list<QPushButton*>{
             m_ui->查找会员, m_ui->查找图书, m_ui->租借按钮, m_ui->归还按钮, m_ui->退出按钮})
        button->installEventFilter(this);

    // F1 is left to the help. The buttons' captions change with the mode; their keys do not.
    struct Key {
        Qt::Key key;
        QAbstractButton* button;  // null: the member box
        QString word;
    };
    const Key keys[] = {
        {Qt::Key_F2, nullptr, QStringLiteral("会员编号")},
        {Qt::Key_F3, m_ui->查找会员, QStringLiteral("查找会员")},
        {Qt::Key_F4, m_ui->查找图书, QStringLiteral("查找图书")},
        {Qt::Key_F5, m_ui->租借按钮, QStringLiteral("租借")},
        {Qt::Key_F6, m_ui->归还按钮, QStringLiteral("结帐")},
        {Qt::Key_F7, m_ui->全选, QStringLiteral("全选")},
        {Qt::Key_F8, m_ui->全清, QStringLiteral("全清")},
    };
    QStringList banner;
    for (const Key& key : keys) {
        const QString name = QKeySequence(key.key).toString(QKeySequence::NativeText);
        banner << name + QLatin1Char(' ') + key.word;
        auto* shortcut = new QShortcut(QKeySequence(key.key), this);
        shortcut->setAutoRepeat(false);
        const QString tip = key.word + QStringLiteral("（") + name + QStringLiteral("）");
        if (key.button == m_ui->归还按钮) {
            key.button->setToolTip(tip);
            connect(shortcut, &QShortcut::activated, this, &RentalWindow::settleByKey);
        } else if (key.button) {
            key.button->setToolTip(tip);
            QAbstractButton* button = key.button;
            connect(shortcut, &QShortcut::activated, this, [this, button] { pressByKey(button); });
        } else {
            m_ui->会员编号->setToolTip(tip);
            connect(shortcut, &QShortcut::activated, this, [this] { focusNumberBox(m_ui->会员编号); });
        }
    }
    // Ctrl+P prints the last slip again, whether slips print by themselves or not.
    const QKeySequence reprint(Qt::CTRL | Qt::Key_P);
    auto* reprintKey = new QShortcut(reprint, this);
    reprintKey->setAutoRepeat(false);
    connect(reprintKey, &QShortcut::activated, this, &RentalWindow::reprintLastSlip);
    banner << reprint.toString(QKeySequence::NativeText) + QStringLiteral(" 重印小票");
    m_ui->快捷键标签->setText(banner.join(QStringLiteral("  ")));
}

void RentalWindow::pressByKey(QAbstractButton* button) {
    lookUpTypedNumber();
    button->click();
}

void RentalWindow::settleByKey() {
    lookUpTypedNumber();
    // Books ticked while lending are settled at once, with the payment choice of the member's level,
    // now on show.
    if (m_mode == Mode::Renting && !(m_totals.returnSelection.isEmpty() && m_totals.debtSelection.isEmpty()))
        SetRentalWindowMode(Mode::Settling);
    m_ui->归还按钮->click();
}

void RentalWindow::lookUpTypedNumber() {
    QWidget* focus = focusWidget();
    if (focus == m_ui->会员编号 && !m_memberLookedUp)
        LookUpRentalMember();
    else if (focus == m_ui->图书编号框 && !m_bookLookedUp)
        scanBook();  // as Enter would: a book of the member's is ticked, one in stock shown for renting
}

void RentalWindow::focusNumberBox(QLineEdit* box) {
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void RentalWindow::focusNextNumberBox() {
    focusNumberBox(m_mode == Mode::Renting && m_shownMember.isEmpty() ? m_ui->会员编号 : m_ui->图书编号框);
}

void RentalWindow::onMemberEntered() {
    if (LookUpRentalMember())
        focusNumberBox(m_ui->图书编号框);
    else
        focusNumberBox(m_ui->会员编号);  // the next scan replaces what is left of this one
}

void RentalWindow::onBookEntered() {
    if (scanBook() == BookScan::ForRenting)
        m_ui->租借按钮->setFocus(Qt::OtherFocusReason);
    else
        focusNumberBox(m_ui->图书编号框);  // the next book; a number kept for another try is selected
}

void RentalWindow::setUpList() {
    QTreeView* list = m_rentalList;
    // The record column holds a row's check box, its book icon and the longest record number. The book
    // number and date columns are wide enough for a ten-character number and a date with a two-digit
    // month and day; the title takes what the others leave of the width the list shows unscrolled.
    QStyleOptionViewItem record;
    record.initFrom(list);
    record.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                      QStyleOptionViewItem::HasDisplay;
    RentalListRow longest;
    longest.id = kLongestRecord;
    record.text = longest.recordText();
    record.icon = m_newBookIcon;
    const int iconSide = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    record.decorationSize = QSize(iconSide, iconSide);
    record.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int recordWidth =
        list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &record, QSize(), list).width();
    int widths[] = {recordWidth, 86, 0, 106, 50, 56, 66, 56, 48};
    widths[Title] = kListColumnsWidth - std::accumulate(std::begin(widths), std::end(widths), 0);
    for (int c = 0; c < m_rows->columnCount(); ++c) list->setColumnWidth(c, widths[c]);

    // An empty label over the left end of the header, above the check boxes.
    auto* cover = new QLabel(list->header());
    cover->setObjectName(QStringLiteral("透明标签1"));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setGeometry(0, 0, widths[Record], 4);
}

void RentalWindow::placeBookNumberRow(bool renting) {
    m_rentingBookRow->removeWidget(m_ui->图书编号行);
    m_settlingBookRow->removeWidget(m_ui->图书编号行);
    (renting ? m_rentingBookRow : m_settlingBookRow)->addWidget(m_ui->图书编号行);
    m_ui->图书编号行->show();
}

void RentalWindow::SetRentalWindowMode(Mode mode) {
    m_mode = mode;
    const bool renting = mode == Mode::Renting;
    placeBookNumberRow(renting);
    m_ui->分组框图书信息->setVisible(renting);
    m_ui->分组框租借信息->setVisible(!renting);
    m_ui->条件区->setCurrentWidget(renting ? static_cast<QWidget*>(m_termsGroup) : m_ui->提示标签);
    m_ui->租借按钮->setText(renting ? QStringLiteral("租借确认") : QStringLiteral("转租借操作"));
    m_ui->归还按钮->setText(renting ? QStringLiteral("转结帐操作") : QStringLiteral("结帐归还"));
}

void RentalWindow::showClockText(const QString& text) {
    m_ui->时钟标签->setText(text);
}

QString RentalWindow::statusText(int part) const {
    return part == 0 ? m_ui->操作员标签->text() : m_ui->时钟标签->text();
}

bool RentalWindow::LookUpRentalMember() {
    if (m_lookingUpMember) return false;  // a message box taking the focus must not start a second look-up
    QScopedValueRollback busy(m_lookingUpMember, true);
    const auto lookedUp = qScopeGuard([this] { m_memberLookedUp = true; });

    m_totals.returnSelection.clear();
    m_totals.debtSelection.clear();
    clearCommandChoices();

    const QString number = CleanRecordNumber(m_ui->会员编号->text());
    if (number != m_ui->会员编号->text()) m_ui->会员编号->setText(number);
    if (number.isEmpty()) {
        recomputeTotals();
        return false;
    }

    const RecordLookup member = Members::FindMember(*m_context.db, number);
    if (member.failedWith(LookupCase::QueryFailed)) {
        // The number stays for another try; nothing of an earlier member may be settled meanwhile.
        const Failure failure = member.failure();
        clearMemberPanel();
        sayLookUpFailed(QStringLiteral("查会员 ") + number, failure);
        return false;
    }
    if (member.failedWith(LookupCase::NotFound)) {
        m_context.messages->information(
            this, kPromptTitle,
            QStringLiteral("没有编号为［") + number + QStringLiteral("］的会员！请重新填或按下后面的查找！"));
        m_ui->会员编号->clear();
        // Nothing may be returned or debited for a member who is no longer shown.
        clearMemberPanel();
        lookUpBookForRenting(true);
        return false;
    }
    FillMemberPanel({m_ui->登记日期框, m_ui->姓名框, m_ui->姓别组合框, m_ui->姓名拼音框, m_ui->联系号码框,
                     m_ui->有效证件框, m_ui->联系地址框, m_ui->会员类型组合框, m_ui->帐户金额框},
                    member.value());
    const QString shown = member.value().FieldText(QStringLiteral("hyid"));
    // The same member again (after a rental, a top-up, a book lent elsewhere): the visit goes on, and
    // the rows ticked so far stay ticked as long as they are in the state they were ticked in.
    const QHash<qint64, QString> ticked =
        shown.compare(m_shownMember, Qt::CaseInsensitive) == 0 ? tickedRentals() : QHash<qint64, QString>();
    m_shownMember = shown;
    // Thousands of rows are laid out and painted once, when the list is full and its totals are shown.
    QTreeView* list = m_rentalList;
    list->setUpdatesEnabled(false);
    loadRentals(number, ticked);
    recomputeTotals();
    list->setUpdatesEnabled(true);
    lookUpBookForRenting(true);
    return true;
}

QHash<qint64, QString> RentalWindow::tickedRentals() const {
    QHash<qint64, QString> ticked;
    for (const RentalListRow& row : m_rows->rows())
        if (row.ticked) ticked.insert(row.id, row.returnState);
    return ticked;
}

void RentalWindow::loadRentals(const QString& memberNumber, const QHash<qint64, QString>& ticked) {
    m_rows->setRows({});
    Result<QVector<RentalListRow>> rentals =
        MemberRentals::Load(*m_context.db, *m_context.settings, memberNumber, m_context.clock->today(),
                            RentalListModel::kTitleBlock);
    if (!rentals) {
        SayFailure(m_context, this, kPromptTitle,
                   QStringLiteral("读会员 ") + memberNumber + QStringLiteral(" 的租借"), rentals.failure(),
                   DatabaseTroubleTexts());
        return;
    }
    // A row ticked before keeps its tick while it is in the state it was ticked in.
    for (RentalListRow& rental : rentals.value()) {
        const auto tick = ticked.constFind(rental.id);
        rental.ticked = tick != ticked.cend() && *tick == rental.returnState;
    }
    m_rows->setRows(std::move(rentals.value()));
}

const QVector<RentalListRow>& RentalWindow::listRows() const {
    return m_rows->rows();
}

void RentalWindow::clearMemberPanel() {
    for (QLineEdit* box : {m_ui->姓名框, m_ui->姓名拼音框, m_ui->联系号码框, m_ui->有效证件框,
                           m_ui->联系地址框, m_ui->帐户金额框})
        box->clear();
    m_ui->姓别组合框->setCurrentIndex(-1);
    m_ui->会员类型组合框->setEditText(QString());
    m_shownMember.clear();
    m_rows->setRows({});
    recomputeTotals();
}

bool RentalWindow::LookUpRentalBook() {
    return lookUpBookForRenting(false);
}

bool RentalWindow::lookUpBookForRenting(bool quietWhenOut) {
    if (m_lookingUpBook) return false;
    QScopedValueRollback busy(m_lookingUpBook, true);
    const auto lookedUp = qScopeGuard([this] { m_bookLookedUp = true; });
    m_bookOnPanel.clear();

    const QString number = CleanRecordNumber(m_ui->图书编号框->text());
    if (number != m_ui->图书编号框->text()) m_ui->图书编号框->setText(number);
    if (number.isEmpty()) return false;

    const RecordLookup lookup = Catalogue::FindBook(*m_context.db, number);
    if (lookup.failedWith(LookupCase::QueryFailed)) {
        bookLookUpFailed(number, lookup.failure());
        return false;
    }
    const ResultSet book = lookup.ok() ? lookup.value() : ResultSet();
    if (lookup.ok() && book.FieldText(QStringLiteral("cjh")) == Words::Lent) {
        ClearRentalBookPanel();
        if (quietWhenOut) {
            // Perhaps a book brought back, to be ticked on Enter: its number stays, no terms are shown.
            m_ui->图书编号框->setText(number);
            return false;
        }
        m_context.messages->warning(this, kPromptTitle,
                                    QStringLiteral("晕！此书已经借出去还没还呢！怎么回事？"));
        m_ui->图书编号框->setFocus();
        return false;
    }
    if (lookup.failedWith(LookupCase::NotFound)) {
        m_context.messages->information(this, kPromptTitle,
                                        QStringLiteral("库里没有编号为［") + number +
                                            QStringLiteral("］的图书！请重新填或按下后面的查找！"));
        m_ui->图书编号框->clear();
        return false;
    }
    const RentTerms terms = MemberRentTerms(*m_context.settings, m_ui->会员类型组合框->currentText(),
                                            book.ReadField(QStringLiteral("zj")).toDouble());
    m_ui->日租金框->setText(terms.dailyRent);
    if (terms.depositChanges) m_ui->押金框->setText(terms.deposit);
    FillBookPanel({nullptr, m_ui->书名框, m_ui->书名拼音框, m_ui->入库日期框, m_ui->图书版本框, m_ui->租金框,
                   m_ui->单价框, m_ui->书架位置框, m_ui->作者框, m_bookTypeBox},
                  book);
    m_bookOnPanel = number;
    return true;
}

void RentalWindow::bookLookUpFailed(const QString& number, const Failure& failure) {
    // The number stays for another try; the terms of a book shown earlier must not be lent with it.
    ClearRentalBookPanel();
    m_ui->图书编号框->setText(number);
    m_ui->日租金框->clear();
    sayLookUpFailed(QStringLiteral("查图书 ") + number, failure);
}

void RentalWindow::sayLookUpFailed(const QString& doing, const Failure& failure) {
    SayFailure(m_context, this, kPromptTitle, doing, failure, DatabaseTroubleTexts());
}

RentalWindow::BookScan RentalWindow::scanBook() {
    m_bookLookedUp = true;
    const QString number = CleanRecordNumber(m_ui->图书编号框->text());
    if (number != m_ui->图书编号框->text()) m_ui->图书编号框->setText(number);
    if (number.isEmpty()) return BookScan::Refused;

    const RecordLookup rental = RentalCounter::FindOpenRental(*m_context.db, number);
    if (rental.failedWith(LookupCase::QueryFailed)) {
        bookLookUpFailed(number, rental.failure());
        return BookScan::Refused;
    }
    if (rental.ok()) return takeBack(rental.value());
    if (owedOnList(number)) {
        // Back on the shelf already; what is left is the rent, which is settled by ticking its row.
        m_context.messages->information(
            this, kPromptTitle,
            QStringLiteral("此书已经还了，只是租金还欠着！要结清请在下面的列表里勾上它。"));
        m_ui->图书编号框->clear();
        return BookScan::Refused;
    }
    if (!LookUpRentalBook()) return BookScan::Refused;
    SetRentalWindowMode(Mode::Renting);
    return BookScan::ForRenting;
}

RentalWindow::BookScan RentalWindow::takeBack(const ResultSet& rental) {
    const qint64 rentalId = rental.ReadField(1).toLongLong();
    const QString member = rental.FieldText(2);
    if (!m_shownMember.isEmpty() && m_shownMember.compare(member, Qt::CaseInsensitive) != 0) {
        // Showing that member instead would drop this member's visit: the ticks and the lending.
        const RecordLookup holder = Members::FindMember(*m_context.db, member);
        const QString name = holder.ok() ? holder.value().FieldText(QStringLiteral("hyxm")) : QString();
        m_context.messages->information(this, kPromptTitle,
                                        QStringLiteral("此书借给了［") + member + QStringLiteral("］号会员") +
                                            name +
                                            QStringLiteral("，还没还呢！要还这本书，请先换成这位会员。"));
        ClearRentalBookPanel();
        return BookScan::Refused;
    }
    ClearRentalBookPanel();
    // No member shown yet: the book's member is, and the return goes on from there.
    if (m_shownMember.isEmpty()) {
        m_ui->会员编号->setText(member);
        if (!LookUpRentalMember()) return BookScan::Refused;
    }
    if (!tickRental(rentalId)) {
        // Lent after the list was filled: the list is filled again, the ticks made so far kept.
        m_ui->会员编号->setText(m_shownMember);
        if (!LookUpRentalMember() || !tickRental(rentalId)) return BookScan::Refused;
    }
    SetRentalWindowMode(Mode::Settling);
    recomputeTotals();
    return BookScan::TakenBack;
}

bool RentalWindow::owedOnList(const QString& bookNumber) const {
    const QVector<RentalListRow>& rows = m_rows->rows();
    return std::any_of(rows.cbegin(), rows.cend(), [&](const RentalListRow& row) {
        return !row.isOut() && row.bookNumber.compare(bookNumber, Qt::CaseInsensitive) == 0;
    });
}

bool RentalWindow::tickRental(qint64 rentalId) {
    const QVector<RentalListRow>& rows = m_rows->rows();
    const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                  [&](const RentalListRow& rental) { return rental.id == rentalId; });
    if (row == rows.cend()) return false;
    const int r = int(row - rows.cbegin());
    m_rows->setTicked(r, true);  // the caller recomputes the totals once
    const QModelIndex cell = m_rows->index(r, Record);
    m_rentalList->setCurrentIndex(cell);
    m_rentalList->scrollTo(cell);
    return true;
}

void RentalWindow::LookUpPickedMember(const QString& number) {
    m_ui->会员编号->setText(number);
    LookUpRentalMember();
    // As when the window opens for a member: next a book to lend or to take back.
    focusNextNumberBox();
}

void RentalWindow::LookUpPickedBook(const QString& number) {
    m_ui->图书编号框->setText(number);
    LookUpRentalBook();
    m_ui->图书编号框->setFocus();
    m_bookLookedUp = true;
}

void RentalWindow::ClearRentalBookPanel() {
    for (QLineEdit* box :
         {m_ui->图书编号框, m_ui->书名框, m_ui->书名拼音框, m_ui->作者框, m_ui->图书版本框, m_ui->书架位置框})
        box->clear();
    m_bookTypeBox->setEditText(QString());
    m_ui->单价框->setText(QStringLiteral("0.00"));
    m_bookOnPanel.clear();
}

PaymentChoice RentalWindow::paymentChoice() const {
    if (m_ui->帐户单选框->isChecked()) return PaymentChoice::Account;
    if (m_ui->现金单选框->isChecked()) return PaymentChoice::Cash;
    if (m_ui->欠帐单选框->isChecked()) return PaymentChoice::Owe;
    return PaymentChoice::None;
}

void RentalWindow::setPaymentChoice(PaymentChoice choice) {
    switch (choice) {
        case PaymentChoice::Account:
            m_ui->帐户单选框->setChecked(true);
            break;
        case PaymentChoice::Cash:
            m_ui->现金单选框->setChecked(true);
            break;
        case PaymentChoice::Owe:
            m_ui->欠帐单选框->setChecked(true);
            break;
        case PaymentChoice::None:
            for (QRadioButton* b : {m_ui->帐户单选框, m_ui->现金单选框, m_ui->欠帐单选框}) Uncheck(b);
            break;
    }
}

void RentalWindow::recomputeTotals() {
    m_totals = RecomputeRentalTotals(*m_context.settings, m_ui->会员类型组合框->currentText(), m_rows->rows(),
                                     paymentChoice());
    m_ui->共未还书标签->setText(m_totals.outText());
    m_ui->归还数标签->setText(m_totals.returningText());
    m_ui->以前欠标签->setText(m_totals.owedText());
    m_ui->此次收标签->setText(m_totals.collectText());
    m_ui->押金标签->setText(m_totals.depositText());
    m_ui->租金标签->setText(m_totals.rentText());
    setPaymentChoice(m_totals.payment);
    m_ui->欠帐单选框->setEnabled(m_totals.oweAllowed);
}

void RentalWindow::setAllTicks(bool on) {
    m_rows->setAllTicked(on);
}

void RentalWindow::tickAll() {
    SetRentalWindowMode(Mode::Settling);
    setAllTicks(true);
    recomputeTotals();
}

void RentalWindow::untickAll() {
    setAllTicks(false);
    recomputeTotals();
}

void RentalWindow::onRowTicked() {
    SetRentalWindowMode(Mode::Settling);
    recomputeTotals();
}

void RentalWindow::clearCommandChoices() {
    Uncheck(m_ui->全选);
    Uncheck(m_ui->全清);
}

void RentalWindow::rentOut() {
    if (m_mode != Mode::Renting) {  // the button reads 转租借操作
        SetRentalWindowMode(Mode::Renting);
        focusNextNumberBox();
        return;
    }
    const QString book = CleanRecordNumber(m_ui->图书编号框->text());
    const QString member = CleanRecordNumber(m_ui->会员编号->text());
    if (book.isEmpty()) {
        m_context.messages->warning(this, QStringLiteral("出错信息"), QStringLiteral("图书编号忘填了吧！"));
        m_ui->图书编号框->setFocus();
        return;
    }
    if (member.isEmpty()) {
        m_context.messages->warning(this, QStringLiteral("出错信息"), QStringLiteral("会员编号忘填了吧！"));
        m_ui->会员编号->setFocus();
        return;
    }
    // The terms on show must be this book's: a number left in the box unlooked-up (a book that is out,
    // passed over on leaving the box) is looked up now, and refused with its reason.
    if (book != m_bookOnPanel && !LookUpRentalBook()) {
        focusNumberBox(m_ui->图书编号框);
        return;
    }

    const QDateTime when = m_context.clock->now();
    const Result<RentalCounter::RentedOut> rented =
        RentalCounter::RentOut(*m_context.db, *m_context.settings,
                               {member, book, m_ui->日租金框->text(), m_ui->押金框->text(),
                                m_ui->入库日期框->date(), when.date(), m_context.currentOperator, when});
    if (!rented) {
        using RentalCounter::RentOutCase;
        const Failure& failure = rented.failure();
        // The copy is out, or the copy or the member is gone: the panels no longer show what is stored.
        const bool marking = failure.is(RentOutCase::AlreadyOut) || failure.is(RentOutCase::NoSuchBook) ||
                             failure.is(RentOutCase::NoSuchMember);
        QVector<FailureText> own = DatabaseTroubleTexts();
        own << FailureText::For(FailureKind::Refused, RentOutCase::BadNumbers, kDatabaseTrouble)
            << FailureText::For(FailureKind::Refused, RentOutCase::NoTime, kDatabaseTrouble)
            << FailureText::For(FailureKind::Conflict, RentOutCase::AlreadyOut, kMarkFailed)
            << FailureText::For(FailureKind::NotFound, RentOutCase::NoSuchBook, kMarkFailed)
            << FailureText::For(FailureKind::NotFound, RentOutCase::NoSuchMember, kMarkFailed);
        SayFailure(m_context, this, marking ? kErrorTitle : kPromptTitle,
                   QStringLiteral("租借 ") + book + QStringLiteral(" 给 ") + member, failure, own);
        return;
    }
    takeSlip(ReadRentalReceipt(*m_context.db, receiptHead(when), rented->rentalId), QStringLiteral("租借"));
    ClearRentalBookPanel();
    LookUpRentalMember();  // the rows ticked so far stay ticked
    focusNumberBox(m_ui->图书编号框);
}

void RentalWindow::returnAndSettle() {
    if (m_mode != Mode::Settling) {  // the button reads 转结帐操作
        SetRentalWindowMode(Mode::Settling);
        focusNextNumberBox();
        return;
    }
    if (m_totals.returnSelection.isEmpty() && m_totals.debtSelection.isEmpty()) {
        m_context.messages->information(this, kPromptTitle, QStringLiteral("请先选择你要归还的图书，谢谢！"));
        return;
    }

    auto settlementRow = [&](int r) {
        const RentalListRow& row = m_rows->rows().at(r);
        return RentalCounter::SettlementRow{row.id, row.bookNumber, row.days, row.rent};
    };
    RentalCounter::SettlementRequest request;
    request.memberNumber = CleanRecordNumber(m_ui->会员编号->text());
    request.payment = paymentChoice();
    request.when = m_context.clock->now();
    request.today = request.when.date();
    request.operatorName = m_context.currentOperator;
    for (int r : m_totals.returnSelection) request.returning << settlementRow(r);
    for (int r : m_totals.debtSelection) request.debts << settlementRow(r);

    const Result<RentalCounter::Settlement> settled = RentalCounter::ReturnAndSettle(*m_context.db, request);
    if (!settled) {
        using RentalCounter::SettleCase;
        const Failure& failure = settled.failure();
        const bool accountShort = failure.is(SettleCase::AccountShort);
        // The ticks stay: after the top-up the same press settles them.
        if (accountShort)
            m_ui->帐户金额框->setText(PlainNumberText(NumberFromText(failure.values.value(0).toString())));
        QVector<FailureText> own = DatabaseTroubleTexts();
        own << FailureText::For(
                   FailureKind::Refused, SettleCase::AccountShort,
                   QStringLiteral("您的帐户余额只有：%1 元，应收租金为：%2 元，还差：%3 元，请先充值！"),
                   QMessageBox::Information)
            << FailureText::For(FailureKind::Refused, SettleCase::NothingSelected,
                                QStringLiteral("请先选择你要归还的图书，谢谢！"), QMessageBox::Information)
            << FailureText::For(FailureKind::Refused, SettleCase::NoTime, kDatabaseTrouble);
        SayFailure(m_context, this, accountShort ? QStringLiteral("提示信息") : kPromptTitle,
                   QStringLiteral("会员 ") + request.memberNumber + QStringLiteral(" 结帐归还"), failure,
                   own);
        if (accountShort) {
            Q_EMIT topUpRequested(request.memberNumber);
        } else if (failure.kind == FailureKind::Stale) {
            // A row was returned or settled meanwhile (or the member is gone): the list shows what is
            // stored now, the ticks of the rows still as they were kept, and nothing was booked.
            LookUpRentalMember();
            focusNextNumberBox();
        }
        return;
    }
    // The slip comes out with the settlement, while the member reads the message.
    takeSlip(ReadReturnReceipt(*m_context.db, receiptHead(request.when), settled->returnedIds,
                               settled->settledIds, request.payment, settled->depositReturned.toDouble()),
             QStringLiteral("结帐"));
    // The amounts of the rows ticked, as the panel shows them.
    m_context.messages->information(this, kPromptTitle,
                                    request.payment == PaymentChoice::Account
                                        ? accountSettledText(settled.value())
                                        : QStringLiteral("退您") + m_totals.depositText() +
                                              QStringLiteral(" 元押金，请付") + m_totals.rentText() +
                                              QStringLiteral(" 元租金！欢迎下次再来！"));
    setAllTicks(Qt::Unchecked);  // settled: the member's list starts afresh
    LookUpRentalMember();
    focusNextNumberBox();  // the next book to take back
}

QString RentalWindow::accountSettledText(const RentalCounter::Settlement& settled) const {
    QString text;
    if (settled.depositReturned > Money())
        text =
            QStringLiteral("退您") + settled.depositReturned.twoDecimalText() + QStringLiteral(" 元押金，");
    return text + QStringLiteral("已从帐户扣 ") + settled.rentTotal.twoDecimalText() +
           QStringLiteral(" 元租金，余额 ") + TwoDecimalText(settled.newBalance) +
           QStringLiteral(" 元！欢迎下次再来！");
}

ReceiptHead RentalWindow::receiptHead(const QDateTime& when) const {
    return {ShopName(*m_context.settings), when, m_context.currentOperator};
}

void RentalWindow::takeSlip(const Result<Receipt>& read, const QString& what) {
    if (!read) {
        // The slip is read back from what was written; without it there is nothing to print or reprint.
        // The transaction stands, whatever kept the slip from being read.
        m_lastReceipt.reset();
        const QString doing = QStringLiteral("读") + what + QStringLiteral("的小票");
        if (m_context.settings->ReadSetting(SettingKeys::PrintSlips) != QStringLiteral("1")) {
            Log::Failed(doing, read.failure());
            return;
        }
        const QString unread = what + QStringLiteral("已经办好了，但是小票没有打印出来：读不到小票的内容！");
        QVector<FailureText> own;
        for (FailureKind kind :
             {FailureKind::Refused, FailureKind::NotFound, FailureKind::Stale, FailureKind::Conflict,
              FailureKind::Database, FailureKind::Damaged, FailureKind::DiskFull, FailureKind::ReadOnly})
            own << FailureText{kind, -1, unread};
        SayFailure(m_context, this, kPromptTitle, doing, read.failure(), own);
        return;
    }
    m_lastReceipt = read.value();
    if (m_context.settings->ReadSetting(SettingKeys::PrintSlips) == QStringLiteral("1"))
        printSlip(*m_lastReceipt, what);
}

void RentalWindow::printSlip(const Receipt& receipt, const QString& what) {
    Slip slip;
    slip.paper = SlipPaperFromText(m_context.settings->ReadSetting(SettingKeys::SlipWidth));
    if (slip.paper == SlipPaper::A4)
        slip.html = ReceiptHtml(receipt);
    else
        slip.lines = ReceiptLines(receipt, SlipColumns(slip.paper));
    slip.name = QStringLiteral("小票-") + receipt.when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const Result<> printed = m_context.slips->print(this, slip);
    if (printed.failedWith(SlipPrinter::Case::NotPrinted))
        m_context.messages->warning(this, kPromptTitle,
                                    what + QStringLiteral("已经办好了，但是小票没有打印出来：") +
                                        printed.failure().values.value(0).toString() +
                                        QStringLiteral("！检查好打印机以后可以按 Ctrl+P 重印。"));
}

void RentalWindow::reprintLastSlip() {
    if (!m_lastReceipt) {
        m_context.messages->information(this, kPromptTitle, QStringLiteral("还没有可以重印的小票！"));
        return;
    }
    printSlip(*m_lastReceipt,
              m_lastReceipt->kind == Receipt::Kind::Rental ? QStringLiteral("租借") : QStringLiteral("结帐"));
}
