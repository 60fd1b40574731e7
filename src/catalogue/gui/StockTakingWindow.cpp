/*
 * Runs a stock-taking of the books in a chosen scope. The operator either starts a new counting
 * from the scope boxes or continues an open one, then scans copy numbers into the scan box. Each
 * answer from the StockTaking layer is shown as a coloured word with a detail line, added to the
 * scan list and tallied in m_counts. The missing tab lists copies that are recorded in stock but
 * not yet scanned, and the operator can mark the checked ones lost. Finishing moves the counting
 * to the past list, where its results can be exported as CSV or printed as an A4 sheet. A positive
 * m_id means a counting is open, and m_record, m_counts, m_returnMember and m_returnCopy belong to
 * it; every path that closes it sets m_id to -1 and refills the open and past lists before
 * showCurrent redraws the window.
 */
#include "catalogue/gui/StockTakingWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "catalogue/BookTypes.h"
#include "data/Clock.h"
#include "data/Dates.h"
#include "data/Log.h"
#include "data/SoundPlayer.h"
#include "gui/AppContext.h"
#include "gui/BoxFormats.h"
#include "gui/CsvExportRunner.h"
#include "gui/FailureMessages.h"
#include "gui/MessageBoxes.h"
#include "gui/SlipPrinter.h"
#include "ui_StockTakingWindow.h"

using namespace StockTaking;

namespace {

// The title of every message box this window opens.
const QString kTitle = QStringLiteral("提示信息：");
// Played only for an OnShelf answer; every other answer and every scan failure except NoNumber
// plays kCheckSound.
const QString kOkSound = QStringLiteral(":/scan-ok.wav");
const QString kCheckSound = QStringLiteral(":/scan-check.wav");
// Minute precision for the open list, the past list and the heading; scan rows use seconds
// instead.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// The colour a result word is shown in: green for a copy where it belongs, orange for one to put back
// on its shelf or a scan made twice, red for a record that is wrong.
QString ResultColour(ScanResult result) {
    // ShouldBeOut, FoundLost and Unknown all fall to the default red. addScanRow uses the same red
    // for a stored word it cannot map back to a result.
    switch (result) {
        case ScanResult::OnShelf:
            return QStringLiteral("#1b7f2a");
        case ScanResult::Misplaced:
        case ScanResult::Repeated:
            return QStringLiteral("#c15f00");
        default:
            return QStringLiteral("#c0161b");
    }
}

QString TitleText(const QString& title) {
    // An empty title yields an empty string, so a copy without a title shows as a bare number such
    // as 0012-1 rather than 0012-1《》.
    return title.isEmpty() ? QString() : QStringLiteral("《%1》").arg(title);
}

// What the answer says besides its word: the copy, and what the operator should know or do.
QString Detail(const ScanAnswer& a) {
    const QString copy = a.number + TitleText(a.title);
    // Stays empty when the copy is not outside the scope. Otherwise it is a clause led by a comma:
    // the OutsideText of a.outside followed by the shelf in parentheses, or the note that there is
    // no shelf place when a.shelf is empty.
    const QString where =
        a.outside == Outside::None
            ? QString()
            : QStringLiteral("，%1（%2）")
                  .arg(OutsideText(a.outside),
                       a.shelf.isEmpty() ? QStringLiteral("没有书架位置") : QStringLiteral("在 ") + a.shelf);
    // Unknown leaves out the title and the where clause and uses a.number alone. OnShelf shows
    // only the copy, and Misplaced only the copy with where.
    switch (a.result) {
        case ScanResult::OnShelf:
            return copy;
        case ScanResult::ShouldBeOut:
            // A copy recorded as lent with no member number cannot name its borrower, so the text
            // says no borrower could be found.
            if (a.memberNumber.isEmpty())
                return copy + QStringLiteral("：记录是借出的，查不到借给了谁") + where;
            return copy +
                   QStringLiteral("：记录是 %1 %2 在 %3 借走的，还书没有登记")
                       .arg(a.memberNumber, a.memberName, DisplayDateText(a.lentOn)) +
                   where;
        case ScanResult::FoundLost:
            return copy + QStringLiteral("：记录是丢失的") + where;
        case ScanResult::Misplaced:
            return copy + where;
        case ScanResult::Repeated:
            // Names the time of the first scan of this copy and the word it got then.
            return copy + QStringLiteral("：%1 已经扫描过（%2）")
                              .arg(a.firstScan.toString(QStringLiteral("HH:mm:ss")), a.firstWord);
        case ScanResult::Unknown:
            return a.number + QStringLiteral("：没有这个编号的书");
    }
    // Reached only when a.result holds a value outside the six cases above.
    return copy;
}

// The part of the counts a scan's answer adds to (the window keeps its tally between countings).
void Tally(Counts& counts, ScanResult result) {
    // Repeated and Unknown return before ++scanned, so they never count as scanned copies. For
    // example, from scanned 3 and missing 10, an OnShelf scan gives scanned 4 and missing 9, while
    // a Repeated scan only raises repeated. The guard on missing keeps a zero or negative value
    // unchanged.
    switch (result) {
        case ScanResult::OnShelf:
            ++counts.onShelf;
            if (counts.missing > 0) --counts.missing;  // it was on the missing list until now
            break;
        case ScanResult::ShouldBeOut:
            ++counts.lent;
            break;
        case ScanResult::FoundLost:
            ++counts.found;
            break;
        case ScanResult::Misplaced:
            ++counts.misplaced;
            break;
        case ScanResult::Repeated:
            ++counts.repeated;
            return;
        case ScanResult::Unknown:
            ++counts.unknown;
            return;
    }
    ++counts.scanned;
}

// Dates go through DisplayDateText and date-times are written with seconds. Every value is
// HTML-escaped because it lands inside the printed sheet's markup.
QString Escaped(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) return DisplayDateText(value.toDate()).toHtmlEscaped();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toHtmlEscaped();
    return value.toString().toHtmlEscaped();
}

// One header row, then one table row per list. Each row takes as many cells as its own list has,
// whatever the header's length.
QString HtmlTable(const QStringList& header, const QVector<QVariantList>& rows) {
    QString html =
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    for (const QString& title : header) html += QStringLiteral("<th>%1</th>").arg(title.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (const QVariantList& row : rows) {
        html += QStringLiteral("<tr>");
        for (const QVariant& value : row) html += QStringLiteral("<td>%1</td>").arg(Escaped(value));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

}  // namespace

StockTakingWindow::StockTakingWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::StockTakingWindow>()) {
    // The form holds the controls and their captions. Here: the answer's big font, the columns' widths,
    // what the database holds to choose from, and the wiring.
    m_ui->setupUi(this);
    // The three trees are kept as members because most methods below work on them.
    m_scans = m_ui->扫描列表;
    m_missing = m_ui->缺书列表;
    m_past = m_ui->历次盘点列表;

    QFont big = m_ui->扫描结果标签->font();
    big.setBold(true);
    // In pixels, which a font of the program's style sheet always has (its size in points may be unset).
    m_answerPixels = QFontInfo(big).pixelSize() * 12 / 5;
    // For example, a 20-pixel font gives 48 pixels. The value is kept in m_answerPixels because
    // showAnswer's style sheet has to state it again.
    big.setPixelSize(m_answerPixels);
    m_ui->扫描结果标签->setFont(big);
    // The minimum width fits the word 重复扫描 in the big font plus 24 pixels, and the minimum height
    // is one line plus 8 pixels.
    m_ui->扫描结果标签->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("重复扫描")) + 24);
    m_ui->扫描结果标签->setMinimumHeight(QFontMetrics(big).height() + 8);
    QFont line = m_ui->扫描说明标签->font();
    // Raises the detail line by 13/10, for example from 20 to 26 pixels.
    line.setPixelSize(QFontInfo(line).pixelSize() * 13 / 10);
    m_ui->扫描说明标签->setFont(line);
    FitDigits(m_ui->起始编号框, 14);
    FitDigits(m_ui->结束编号框, 14);
    // Twice the width of a sample book number with its copy suffix.
    m_ui->扫描框->setMinimumWidth(CellWidth(m_scans, QStringLiteral("0000000000-100")) * 2);

    // A time, a book number with its copy, a title of about twelve characters, a result word.
    m_scans->setColumnWidth(0, CellWidth(m_scans, QStringLiteral("2088-12-28 23:59:59")));
    m_scans->setColumnWidth(1, CellWidth(m_scans, QStringLiteral("0000000000-100")));
    m_scans->setColumnWidth(2, CellWidth(m_scans, QString(12, QChar(0x9F98))));
    m_scans->setColumnWidth(3, CellWidth(m_scans, QStringLiteral("重复扫描")));
    // Column 0 also carries the check box that showMissing sets on each row, hence the 24 extra
    // pixels.
    m_missing->setColumnWidth(0, CellWidth(m_missing, QStringLiteral("0000000000-100")) + 24);
    m_missing->setColumnWidth(1, CellWidth(m_missing, QString(12, QChar(0x9F98))));
    m_missing->setColumnWidth(2, CellWidth(m_missing, QString(4, QChar(0x9F98))));
    m_missing->setColumnWidth(3, CellWidth(m_missing, QStringLiteral("书架位置")));
    m_missing->setColumnWidth(4, CellWidth(m_missing, QStringLiteral("2088年12月28日")));
    m_past->setColumnWidth(0, CellWidth(m_past, QStringLiteral("2088-12-28 23:59")));
    m_past->setColumnWidth(1, CellWidth(m_past, QStringLiteral("2088-12-28 23:59")));
    m_past->setColumnWidth(2, CellWidth(m_past, QStringLiteral("书架：A-01-001")));
    // From column 4 on, each count column is at least as wide as six digits, or as its header's
    // size hint when that is wider.
    for (int c = 4; c < m_past->columnCount(); ++c)
        m_past->setColumnWidth(
            c, std::max(CellWidth(m_past, QStringLiteral("999999")), m_past->header()->sectionSizeHint(c)));

    // fillOpen fills m_open, which the continue button's handler indexes. showCurrent then enables
    // or disables the controls according to m_id.
    fillChoices();
    fillOpen();
    fillPast();
    showCurrent();

    connect(m_ui->开始盘点按钮, &QPushButton::clicked, this, &StockTakingWindow::start);
    // The index is checked against m_open because the box is left at -1 when there is nothing to
    // continue.
    connect(m_ui->继续盘点按钮, &QPushButton::clicked, this, [this] {
        const int at = m_ui->继续盘点框->currentIndex();
        if (at >= 0 && at < m_open.size()) continueStockTaking(m_open[at].id);
    });
    connect(m_ui->扫描框, &QLineEdit::returnPressed, this, &StockTakingWindow::scan);
    connect(m_ui->还书按钮, &QPushButton::clicked, this, &StockTakingWindow::askForReturn);
    // Only rows that scan() gave a member number in UserRole emit the request. Column 1 of the row
    // is the copy number.
    connect(m_scans, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        const QString member = row->data(0, Qt::UserRole).toString();
        if (!member.isEmpty()) Q_EMIT returnRequested(member, row->text(1));
    });
    // Turning to the missing tab reads the list anew from the database. Turning to the scan tab
    // focuses the scan box only while a counting is open.
    connect(m_ui->盘点页框, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_ui->盘点页框->widget(page) == m_ui->缺书页) showMissing();
        if (m_ui->盘点页框->widget(page) == m_ui->扫描页 && m_id > 0) m_ui->扫描框->setFocus();
    });
    connect(m_ui->刷新缺书按钮, &QPushButton::clicked, this, &StockTakingWindow::showMissing);
    connect(m_ui->全选按钮, &QPushButton::clicked, this, [this] {
        for (int r = 0; r < m_missing->topLevelItemCount(); ++r)
            m_missing->topLevelItem(r)->setCheckState(0, Qt::Checked);
    });
    connect(m_ui->记为丢失按钮, &QPushButton::clicked, this, &StockTakingWindow::markLost);
    connect(m_ui->结束盘点按钮, &QPushButton::clicked, this, &StockTakingWindow::finish);
    connect(m_ui->导出按钮, &QPushButton::clicked, this, &StockTakingWindow::exportChosen);
    connect(m_ui->打印按钮, &QPushButton::clicked, this, &StockTakingWindow::printChosen);
    connect(m_ui->退出按钮, &QPushButton::clicked, this, &QDialog::close);

    // Grows the window to its minimum size hint where it is smaller; it never shrinks it.
    resize(std::max(width(), minimumSizeHint().width()), std::max(height(), minimumSizeHint().height()));
}

StockTakingWindow::~StockTakingWindow() = default;

void StockTakingWindow::fillChoices() {
    // The types and shelves there are, to choose from; anything may be typed as well, so a list that
    // could not be read is only logged.
    bool typesRead = false;
    // A failed read still leaves the box with its blank first entry, and anything can be typed
    // into it.
    const QStringList types = BookTypes::TypeNames(*m_context.db, &typesRead);
    if (!typesRead) Log::Write(QStringLiteral("盘点"), QStringLiteral("the book types could not be read"));
    // The empty first item lets the box start blank.
    m_ui->盘点范围类型框->addItem(QString());
    m_ui->盘点范围类型框->addItems(types);
    m_ui->盘点书架框->addItem(QString());
    const Result<QStringList> shelves = Shelves(*m_context.db);
    if (shelves)
        m_ui->盘点书架框->addItems(shelves.value());
    else
        Log::Failed(QStringLiteral("读取书架位置"), shelves.failure());
}

void StockTakingWindow::fillOpen() {
    m_ui->继续盘点框->clear();
    const Result<QVector<Record>> open = OpenStockTakings(*m_context.db);
    // A failed read leaves m_open empty, so the continue group below is disabled.
    m_open = open ? open.value() : QVector<Record>();
    if (!open) SayFailure(m_context, this, kTitle, QStringLiteral("读取没有结束的盘点"), open.failure());
    for (const Record& record : std::as_const(m_open))
        m_ui->继续盘点框->addItem(
            QStringLiteral("%1（%2 %3 开始）")
                .arg(ScopeText(record.scope), record.started.toString(kTimeFormat), record.operatorName));
    // The latest is the one most likely to be continued.
    m_ui->继续盘点框->setCurrentIndex(int(m_open.size()) - 1);
    // With no open counting, the index set above is -1 and leaves the box blank.
    m_ui->分组框继续->setEnabled(!m_open.isEmpty());
}

void StockTakingWindow::fillPast() {
    m_past->clear();
    const Result<QVector<Summary>> past = PastStockTakings(*m_context.db);
    // Rows of m_past are added in the same order as m_pastRows, so row r matches m_pastRows[r].
    // chosenPast and finish rely on this.
    m_pastRows = past ? past.value() : QVector<Summary>();
    if (!past) SayFailure(m_context, this, kTitle, QStringLiteral("读取历次盘点"), past.failure());
    for (const Summary& s : std::as_const(m_pastRows)) {
        const Counts& c = s.counts;
        auto* row = new QTreeWidgetItem(
            QStringList{s.record.started.toString(kTimeFormat), s.record.finished.toString(kTimeFormat),
                        ScopeText(s.record.scope), s.record.operatorName, QString::number(c.scanned),
                        QString::number(c.onShelf), QString::number(c.lent), QString::number(c.found),
                        QString::number(c.misplaced), QString::number(c.unknown), QString::number(c.missing),
                        QString::number(c.markedLost)});
        // The twelve columns follow the order of the Counts fields listed; repeated is not among
        // them. The count columns from 4 on are right-aligned.
        for (int col = 4; col < m_past->columnCount(); ++col) row->setTextAlignment(col, Qt::AlignRight);
        row->setToolTip(2, row->text(2));
        m_past->addTopLevelItem(row);
    }
    // Preselects the first row, so export and print have a choice without a click.
    if (m_past->topLevelItemCount() > 0) m_past->setCurrentItem(m_past->topLevelItem(0));
    m_ui->导出按钮->setEnabled(!m_pastRows.isEmpty());
    m_ui->打印按钮->setEnabled(!m_pastRows.isEmpty());
}

// The heading shown above the scan page while a counting is open.
QString StockTakingWindow::scopeHead(const Record& record) const {
    return QStringLiteral("正在盘点：%1（%2 %3 开始）")
        .arg(ScopeText(record.scope), record.started.toString(kTimeFormat), record.operatorName);
}

void StockTakingWindow::showCurrent() {
    // m_id is positive only while a counting is open; dropFinished and finish set it to -1.
    const bool open = m_id > 0;
    m_ui->扫描框->setEnabled(open);
    // The return button also needs a member from the last answer, which showAnswer sets.
    m_ui->还书按钮->setEnabled(open && !m_returnMember.isEmpty());
    for (QPushButton* button : {m_ui->刷新缺书按钮, m_ui->全选按钮, m_ui->记为丢失按钮, m_ui->结束盘点按钮})
        button->setEnabled(open);
    if (!open) {
        m_ui->盘点标签->setText(
            QStringLiteral("没有正在进行的盘点：开始一次新的盘点，或者继续没有结束的盘点。"));
        m_ui->计数标签->clear();
        m_ui->扫描结果标签->clear();
        m_ui->扫描说明标签->clear();
        m_missing->clear();
        m_ui->缺书标签->clear();
        m_scans->clear();
        (m_open.isEmpty() ? static_cast<QWidget*>(m_ui->盘点范围类型框) : m_ui->继续盘点按钮)->setFocus();
        return;
    }
    m_ui->盘点标签->setText(scopeHead(m_record));
    setWindowTitle(QStringLiteral("图书盘点 - ") + ScopeText(m_record.scope));
    m_ui->盘点页框->setCurrentWidget(m_ui->扫描页);
    m_ui->扫描框->setFocus();
}

void StockTakingWindow::showCounts() {
    // Nothing is shown while no counting is open.
    if (m_id <= 0) return;
    const Counts& c = m_counts;
    QString text =
        QStringLiteral("已扫描 %1 本：在架 %2，应在外 %3，找回 %4，位置不对 %5；重复扫描 %6，无此书 %7")
            .arg(c.scanned)
            .arg(c.onShelf)
            .arg(c.lent)
            .arg(c.found)
            .arg(c.misplaced)
            .arg(c.repeated)
            .arg(c.unknown);
    // The missing clause appears only for a value of zero or more. A negative missing hides it,
    // and Tally never changes a negative value.
    if (c.missing >= 0) text += QStringLiteral("；还有 %1 本在库的没有扫描到").arg(c.missing);
    if (c.markedLost > 0) text += QStringLiteral("；记为丢失 %1 本").arg(c.markedLost);
    m_ui->计数标签->setText(text);
}

void StockTakingWindow::start() {
    // The scope is built from the four boxes' trimmed texts: type, shelf, first number and last
    // number.
    Scope scope{m_ui->盘点范围类型框->currentText().trimmed(), m_ui->盘点书架框->currentText().trimmed(),
                m_ui->起始编号框->text().trimmed(), m_ui->结束编号框->text().trimmed()};
    const Result<qint64> started =
        StartStockTaking(*m_context.db, scope, m_context.currentOperator, m_context.clock->now());
    // RangeInverted gets its own text; other failures use SayFailure's default wording.
    if (!started) {
        SayFailure(m_context, this, kTitle, QStringLiteral("开始盘点（%1）").arg(ScopeText(scope)),
                   started.failure(),
                   {FailureText::For(FailureKind::Refused, StockTakingCase::RangeInverted,
                                     QStringLiteral("编号范围的结束编号在起始编号前面，请改正！"))});
        return;
    }
    // The open list is refilled first so the new counting appears there, then it is loaded like
    // any other.
    fillOpen();
    continueStockTaking(started.value());
}

bool StockTakingWindow::continueStockTaking(qint64 id) {
    // Each read runs only when the one before it succeeded, and otherwise carries its failure
    // along. A single check on counts therefore covers all three reads.
    const Result<Record> record = FindStockTaking(*m_context.db, id);
    Result<Table> scans = record ? ScanTable(*m_context.db, id) : Result<Table>(record.failure());
    const Result<Counts> counts =
        scans ? CountStockTaking(*m_context.db, id) : Result<Counts>(scans.failure());
    if (!counts) {
        SayFailure(m_context, this, kTitle, QStringLiteral("读取盘点 %1").arg(id), counts.failure());
        return false;
    }
    // A counting finished elsewhere is not opened. The two lists are refreshed so that it moves
    // from open to past.
    if (record->isFinished()) {
        m_context.messages->information(this, kTitle, QStringLiteral("这次盘点已经结束了，不能再扫描。"));
        fillOpen();
        fillPast();
        return false;
    }
    // The window's state is replaced only after all three reads succeeded and the counting is
    // still open.
    m_id = id;
    m_record = record.value();
    m_counts = counts.value();
    m_returnMember.clear();
    m_returnCopy.clear();
    m_scans->clear();
    m_ui->扫描结果标签->clear();
    m_ui->扫描说明标签->clear();
    // The earlier scans, the latest on top as a new scan goes. 结果 and 说明 are the 5th and 6th columns.
    for (const QVariantList& row : std::as_const(scans->rows))
        addScanRow(row.value(6).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                   row.value(0).toString(), row.value(1).toString(), row.value(4).toString(),
                   row.value(5).toString(), true);
    showCounts();
    showCurrent();
    return true;
}

void StockTakingWindow::addScanRow(const QString& time, const QString& number, const QString& title,
                                   const QString& word, const QString& detail, bool atTop) {
    auto* row = new QTreeWidgetItem(QStringList{time, number, title, word, detail});
    row->setToolTip(4, detail);
    // Stored rows carry only the result word, so the word is mapped back to its result to pick a
    // colour. The map is rebuilt on each call.
    const QHash<QString, ScanResult> results = {
        {ResultWord(ScanResult::OnShelf), ScanResult::OnShelf},
        {ResultWord(ScanResult::ShouldBeOut), ScanResult::ShouldBeOut},
        {ResultWord(ScanResult::FoundLost), ScanResult::FoundLost},
        {ResultWord(ScanResult::Misplaced), ScanResult::Misplaced},
        {ResultWord(ScanResult::Repeated), ScanResult::Repeated},
        {ResultWord(ScanResult::Unknown), ScanResult::Unknown}};
    const auto known = results.constFind(word);
    row->setForeground(
        3, QColor(known == results.constEnd() ? QStringLiteral("#c0161b") : ResultColour(*known)));
    if (atTop)
        m_scans->insertTopLevelItem(0, row);
    else
        m_scans->addTopLevelItem(row);
}

void StockTakingWindow::scan() {
    const QString typed = m_ui->扫描框->text();
    // Emptied at once, so that the next scan goes into an empty box whatever this one answers.
    m_ui->扫描框->clear();
    // The box is already emptied, so a closed counting or blank input just drops what was typed.
    if (m_id <= 0 || typed.trimmed().isEmpty()) return;
    const Result<ScanAnswer> answer = Scan(*m_context.db, m_id, typed, m_context.clock->now());
    if (!answer) {
        // A NoNumber failure returns quietly, with no sound and no message.
        if (answer.failedWith(StockTakingCase::NoNumber)) return;
        if (m_context.sounds) m_context.sounds->play(kCheckSound);
        // A counting finished elsewhere closes it here. Any other failure puts the trimmed text
        // back, selected, so Enter retries it or the next scan replaces it.
        if (answer.failedWith(StockTakingCase::Finished)) {
            dropFinished(answer.failure());
        } else {
            SayFailure(m_context, this, kTitle, QStringLiteral("记下扫描的图书［%1］").arg(typed.trimmed()),
                       answer.failure());
            m_ui->扫描框->setText(typed.trimmed());  // not stored: it can be scanned again with Enter
            m_ui->扫描框->selectAll();
        }
        m_ui->扫描框->setFocus();
        return;
    }
    const ScanAnswer& a = answer.value();
    // The tally changes before showAnswer and showCounts so both include this scan.
    if (m_context.sounds) m_context.sounds->play(a.result == ScanResult::OnShelf ? kOkSound : kCheckSound);
    Tally(m_counts, a.result);
    showAnswer(a);
    addScanRow(a.scanned.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), a.number, a.title, a.word,
               Detail(a), true);
    // Row 0 is the row just inserted above. The member stored in it lets a double-click ask for
    // the return later.
    if (a.result == ScanResult::ShouldBeOut && !a.memberNumber.isEmpty())
        m_scans->topLevelItem(0)->setData(0, Qt::UserRole, a.memberNumber);
    showCounts();
    // Runs after the counts are shown. Putting the copy back does not change the tally.
    if (a.result == ScanResult::FoundLost) putBack(a);
    m_ui->扫描框->setFocus();
}

void StockTakingWindow::showAnswer(const ScanAnswer& a) {
    // The answer's member and copy are also stored here for askForReturn.
    m_ui->扫描结果标签->setText(a.word);
    // The size goes with the colour: a style sheet of its own would otherwise give the label the program's
    // font again.
    m_ui->扫描结果标签->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: bold;")
                                          .arg(ResultColour(a.result))
                                          .arg(m_answerPixels));
    m_ui->扫描说明标签->setText(Detail(a));
    // A return can be asked for only when the copy is recorded as lent to a known member.
    const bool lent = a.result == ScanResult::ShouldBeOut && !a.memberNumber.isEmpty();
    m_returnMember = lent ? a.memberNumber : QString();
    m_returnCopy = lent ? a.number : QString();
    m_ui->还书按钮->setEnabled(lent);
}

void StockTakingWindow::askForReturn() {
    if (!m_returnMember.isEmpty()) Q_EMIT returnRequested(m_returnMember, m_returnCopy);
}

void StockTakingWindow::putBack(const ScanAnswer& answer) {
    // Nothing is stored unless the operator answers yes.
    if (!m_context.messages->askYesNo(this, QMessageBox::Question, kTitle,
                                      QStringLiteral("图书［%1］%2记为丢失，现在找到了。\n要把它放回在库吗？")
                                          .arg(answer.number, TitleText(answer.title))))
        return;
    const Result<> back = PutBackInStock(*m_context.db, answer.number);
    if (!back) {
        SayFailure(m_context, this, kTitle, QStringLiteral("把图书［%1］放回在库").arg(answer.number),
                   back.failure(),
                   {FailureText::For(FailureKind::Stale, StockTakingCase::NotLost,
                                     QStringLiteral("图书［%1］已经不是丢失的了，不用再放回在库。")),
                    FailureText::For(FailureKind::NotFound, StockTakingCase::NoSuchCopy,
                                     QStringLiteral("图书［%1］已经删除了！"))});
        return;
    }
    // Both the detail label and row 0 still belong to this scan, because putBack is called right
    // after scan() inserted that row.
    m_ui->扫描说明标签->setText(m_ui->扫描说明标签->text() + QStringLiteral("，已放回在库"));
    if (QTreeWidgetItem* row = m_scans->topLevelItem(0)) {
        row->setText(4, row->text(4) + QStringLiteral("，已放回在库"));
        row->setToolTip(4, row->text(4));
    }
}

// Called whenever a database step reports Finished. Setting m_id to -1 makes showCurrent clear the
// lists and disable the scan controls.
void StockTakingWindow::dropFinished(const Failure& failure) {
    SayFailure(m_context, this, kTitle, QStringLiteral("盘点 %1").arg(m_id), failure,
               {FailureText::For(FailureKind::Stale, StockTakingCase::Finished,
                                 QStringLiteral("这次盘点已经在别的窗口结束了，不能再扫描。"))});
    m_id = -1;
    fillOpen();
    fillPast();
    showCurrent();
}

void StockTakingWindow::showMissing() {
    if (m_id <= 0) return;
    // The same chain of reads as in continueStockTaking. The counts from the database replace the
    // local tally kept by Tally.
    const Result<QVector<MissingCopy>> copies = MissingCopies(*m_context.db, m_id);
    const Result<Counts> counts =
        copies ? CountStockTaking(*m_context.db, m_id) : Result<Counts>(copies.failure());
    if (!counts) {
        SayFailure(m_context, this, kTitle, QStringLiteral("列出盘点 %1 的缺书").arg(m_id), counts.failure());
        return;
    }
    m_counts = counts.value();
    m_missing->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(copies->size());
    for (const MissingCopy& c : copies.value()) {
        // The member reads as number and name, trimmed; it stays empty when there is no member
        // number.
        const QString member = c.lastMemberNumber.isEmpty()
                                   ? QString()
                                   : (c.lastMemberNumber + QLatin1Char(' ') + c.lastMemberName).trimmed();
        auto* row = new QTreeWidgetItem(QStringList{
            c.number, c.title, c.type, c.shelf,
            c.lastLent.isValid() ? DisplayDateText(c.lastLent) : QStringLiteral("没借出过"), member});
        // The check box sits in column 0, whose text markLost reads as the copy number.
        row->setCheckState(0, Qt::Unchecked);
        row->setToolTip(1, c.title);
        rows << row;
    }
    m_missing->addTopLevelItems(rows);
    // The label says either that nothing is missing or how many copies are recorded in stock but
    // not yet scanned.
    m_ui->缺书标签->setText(
        copies->isEmpty()
            ? QStringLiteral("在库的书都扫描到了，没有缺书。")
            : QStringLiteral(
                  "%1 "
                  "本记录在库、却没有扫描到的书（还在扫描的，扫描到就不缺了）。勾选确实找不到的，记为丢失：")
                  .arg(copies->size()));
    showCounts();
}

void StockTakingWindow::markLost() {
    if (m_id <= 0) return;
    QStringList numbers;
    // Collects the copy numbers from column 0 of the checked rows.
    for (int r = 0; r < m_missing->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = m_missing->topLevelItem(r);
        if (row->checkState(0) == Qt::Checked) numbers << row->text(0);
    }
    if (numbers.isEmpty()) {
        m_context.messages->information(this, kTitle, QStringLiteral("请先勾选要记为丢失的图书。"));
        return;
    }
    // No is the default answer, so a stray Enter marks nothing.
    if (!m_context.messages->askYesNo(this, QMessageBox::Question, kTitle,
                                      QStringLiteral("把勾选的 %1 本图书记为丢失吗？").arg(numbers.size()),
                                      QMessageBox::No))
        return;
    const Result<int> marked =
        MarkLost(*m_context.db, m_id, numbers, m_context.currentOperator, m_context.clock->now());
    // Finished closes the counting here. For NotInStock, the message tells the operator that no
    // copy was marked and that the list should be refreshed.
    if (!marked) {
        if (marked.failedWith(StockTakingCase::Finished)) {
            dropFinished(marked.failure());
            return;
        }
        SayFailure(m_context, this, kTitle, QStringLiteral("把 %1 本图书记为丢失").arg(numbers.size()),
                   marked.failure(),
                   {FailureText::For(FailureKind::Stale, StockTakingCase::NotInStock,
                                     QStringLiteral("图书［%1］已经不在库了（借出、丢失、删除或刚扫描到），"
                                                    "一本也没有记为丢失。请刷新缺书清单再记。"))});
        return;
    }
    // Reports the count that MarkLost returns, not the number of rows checked.
    m_context.messages->information(this, kTitle,
                                    QStringLiteral("已把 %1 本图书记为丢失。").arg(marked.value()));
    // Reads the missing list and the counts again, so the copies just marked drop out.
    showMissing();
}

void StockTakingWindow::finish() {
    if (m_id <= 0) return;
    // Counts are reread for the prompt. When the read fails, the prompt leaves out the number but
    // still asks.
    const Result<Counts> counts = CountStockTaking(*m_context.db, m_id);
    if (counts) m_counts = counts.value();
    const QString missing =
        counts ? QStringLiteral("还有 %1 本在库的书没有扫描到，结束后记为未找到。\n").arg(counts->missing)
               : QString();
    if (!m_context.messages->askYesNo(this, QMessageBox::Question, kTitle,
                                      missing + QStringLiteral("结束这次盘点吗？结束以后不能再扫描。"),
                                      QMessageBox::No))
        return;
    const Result<> finished = FinishStockTaking(*m_context.db, m_id, m_context.clock->now());
    if (!finished) {
        if (finished.failedWith(StockTakingCase::Finished))
            dropFinished(finished.failure());
        else
            SayFailure(m_context, this, kTitle, QStringLiteral("结束盘点 %1").arg(m_id), finished.failure());
        return;
    }
    // The id is kept before m_id is reset, so its row can be selected in the refilled past list.
    const qint64 id = m_id;
    m_id = -1;
    fillOpen();
    fillPast();
    showCurrent();
    m_context.messages->information(this, kTitle,
                                    QStringLiteral("盘点已结束，结果在“历次盘点”里，可以导出或打印。"));
    m_ui->盘点页框->setCurrentWidget(m_ui->历次盘点页);
    // Relies on row r of m_past matching m_pastRows[r], as fillPast builds them.
    for (int r = 0; r < m_pastRows.size(); ++r) {
        if (m_pastRows[r].record.id == id) m_past->setCurrentItem(m_past->topLevelItem(r));
    }
}

const Summary* StockTakingWindow::chosenPast() {
    // Without a current item the index is -1, and the operator is asked to choose a counting
    // first.
    const int at = m_past->indexOfTopLevelItem(m_past->currentItem());
    if (at < 0 || at >= m_pastRows.size()) {
        m_context.messages->information(this, kTitle, QStringLiteral("请先在历次盘点里选一次盘点。"));
        return nullptr;
    }
    // The pointer is into m_pastRows and stays valid only until fillPast assigns that vector
    // again.
    return &m_pastRows[at];
}

void StockTakingWindow::exportChosen() {
    const Summary* chosen = chosenPast();
    if (!chosen) return;
    const qint64 id = chosen->record.id;
    const Result<Table> scans = ScanTable(*m_context.db, id);
    const Result<Table> missing = scans ? MissingTable(*m_context.db, id) : Result<Table>(scans.failure());
    if (!missing) {
        SayFailure(m_context, this, kTitle, QStringLiteral("读取盘点 %1 的结果").arg(id), missing.failure());
        return;
    }
    // Every row as written, then each copy not found with its last rental in 说明.
    QVector<TableWriter::Row> rows = scans->rows;
    // Missing rows give number, title and columns 2 and 3, the result 未找到, the last rental from
    // columns 4 to 6, and two empty cells to fill out the eight columns.
    for (const QVariantList& m : missing->rows) {
        const QString last =
            m.value(4).toDate().isValid()
                ? QStringLiteral("最后借出：%1 %2 %3")
                      .arg(DisplayDateText(m.value(4).toDate()), m.value(5).toString(), m.value(6).toString())
                      .trimmed()
                : QStringLiteral("没借出过");
        rows << TableWriter::Row{m.value(0), m.value(1), m.value(2), m.value(3), QStringLiteral("未找到"),
                                 last,       QVariant(), QVariant()};
    }
    (void)CsvExportRunner(m_context, this)
        .runRows(QStringLiteral("盘点结果"), QStringLiteral("盘点结果"), scans->header, rows);
}

void StockTakingWindow::printChosen() {
    const Summary* chosen = chosenPast();
    if (!chosen) return;
    const qint64 id = chosen->record.id;
    const Result<Table> scans = ScanTable(*m_context.db, id);
    const Result<Table> missing = scans ? MissingTable(*m_context.db, id) : Result<Table>(scans.failure());
    if (!missing) {
        SayFailure(m_context, this, kTitle, QStringLiteral("读取盘点 %1 的结果").arg(id), missing.failure());
        return;
    }
    Slip slip;
    slip.paper = SlipPaper::A4;
    slip.html = SheetHtml(*chosen, scans.value(), missing.value());
    // The file name is taken from the counting's start date.
    slip.name = QStringLiteral("盘点结果-") + chosen->record.started.toString(QStringLiteral("yyyy-MM-dd"));
    const Result<> printed = m_context.slips->print(this, slip);
    // A cancelled print is dropped silently; NotPrinted gets its own text.
    if (!printed && !printed.failedWith(SlipPrinter::Case::Cancelled))
        SayFailure(m_context, this, kTitle, QStringLiteral("打印盘点结果"), printed.failure(),
                   {FailureText::For(FailureKind::Refused, SlipPrinter::Case::NotPrinted,
                                     QStringLiteral("盘点结果没有打印出来：%1"))});
}

// Builds the sheet as HTML: a heading, the scope with its times and operator, a one-row table of
// counts, the scans that need seeing to, and the copies not found.
QString StockTakingWindow::SheetHtml(const Summary& summary, const Table& scans, const Table& missing) {
    const Record& r = summary.record;
    const Counts& c = summary.counts;
    QString html = QStringLiteral("<html><body><h2 align=\"center\">图书盘点结果</h2>");
    html +=
        QStringLiteral("<p>盘点范围：%1<br>开始：%2　　结束：%3　　操作员：%4</p>")
            .arg(ScopeText(r.scope).toHtmlEscaped(), r.started.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                 r.finished.toString(QStringLiteral("yyyy-MM-dd HH:mm")), r.operatorName.toHtmlEscaped());
    html += HtmlTable({QStringLiteral("扫描"), QStringLiteral("在架"), QStringLiteral("应在外"),
                       QStringLiteral("找回"), QStringLiteral("位置不对"), QStringLiteral("重复扫描"),
                       QStringLiteral("无此书"), QStringLiteral("未找到"), QStringLiteral("记丢失")},
                      {QVariantList{c.scanned, c.onShelf, c.lent, c.found, c.misplaced, c.repeated, c.unknown,
                                    c.missing, c.markedLost}});
    // What needs seeing to: the copies whose record or place was wrong, the numbers unknown, those marked
    // lost. The time column's seconds are of no use on paper.
    QVector<QVariantList> problems;
    for (const QVariantList& row : scans.rows) {
        const QString word = row.value(4).toString();
        // OnShelf and Repeated scans are left off; each other scan keeps columns 0, 1, 3, 4 and 5.
        if (word == ResultWord(ScanResult::OnShelf) || word == ResultWord(ScanResult::Repeated)) continue;
        problems << QVariantList{row.value(0), row.value(1), row.value(3), word, row.value(5)};
    }
    html += QStringLiteral("<h3>要处理的（%1 条）</h3>").arg(problems.size());
    if (!problems.isEmpty())
        html += HtmlTable({QStringLiteral("图书编号"), QStringLiteral("书名"), QStringLiteral("书架位置"),
                           QStringLiteral("结果"), QStringLiteral("说明")},
                          problems);
    // Each missing copy keeps columns 0, 1, 3 and 4, with the member built from columns 5 and 6,
    // trimmed. The heading shows the count even when the table is left out.
    html += QStringLiteral("<h3>未找到的（%1 本）</h3>").arg(missing.rows.size());
    if (!missing.rows.isEmpty()) {
        QVector<QVariantList> rows;
        for (const QVariantList& m : missing.rows)
            rows << QVariantList{
                m.value(0), m.value(1), m.value(3), m.value(4),
                (m.value(5).toString() + QLatin1Char(' ') + m.value(6).toString()).trimmed()};
        html += HtmlTable({QStringLiteral("图书编号"), QStringLiteral("书名"), QStringLiteral("书架位置"),
                           QStringLiteral("最后借出"), QStringLiteral("会员")},
                          rows);
    }
    // Closes the body and html tags opened at the top.
    return html + QStringLiteral("</body></html>");
}
