#pragma once

#include <QDialog>
#include <memory>

class QChartView;
class QLabel;
class QPieSeries;
struct AppContext;
struct ProfitFigures;

namespace Ui {
class ProfitWindow;
}

// 利润统计窗口: where the shop's money stands, read from the database when the window is made. The first
// page shows the four figures and their total as a table and as a pie; the second, 历次清算, lists every
// settlement of the books, newest first, with the sum of all of them. Nothing is stored; 确  定 closes it.
class ProfitWindow : public QDialog {
    Q_OBJECT

public:
    explicit ProfitWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~ProfitWindow() override;

    QPieSeries* pieSeries() const { return m_series; }
    // What the chart area says of the parts the pie cannot show (a part below 0, or nothing to draw at
    // all); empty and hidden when the pie shows every part.
    QLabel* pieNote() const { return m_pieNote; }

private:
    void showFigures(const ProfitFigures& figures);
    void showPieNote(const double (&parts)[4]);
    void showSettlements();

    AppContext& m_context;
    const std::unique_ptr<Ui::ProfitWindow> m_ui;
    QChartView* m_chartView = nullptr;
    QPieSeries* m_series = nullptr;
    QLabel* m_legendTexts[4] = {};
    QLabel* m_pieNote = nullptr;
};
