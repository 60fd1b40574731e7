#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QVector>
#include <memory>

#include "data/CsvWriter.h"
#include "rentals/Overdue.h"

struct AppContext;
class QTreeWidget;
class QTreeWidgetItem;
class ResultSet;

class QLabel;
class QPushButton;
class QStatusBar;

namespace Ui {
class ReminderWindow;
}  // namespace Ui

// The overdue reminder (提醒器！), always modal: the books out longer than the reminder period
// (系统/提醒天数) with the members who have them. It plays the alert sound when it opens. However many rows
// there are, it opens at once with their number and the first rows; the rest follow a part at a time from
// the event loop while it is open. A double-click on a row (or Enter on the chosen row) asks for that
// member's rentals, to settle; the window stays open behind. 导 出… (Ctrl+E) writes every row to a CSV file
// (reading the rows not yet in the list first). 确 定 closes it.
class ReminderWindow : public QDialog {
    Q_OBJECT

public:
    // The rentals overdue at `cutoff` (Rentals::OverdueCutoff): the first rows and their number are read
    // here, the rest once the event loop runs.
    ReminderWindow(AppContext& context, const QDate& cutoff, QWidget* parent = nullptr);
    ~ReminderWindow() override;

    QTreeWidget* list() const;
    // The number of overdue rentals found when the window opened; -1 when it could not be counted.
    qint64 overdueCount() const { return m_count; }
    // True once every overdue rental is in the list (or reading them failed, which the window has said).
    bool allRowsRead() const { return m_done; }
    // Reads every row not yet in the list now; false when the database failed meanwhile.
    bool readAllRows();

    // The rows read before the window shows, and those read each time the event loop comes round.
    static constexpr int kFirstRows = 100;
    static constexpr int kRowsPerPart = 1000;

Q_SIGNALS:
    // A row was double-clicked: the member's rentals should open, to settle.
    void memberRentalsRequested(const QString& memberNumber);

protected:
    // Enter on the chosen row asks for its member, as a double-click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpList();
    // Reads the next part of at most `limit` rows into the list; false when the database failed.
    bool readPart(int limit);
    void readNextPart();
    void showCount();
    void askForMember(const QTreeWidgetItem* row);
    void exportRows();

    AppContext& m_context;
    const std::unique_ptr<Ui::ReminderWindow> m_ui;
    QTreeWidget* m_overdueList = nullptr;  // 超级列表框1
    QLabel* m_datePart = nullptr;          // 状态条1部分0
    QLabel* m_countPart = nullptr;         // 状态条1部分1
    QStatusBar* m_statusBar = nullptr;     // 状态条1
    QLabel* m_titleLabel = nullptr;        // 标签1
    QPushButton* m_closeButton = nullptr;  // 按钮1
    const QDate m_cutoff;
    // The period as the settings file holds it, number or not.
    QString m_days;
    qint64 m_count = -1;
    Rentals::OverduePlace m_last;  // where the rows read so far end
    bool m_done = false;
    bool m_failed = false;
    QTimer m_nextPart;
    // The rows of the list as stored (the fields of Rentals::OverdueRentals), for the export.
    QVector<CsvWriter::Row> m_rows;
};
