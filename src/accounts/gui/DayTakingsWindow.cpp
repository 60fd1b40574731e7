#include "accounts/gui/DayTakingsWindow.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "data/Clock.h"
#include "data/Numbers.h"
#include "gui/AppContext.h"
#include "gui/CsvExportRunner.h"
#include "ui_DayTakingsWindow.h"

namespace {

const QString kTotal = QStringLiteral("合计");
const QString kTill = QStringLiteral("应有现金");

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

// A row's caption tells how the figure goes into the till.
QString RowCaption(TakingsFigure figure) {
    const QString caption = TakingsFigureCaption(figure);
    switch (TillSign(figure)) {
        case 1:
            return QStringLiteral("＋ ") + caption;
        case -1:
            return QStringLiteral("－ ") + caption;
        default:
            return QStringLiteral("　 ") + caption + QStringLiteral("（不计现金）");
    }
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

DayTakingsWindow::DayTakingsWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_ui(std::make_unique<Ui::DayTakingsWindow>()) {
    m_ui->setupUi(this);
    QTableWidget* table = m_ui->结算表;
    table->setRowCount(kTakingsFigureCount + 1);
    QStringList captions;
    for (int f = 0; f < kTakingsFigureCount; ++f) captions << RowCaption(TakingsFigure(f));
    captions << QStringLiteral("＝ ") + kTill;
    table->setVerticalHeaderLabels(captions);
    table->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    connect(m_ui->日期框, &QDateEdit::dateChanged, this, &DayTakingsWindow::showDay);
    connect(m_ui->导出按钮, &QPushButton::clicked, this, &DayTakingsWindow::exportTakings);
    connect(m_ui->关闭按钮, &QPushButton::clicked, this, &QDialog::accept);

    const QDate today = m_ctx.clock->today();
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
    m_takings = ReadDayTakings(*m_ctx.db, day);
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

    QString note;
    if (!m_takings.ok) {
        note = QStringLiteral("读取收银流水时出错：") + m_takings.error;
    } else if (m_takings.rentalsBeforeJournal) {
        note = m_takings.journalStart.isValid()
                   ? QStringLiteral(
                         "收银流水从 %1 开始记录，此前的租金和押金不在统计里；充值、退钱和开户照常统计。")
                         .arg(m_takings.journalStart.toString(Qt::ISODate))
                   : QStringLiteral("收银流水还没有记录，租金和押金不在统计里；充值、退钱和开户照常统计。");
    }
    m_ui->说明标签->setText(note);
    m_ui->说明标签->setVisible(!note.isEmpty());
    m_ui->应有现金标签->setText(
        QStringLiteral("钱箱应有现金：%1 元").arg(GroupedMoneyText(m_takings.total.till())));
}

void DayTakingsWindow::exportTakings() {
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
    CsvExportRunner(m_ctx, this)
        .runRows(ListName(m_takings.day), QStringLiteral("当日结算"),
                 {QStringLiteral("日期"), QStringLiteral("操作员"), QStringLiteral("项目"),
                  QStringLiteral("笔数"), QStringLiteral("金额")},
                 rows);
}
