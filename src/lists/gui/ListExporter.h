#pragma once

#include <QObject>

#include "lists/CsvWriter.h"
#include "lists/ListKind.h"
#include "lists/ListSource.h"

struct AppContext;
class QProgressDialog;
class QWidget;

// The export of the main list ("导出…"): asks for the file through the file-dialog seam, writes every
// row of the list as it stands (its mode, filter or search) with ListExport, and shows a progress
// dialog with a cancel button while it does. The progress dialog is window-modal and shows itself only
// when the export takes a while; it is never exec'd. The file is written whole or not at all.
class ListExporter : public QObject {
    Q_OBJECT

public:
    ListExporter(AppContext& context, QWidget* parent);

    // Exports the list of `kind` read from `source`; says what became of it in a message, except when
    // the operator cancelled (the file dialog or the progress dialog).
    CsvWriter::Outcome run(ListKind kind, const ListSource& source);

    // The progress dialog of the running export (null before and after).
    QProgressDialog* progressDialog() const { return m_progress; }
    // The name proposed in the file dialog: 图书列表-2026-03-10.csv.
    static QString ProposedName(ListKind kind, const QDate& today);

Q_SIGNALS:
    // After every chunk of rows written; `total` is -1 when not known (a search).
    void progressed(qint64 done, qint64 total);

private:
    AppContext& m_ctx;
    QWidget* m_parent;
    QProgressDialog* m_progress = nullptr;
};
