#pragma once

#include <QObject>

#include "data/TableWriter.h"
#include "lists/ListKind.h"
#include "lists/ListSource.h"

struct AppContext;
class CsvExportRunner;
class QDate;
class QProgressDialog;
class QWidget;

// The export of the main list ("导出…"): every row of the list as it stands (its mode, filter or
// search) written with ListExport through a CsvExportRunner, which asks for the file (a CSV file or an
// Excel workbook), shows the progress dialog that can cancel and says the outcome.
class ListExporter : public QObject {
    Q_OBJECT

public:
    ListExporter(AppContext& context, QWidget* parent);

    // Exports the list of `kind` read from `source`; says what became of it in a message, except when
    // the operator cancelled (the file dialog or the progress dialog). The rows written; with no list
    // open, TableWriter::Case::Cancelled after saying so.
    Result<qint64> run(ListKind kind, const ListSource& source);

    // The progress dialog of the running export (null before and after).
    QProgressDialog* progressDialog() const;
    // The name proposed in the file dialog: 图书列表-2026-03-10.csv.
    static QString ProposedName(ListKind kind, const QDate& today);

Q_SIGNALS:
    // After every chunk of rows written; `total` is -1 when not known (a search).
    void progressed(qint64 done, qint64 total);

private:
    AppContext& m_context;
    QWidget* m_parent;
    CsvExportRunner* m_runner;
};
