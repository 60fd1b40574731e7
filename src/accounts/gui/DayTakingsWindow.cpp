#include "accounts/gui/DayTakingsWindow.h"

#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QTableWidget>

#include "accounts/DayTakingsSlip.h"
#include "data/Clock.h"
#include "data/Numbers.h"
#include "data/Settings.h"
#include "gui/AppContext.h"
#include "gui/CsvExportRunner.h"
#include "gui/FailureMessages.h"
#include "gui/MessageBoxes.h"
#include "gui/SlipPrinter.h"
#include "rentals/Receipt.h"
#include "ui_DayTakingsWindow.h"

namespace {

const QString kTotal = QStringLiteral("合计");
const QString kTill = QStringLiteral("应有现金");
const QString kTitle = QStringLiteral("提示信息：");
const QString kNotRead = QStringLiteral("读取收银流水时出错");

// The columns shown: each operator's, then the total's.
QVector<const TakingsColumn*> ShownColumns(const DayTakings& takings) {
    QVector<const TakingsColumn*> columns;
    for (const TakingsColumn& column : takings.operators) columns << &column;
    columns << &takings.total;
    return columns;
}

QString ColumnName(const DayTakings& takings, const TakingsColumn* column) {
    return column == &takings.total ? kTotal : column->operatorName;
}

// One text for a failure of any kind: the figures were not read, whatever the reason (in the log).
QVector<FailureText> EveryKind(const QString& text) {
    QVector<FailureText> texts;
    for (FailureKind kind :
         {FailureKind::Refused, FailureKind::NotFound, FailureKind::Stale, FailureKind::Conflict,
          FailureKind::Database, FailureKind::Damaged, FailureKind::DiskFull, FailureKind::ReadOnly})
        texts << FailureText{kind, -1, text, QMessageBox::Warning};
    return texts;
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

DayTakingsWindow::DayTakingsWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_context(ctx), m_ui(std::make_unique<Ui::DayTakingsWindow>()) {
    m_ui->setupUi(this);
    QTableWidget* table = m_ui->结算表;
    table->setRowCount(kTakingsFigureCount + 1);
    QStringList captions;
    for (int f = 0; f < kTakingsFigureCount; ++f) captions << TakingsRowCaption(TakingsFigure(f));
    captions << QStringLiteral("＝ ") + kTill;
    table->setVerticalHeaderLabels(captions);
    table->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    connect(m_ui->日期框, &QDateEdit::dateChanged, this, &DayTakingsWindow::showDay);
    connect(m_ui->导出按钮, &QPushButton::clicked, this, &DayTakingsWindow::exportTakings);
    connect(m_ui->打印按钮, &QPushButton::clicked, this, &DayTakingsWindow::printTakings);
    connect(m_ui->关闭按钮, &QPushButton::clicked, this, &QDialog::accept);

    const QDate today = m_context.clock->today();
    m_ui->日期框->setDate(today);
    // setDate() of the date the box already holds emits nothing.
    if (m_takings.day != today) showDay(today);

    // All rows show without scrolling.
    int rowsHeight = 0;
    for (int r = 0; r < table->rowCount(); ++r) rowsHeight += table->rowHeight(r);
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() + rowsHeight +
                            2 * table->frameWidth());
    resize(std::max(520, minimumSizeHint().width()), std::max(420, minimumSizeHint().height()));
}

DayTakingsWindow::~DayTakingsWindow() = default;

QString DayTakingsWindow::ListName(const QDate& day) {
    return QStringLiteral("当日结算-") + day.toString(Qt::ISODate);
}

void DayTakingsWindow::showDay(const QDate& day) {
    const Result<DayTakings> read = ReadDayTakings(*m_context.db, day);
    m_readFailure.reset();
    m_takings = DayTakings();
    m_takings.day = day;
    if (read.ok()) {
        m_takings = read.value();
    } else {
        m_readFailure = read.failure();
        // While the window opens it is not on show: the message goes over the window that opened it.
        SayFailure(m_context, isVisible() ? this : parentWidget(), kTitle,
                   QStringLiteral("读取 %1 的当日结算").arg(day.toString(Qt::ISODate)), read.failure());
    }
    const QVector<const TakingsColumn*> columns = ShownColumns(m_takings);
    QTableWidget* table = m_ui->结算表;
    table->clearContents();
    table->setColumnCount(int(columns.size()));
    QStringList names;
    for (int c = 0; c < columns.size(); ++c) {
        names << ColumnName(m_takings, columns[c]);
        for (int f = 0; f < kTakingsFigureCount; ++f) {
            const TakingsCell& cell = columns[c]->cell(TakingsFigure(f));
            table->setItem(
                f, c, Cell(QStringLiteral("%1 笔  %2").arg(cell.count).arg(TwoDecimalText(cell.amount))));
        }
        table->setItem(kTakingsFigureCount, c, Cell(TwoDecimalText(columns[c]->till())));
    }
    table->setHorizontalHeaderLabels(names);

    // Figures that could not be read are no figures: the note says so instead of what they leave out.
    const QString note = m_readFailure ? kNotRead + QStringLiteral("！") : DayTakingsNote(m_takings);
    m_ui->说明标签->setText(note);
    m_ui->说明标签->setVisible(!note.isEmpty());
    m_ui->应有现金标签->setText(
        QStringLiteral("钱箱应有现金：%1 元").arg(GroupedMoneyText(m_takings.total.till())));
    keepRoomForTheNote();
}

void DayTakingsWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    keepRoomForTheNote();
}

// The note wraps into more lines as the window narrows, which the layout's minimum size does not count: the
// window is kept high enough for its lines, the whole table and the big till figure below it.
void DayTakingsWindow::keepRoomForTheNote() {
    layout()->activate();
    const int needed = layout()->totalMinimumHeightForWidth(width());
    if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);  // a lower window grows
}

void DayTakingsWindow::exportTakings() {
    if (m_readFailure) {
        // Nor are they exported as zeros.
        SayFailure(m_context, this, kTitle, QStringLiteral("导出当日结算"), *m_readFailure,
                   EveryKind(QStringLiteral("导出失败，文件没有写入：") + kNotRead));
        return;
    }
    // One row per figure and column, then each column's till; amounts as numbers.
    QVector<CsvWriter::Row> rows;
    for (const TakingsColumn* column : ShownColumns(m_takings)) {
        const QString name = ColumnName(m_takings, column);
        for (int f = 0; f < kTakingsFigureCount; ++f) {
            const TakingsCell& cell = column->cell(TakingsFigure(f));
            rows.append(
                {m_takings.day, name, TakingsFigureCaption(TakingsFigure(f)), cell.count, cell.amount});
        }
        rows.append({m_takings.day, name, kTill, QVariant(), column->till()});
    }
    (void)CsvExportRunner(m_context, this)
        .runRows(ListName(m_takings.day), QStringLiteral("当日结算"),
                 {QStringLiteral("日期"), QStringLiteral("操作员"), QStringLiteral("项目"),
                  QStringLiteral("笔数"), QStringLiteral("金额")},
                 rows);
}

void DayTakingsWindow::printTakings() {
    const QString failed = QStringLiteral("当日结算没有打印出来：");
    if (m_readFailure) {
        // Figures that could not be read are not printed as zeros.
        SayFailure(m_context, this, kTitle, QStringLiteral("打印当日结算"), *m_readFailure,
                   EveryKind(failed + kNotRead + QStringLiteral("！")));
        return;
    }
    // On the paper the counter's slips go on: a roll or an A4 sheet.
    const DayTakingsPrintHead head{ShopName(*m_context.settings), m_context.clock->now(),
                                   m_context.currentOperator};
    Slip slip;
    slip.paper = SlipPaperFromText(m_context.settings->ReadSetting(SettingKeys::SlipWidth));
    if (slip.paper == SlipPaper::A4)
        slip.html = DayTakingsHtml(m_takings, head);
    else
        slip.lines = DayTakingsLines(m_takings, head, SlipColumns(slip.paper));
    slip.name = QStringLiteral("当日结算-") + m_takings.day.toString(Qt::ISODate);
    const Result<> printed = m_context.slips->print(this, slip);
    if (printed.failedWith(SlipPrinter::Case::NotPrinted))
        SayFailure(m_context, this, kTitle, QStringLiteral("打印当日结算"), printed.failure(),
                   {FailureText::For(FailureKind::Refused, SlipPrinter::Case::NotPrinted,
                                     failed + QStringLiteral("%1！"))});
}
