#include "rentals/gui/ReminderWindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <algorithm>
#include <numeric>

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Dates.h"
#include "data/Log.h"
#include "data/Settings.h"
#include "data/SoundPlayer.h"
#include "gui/AppContext.h"
#include "gui/BoxFormats.h"
#include "gui/CsvExportRunner.h"
#include "gui/FailureMessages.h"
#include "gui/MessageBoxes.h"
#include "gui/RecordList.h"
#include "ui_ReminderWindow.h"

namespace {

constexpr int kClientHeight = 355;
// The column of a row that holds the member's number.
constexpr int kMemberColumn = 1;
// The column that takes the width the others leave.
constexpr int kTitleColumn = 3;

}  // namespace

ReminderWindow::ReminderWindow(AppContext& context, const QDate& cutoff, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::ReminderWindow>()), m_cutoff(cutoff) {
    // The form holds the controls, their captions and the layout. Here: the column widths that follow
    // the font and the style, what the settings and the rows say, the sound and the wiring.
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_overdueList = m_ui->超级列表框1;
    m_datePart = m_ui->状态条1部分0;
    m_countPart = m_ui->状态条1部分1;
    m_statusBar = m_ui->状态条1;
    m_titleLabel = m_ui->标签1;
    m_closeButton = m_ui->按钮1;
    ensurePolished();
    setUpList();

    if (m_context.sounds) m_context.sounds->play(QStringLiteral(":/alert.wav"));

    m_days = m_context.settings->ReadSetting(SettingKeys::ReminderDays);
    m_titleLabel->setText(QStringLiteral("出借时间超过") + m_days + QStringLiteral("天的图书"));
    m_statusBar->addWidget(m_datePart);
    m_statusBar->addWidget(m_countPart, 1);
    m_datePart->setText(DisplayDateText(m_context.clock->today()));
    // Wide enough for any date, so that the count does not move from one day to the next.
    m_datePart->setMinimumWidth(
        m_datePart->fontMetrics().horizontalAdvance(QStringLiteral("2088年12月28日")) + 8);

    // The number of rows and the first of them now; the others a part at a time once the window is up,
    // each part read from where the one before ended.
    // A count that could not be made shows the number of rows read; the rows say their own failure.
    const Result<qint64> count = Rentals::CountOverdueRentals(*m_context.db, m_cutoff);
    if (count)
        m_count = count.value();
    else
        Log::Failed(QStringLiteral("数超期未还的图书"), count.failure());
    m_nextPart.setSingleShot(true);
    m_nextPart.setInterval(0);
    connect(&m_nextPart, &QTimer::timeout, this, &ReminderWindow::readNextPart);
    if (readPart(kFirstRows) && !m_done) m_nextPart.start();
    // The keyboard starts on the longest-out rental.
    if (QTreeWidgetItem* first = m_overdueList->topLevelItem(0)) m_overdueList->setCurrentItem(first);
    showCount();

    // The design width, or what the columns and the status bar need when that is more; the client area
    // is always 355 high.
    resize(std::max(width(), minimumSizeHint().width()), kClientHeight);

    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->导出按钮, &QPushButton::clicked, this, &ReminderWindow::exportRows);
    connect(m_overdueList, &QTreeWidget::itemDoubleClicked, this, &ReminderWindow::askForMember);
    m_overdueList->installEventFilter(this);
}

bool ReminderWindow::readPart(int limit) {
    if (m_done) return !m_failed;
    Result<ResultSet> read =
        Rentals::OverdueRentals(*m_context.db, m_cutoff, m_rows.isEmpty() ? nullptr : &m_last, limit);
    if (!read) {
        m_done = m_failed = true;
        // The window's words for a database in trouble (a statement refused, the file in use or
        // damaged); the program's for a full disk or a read-only file.
        const QString unread =
            QStringLiteral("超期未还的图书没能全部查出来：数据库被其它程序所占用或是已损坏！");
        SayFailure(m_context, this, QStringLiteral("提示信息："), QStringLiteral("读超期未还的图书"),
                   read.failure(),
                   {{FailureKind::Database, -1, unread},
                    {FailureKind::Conflict, -1, unread},
                    {FailureKind::Damaged, -1, unread}});
        return false;
    }
    ResultSet& part = read.value();
    QList<QTreeWidgetItem*> rows =
        RecordRows(part, m_overdueList->columnCount(), QIcon(QStringLiteral(":/rows/6.png")));
    // A title longer than its column shows whole when the pointer rests on it.
    for (QTreeWidgetItem* row : rows) row->setToolTip(kTitleColumn, row->text(kTitleColumn));
    m_overdueList->addTopLevelItems(rows);
    for (part.MoveFirst(); !part.AtEnd(); part.MoveNext()) {
        CsvWriter::Row row;
        for (int field = 1; field <= part.fieldCount(); ++field) row << part.ReadField(field);
        m_rows << row;
    }
    if (part.rowCount() > 0) m_last = Rentals::LastPlace(part);
    m_done = part.rowCount() < limit;
    return true;
}

void ReminderWindow::readNextPart() {
    if (readPart(kRowsPerPart) && !m_done) m_nextPart.start();
    // Once all are read, the list tells how many it holds: a rental returned meanwhile (through a window
    // opened from here) is no longer among those read after it.
    if (m_done) showCount();
}

bool ReminderWindow::readAllRows() {
    m_nextPart.stop();
    while (!m_done) {
        if (!readPart(kRowsPerPart)) break;
    }
    showCount();
    return !m_failed;
}

void ReminderWindow::showCount() {
    const qint64 rows = m_overdueList->topLevelItemCount();
    const qint64 shown = m_done && !m_failed ? rows : std::max(m_count, rows);
    m_countPart->setText(QStringLiteral("总共有 ") + QString::number(shown) + QStringLiteral(" 本超过 ") +
                         m_days + QStringLiteral(" 天没还的图书！双击可看到相应信息！！"));
}

ReminderWindow::~ReminderWindow() = default;

QTreeWidget* ReminderWindow::list() const {
    return m_overdueList;
}

void ReminderWindow::setUpList() {
    QTreeWidget* list = m_overdueList;
    // Each column is as wide as its design width, its title, or the longest text it is made for,
    // whichever is most: a record id of six digits with the row's icon, a ten-digit member number, a
    // name of five characters, a date with a two-digit month and day and a deposit of 999.99. The title
    // takes its design width and whatever the window leaves over.
    const QVector<int> design{25, 50, 70, 200, 100, 60};
    const QStringList longest{QStringLiteral("  999999"),       QString(10, QLatin1Char('0')),
                              QString(5, QChar(0x9F98)),        QString(),
                              QStringLiteral("2088年12月28日"), QStringLiteral("999.99")};
    QVector<int> widths;
    for (int c = 0; c < list->columnCount(); ++c)
        widths << std::max(
            {design.value(c), list->header()->sectionSizeHint(c), CellWidth(list, longest.value(c), c == 0)});
    for (int c = 0; c < widths.size(); ++c) list->setColumnWidth(c, widths[c]);
    list->setMinimumWidth(std::accumulate(widths.begin(), widths.end(), 0) + 2 * list->frameWidth() +
                          list->verticalScrollBar()->sizeHint().width());
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(kTitleColumn, QHeaderView::Stretch);
}

void ReminderWindow::askForMember(const QTreeWidgetItem* row) {
    if (!row) return;
    Q_EMIT memberRentalsRequested(row->text(kMemberColumn));
}

void ReminderWindow::exportRows() {
    if (!readAllRows()) return;
    // The list's columns, its titles without the spaces that spread them.
    QStringList header{QStringLiteral("记录号")};
    for (int c = 1; c < m_overdueList->columnCount(); ++c)
        header << m_overdueList->headerItem()->text(c).remove(QLatin1Char(' '));
    (void)CsvExportRunner(m_context, this)
        .runRows(QStringLiteral("超期未还"), QStringLiteral("超期未还的图书"), header, m_rows);
}

bool ReminderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == m_overdueList) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QTreeWidgetItem* row = m_overdueList->currentItem();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row && row->isSelected()) {
            askForMember(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
