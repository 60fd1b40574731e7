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

private:
    void showFigures(const ProfitFigures& figures);
    void showSettlements();

    AppContext& m_ctx;
    const std::unique_ptr<Ui::ProfitWindow> m_ui;
    QChartView* m_chartView = nullptr;
    QPieSeries* m_series = nullptr;
    QLabel* m_legendTexts[4] = {};
};
