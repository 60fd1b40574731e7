#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "data/CsvWriter.h"
#include "gui/FailureMessages.h"

struct AppContext;
class QDate;
class QProgressDialog;
class QWidget;

// What every window's "导出…" shares: asks for the file through the file-dialog seam (proposing
// <list name>-yyyy-MM-dd.csv with the program clock's date, or .xlsx when an Excel workbook was chosen
// last time: the choice is kept in the settings file), writes it as a CSV file or a workbook by the
// suffix of the name chosen (TableWriter) while a progress dialog with a cancel button is up, and says
// what became of it through the message-box seam. The progress dialog is window-modal and shows itself
// only when the export takes a while; it is never exec'd. The file is written whole or not at all.
class CsvExportRunner : public QObject {
    Q_OBJECT

public:
    // Writes the file at `path` in the format of its name, reporting to `progress` after every chunk: the
    // rows written, or why not (TableWriter::Case).
    using Writer = std::function<Result<qint64>(const QString& path, const TableWriter::Progress& progress)>;

    CsvExportRunner(AppContext& context, QWidget* parent);

    // Asks for the file (proposing `listName`-date.csv or .xlsx) and writes it with `write`, under a
    // progress dialog saying "正在导出`what`……". Says the outcome in a message (a failure through
    // SayFailure, its reason in the log), except when the operator cancelled (the file dialog or the
    // progress dialog: TableWriter::Case::Cancelled). The rows written.
    Result<qint64> run(const QString& listName, const QString& what, const Writer& write);
    // The same for rows already at hand: `header` and then `rows`, in chunks. With no row, says that
    // there is nothing to export and asks for no file (Cancelled).
    Result<qint64> runRows(const QString& listName, const QString& what, const QStringList& header,
                           const QVector<TableWriter::Row>& rows);
    // The texts of a failed export: the system's words for the file (or why the rows could not be read)
    // after "导出失败，文件没有写入：", and a full disk and a read-only folder in words of their own.
    static QVector<FailureText> FailureTexts();

    // The progress dialog of the running export (null before and after).
    QProgressDialog* progressDialog() const { return m_progress; }
    // The name proposed in the file dialog: 图书列表-2026-03-10.csv (or .xlsx).
    static QString ProposedName(const QString& listName, const QDate& today,
                                TableWriter::Format format = TableWriter::Format::Csv);

    // The rows a chunk of rows at hand holds.
    static constexpr int kRowsPerChunk = 1000;

Q_SIGNALS:
    // After every chunk of rows written; `total` is -1 when not known.
    void progressed(qint64 done, qint64 total);

private:
    AppContext& m_context;
    QWidget* m_parent;
    QProgressDialog* m_progress = nullptr;
};
