#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "accounts/DayTakings.h"

struct AppContext;

namespace Ui {
class DayTakingsWindow;
}

// 当日结算: the takings of one day (the program clock's today when it opens), read again whenever the day
// is changed: every figure of the till journal and the account trail with its count and amount, one column
// per operator with activity and one for the total, and what the till should hold. 导出… writes the
// figures to a CSV file through the export runner every window shares, 打印… prints them on the paper of the
// counter's slips (a roll or an A4 sheet); nothing is stored.
class DayTakingsWindow : public QDialog {
    Q_OBJECT

public:
    explicit DayTakingsWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~DayTakingsWindow() override;

    // The figures shown: those of the chosen day, or none (zeros) when they could not be read.
    const DayTakings& takings() const { return m_takings; }
    // Why the figures of the chosen day could not be read; empty when they were.
    const std::optional<Failure>& readFailure() const { return m_readFailure; }
    // The name the export gives the figures of a day: its file is proposed as <name>-<today>.csv, as every
    // export's.
    static QString ListName(const QDate& day);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showDay(const QDate& day);
    void keepRoomForTheNote();
    void exportTakings();
    void printTakings();

    AppContext& m_context;
    const std::unique_ptr<Ui::DayTakingsWindow> m_ui;
    DayTakings m_takings;
    std::optional<Failure> m_readFailure;
};
