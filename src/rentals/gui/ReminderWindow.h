#pragma once

#include <QDialog>
#include <QString>
#include <QVector>
#include <memory>

#include "lists/CsvWriter.h"

struct AppContext;
class QTreeWidget;
class QTreeWidgetItem;
class ResultSet;

namespace Ui {
class ReminderWindow;
}

// The overdue reminder (提醒器！), always modal: the books out longer than the reminder period
// (系统/提醒天数) with the members who have them, as the opener found them. It plays the alert sound when it
// opens. A double-click on a row (or Enter on the chosen row) asks for that member's rentals, to settle; the
// window stays open behind. 导 出… (Ctrl+E) writes every row of the list to a CSV file. 确 定 closes it.
class ReminderWindow : public QDialog {
    Q_OBJECT

public:
    // `overdue` holds the fields id, hyid, hyxm, sm, jsrq, bsyj of each overdue rental
    // (Rentals::OverdueRentals); it is read whole here.
    ReminderWindow(AppContext& context, ResultSet& overdue, QWidget* parent = nullptr);
    ~ReminderWindow() override;

    QTreeWidget* list() const;

Q_SIGNALS:
    // A row was double-clicked: the member's rentals should open, to settle.
    void memberRentalsRequested(const QString& memberNumber);

protected:
    // Enter on the chosen row asks for its member, as a double-click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpList();
    void askForMember(const QTreeWidgetItem* row);
    void exportRows();

    AppContext& m_context;
    const std::unique_ptr<Ui::ReminderWindow> m_ui;
    // The rows of the list as stored (the fields of `overdue`), for the export.
    QVector<CsvWriter::Row> m_rows;
};
