#include "accounts/gui/ProfitWindow.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "accounts/Profit.h"
#include "accounts/Settlement.h"
#include "data/Numbers.h"
#include "gui/AppContext.h"
#include "gui/FailureMessages.h"
#include "ui_ProfitWindow.h"

namespace {

constexpr int kClientHeight = 313;
constexpr int kChartHeight = 200;

const char* const kRowCaptions[] = {"    以 前 收 入：", "    本 期 收 入：", "    图 书 押 金：",
                                    "    客 户 帐 户：", "    合       计："};
const char* const kPartLabels[] = {"以前收入", "本期收入", "图书押金", "客户帐户"};
const QColor kPartColours[] = {QColor(128, 128, 255), QColor(0, 255, 0), QColor(255, 255, 0),
                               QColor(255, 0, 0)};

}  // namespace

ProfitWindow::ProfitWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_context(ctx), m_ui(std::make_unique<Ui::ProfitWindow>()) {
    m_ui->setupUi(this);

    QTreeWidget* table = m_ui->超级列表框;
    table->header()->setSectionsMovable(false);
    table->header()->setStretchLastSection(false);
    table->setColumnWidth(0, 150);
    table->setColumnWidth(1, 150);
    for (const char* caption : kRowCaptions) {
        auto* row = new QTreeWidgetItem(table, {QString::fromUtf8(caption), QString()});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }

    m_series = new QPieSeries();
    for (int i = 0; i < 4; ++i) {
        QPieSlice* part = m_series->append(QString::fromUtf8(kPartLabels[i]), 0);
        part->setColor(kPartColours[i]);
    }
    auto* chart = new QChart();
    chart->addSeries(m_series);
    chart->setTitle(QStringLiteral("书 店 利 润 统 计 图"));
    // The legend is drawn below the chart by the window, two parts a row: the chart's own would cut the
    // longer labels short in a window this narrow.
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    // The chart and, over it in the same place, the note on what the pie cannot show.
    auto* chartArea = new QWidget(m_ui->利润页);
    auto* chartLayout = new QGridLayout(chartArea);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    m_chartView = new QChartView(chart, chartArea);
    m_chartView->setObjectName(QStringLiteral("饼形图控件"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(kChartHeight);
    chartLayout->addWidget(m_chartView, 0, 0);
    m_pieNote = new QLabel(chartArea);
    m_pieNote->setObjectName(QStringLiteral("饼形图说明"));
    m_pieNote->setWordWrap(true);
    m_pieNote->setAlignment(Qt::AlignCenter);
    m_pieNote->setMargin(4);
    m_pieNote->setStyleSheet(QStringLiteral("color: #a00000; background-color: rgba(255, 255, 255, 200);"));
    m_pieNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pieNote->hide();
    chartLayout->addWidget(m_pieNote, 0, 0);
    m_ui->利润页布局->addWidget(chartArea, 1);
    auto* legend = new QWidget(m_ui->利润页);
    legend->setObjectName(QStringLiteral("饼形图图例"));
    auto* legendLayout = new QGridLayout(legend);
    legendLayout->setContentsMargins(4, 0, 4, 0);
    legendLayout->setHorizontalSpacing(4);
    legendLayout->setVerticalSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto* swatch = new QLabel(legend);
        swatch->setFixedSize(10, 10);
        swatch->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid gray;").arg(kPartColours[i].name()));
        auto* text = new QLabel(legend);
        text->setObjectName(QStringLiteral("图例%1").arg(i + 1));
        m_legendTexts[i] = text;
        legendLayout->addWidget(swatch, i / 2, (i % 2) * 2);
        legendLayout->addWidget(text, i / 2, (i % 2) * 2 + 1);
    }
    legendLayout->setColumnStretch(1, 1);
    legendLayout->setColumnStretch(3, 1);
    m_ui->利润页布局->addWidget(legend);

    QTreeWidget* history = m_ui->清算列表框;
    history->header()->setSectionsMovable(false);
    history->setColumnWidth(0, 122);
    history->setColumnWidth(1, 62);
    history->setColumnWidth(2, 80);
    history->setColumnWidth(3, 40);
    history->header()->setMinimumSectionSize(30);

    connect(m_ui->确定, &QPushButton::clicked, this, &QDialog::accept);

    showFigures(ReadProfitFigures(*m_context.db));
    showSettlements();

    // The five rows show whole, without scrolling.
    const int rowsHeight = table->sizeHintForRow(0) * table->topLevelItemCount();
    table->setFixedHeight(table->header()->sizeHint().height() + rowsHeight + 2 * table->frameWidth());
    table->setMinimumWidth(300 + 2 * table->frameWidth());

    // 345 wide, the client area 313 high, grown where the contents need more.
    const QSize needed = minimumSizeHint();
    resize(std::max(345, needed.width()), std::max(kClientHeight, needed.height()));
}

ProfitWindow::~ProfitWindow() = default;

void ProfitWindow::showFigures(const ProfitFigures& figures) {
    const double parts[] = {figures.earlier, figures.current, figures.deposits, figures.memberAccounts};
    double drawn = 0;
    for (double part : parts) drawn += std::max(0.0, part);
    QTreeWidget* table = m_ui->超级列表框;
    for (int i = 0; i < 4; ++i) {
        table->topLevelItem(i)->setText(1, GroupedMoneyText(parts[i]));
        // The legend tells each part's share of the pie, the table beside it the amounts. A part of 0 or
        // less has no share: it is drawn as nothing, and its legend entry tells what it holds.
        QPieSlice* part = m_series->slices().at(i);
        const QString name = QString::fromUtf8(kPartLabels[i]);
        if (parts[i] > 0 && drawn > 0) {
            part->setValue(parts[i]);
            part->setLabel(name + QLatin1Char(' ') + QString::number(100 * parts[i] / drawn, 'f', 1) +
                           QLatin1Char('%'));
        } else {
            part->setValue(0);
            part->setLabel(name + QLatin1Char(' ') + GroupedMoneyText(parts[i]) + QStringLiteral("元"));
        }
        part->setBorderColor(part->value() > 0 ? QColor(Qt::darkGray) : QColor(Qt::transparent));
        m_legendTexts[i]->setText(part->label());
    }
    table->topLevelItem(4)->setText(1, GroupedMoneyText(figures.total()));
    showPieNote(parts);
}

// A pie draws shares of a whole: a part below 0 has none. When some parts are drawn, the note under the
// pie names those left out; when none is, the note takes the middle of the chart area in place of the
// empty pie and says why.
void ProfitWindow::showPieNote(const double (&parts)[4]) {
    QStringList negative;
    bool anyDrawn = false;
    bool anyZero = false;
    for (int i = 0; i < 4; ++i) {
        if (parts[i] > 0) anyDrawn = true;
        if (parts[i] == 0) anyZero = true;
        if (parts[i] < 0)
            negative << QString::fromUtf8(kPartLabels[i]) + QLatin1Char(' ') + GroupedMoneyText(parts[i]) +
                            QStringLiteral(" 元");
    }
    QString note;
    if (!anyDrawn) {
        note = QStringLiteral("没有可以画的部分：");
        if (negative.isEmpty())
            note += QStringLiteral("四项都是 0.00 元。");
        else
            note += QStringLiteral("饼图画不出负数（") + negative.join(QStringLiteral("、")) +
                    QStringLiteral("）") +
                    (anyZero ? QStringLiteral("，其余各项都是 0.00 元。") : QStringLiteral("。"));
    } else if (!negative.isEmpty()) {
        note = QStringLiteral("饼图只画正数部分，负数未画出：") + negative.join(QStringLiteral("、"));
    }
    // With a note under it, the pie draws a little smaller and higher so that the note hides none of it.
    m_series->setPieSize(anyDrawn && !note.isEmpty() ? 0.62 : 0.7);
    m_series->setVerticalPosition(anyDrawn && !note.isEmpty() ? 0.44 : 0.5);
    auto* chartLayout = static_cast<QGridLayout*>(m_pieNote->parentWidget()->layout());
    chartLayout->setAlignment(m_pieNote, anyDrawn ? Qt::AlignBottom : Qt::AlignVCenter);
    m_pieNote->setText(note);
    m_pieNote->setVisible(!note.isEmpty());
}

void ProfitWindow::showSettlements() {
    const Result<QVector<AccountSettlementRecord>> read = ListAccountSettlements(*m_context.db);
    if (!read.ok()) {
        // No total of settlements that could not be read; the window is not on show yet.
        m_ui->清算合计->clear();
        SayFailure(m_context, parentWidget(), QStringLiteral("提示信息："),
                   QStringLiteral("读取帐簿清算记录"), read.failure());
        return;
    }
    const QVector<AccountSettlementRecord>& settlements = read.value();
    QTreeWidget* history = m_ui->清算列表框;
    for (const AccountSettlementRecord& s : settlements) {
        auto* row =
            new QTreeWidgetItem(history, {s.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")), s.operatorName,
                                          GroupedMoneyText(s.amount), QString::number(s.rentals)});
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_ui->清算合计->setText(QStringLiteral("共 %1 次，合计：%2 元")
                                .arg(settlements.size())
                                .arg(GroupedMoneyText(SettledTotal(settlements))));
}
