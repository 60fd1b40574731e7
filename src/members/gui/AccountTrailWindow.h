#pragma once

#include <QDialog>
#include <QString>
#include <QVector>
#include <memory>

#include "data/CsvWriter.h"

struct AppContext;
class QTreeWidget;

namespace Ui {
class AccountTrailWindow;
}

// 帐户明细: every change of one member's account, newest first (time, kind, amount, balance after,
// operator), modal over the member window. 导 出… (Ctrl+E) writes them all to a CSV file.
class AccountTrailWindow : public QDialog {
    Q_OBJECT

public:
    AccountTrailWindow(AppContext& context, const QString& memberNumber, QWidget* parent = nullptr);
    ~AccountTrailWindow() override;

    QTreeWidget* list() const;

private:
    void exportRows();

    AppContext& m_context;
    std::unique_ptr<Ui::AccountTrailWindow> m_ui;
    const QString m_memberNumber;
    // The rows as stored (time, kind, amount, balance after, operator), for the export.
    QVector<CsvWriter::Row> m_rows;
};
