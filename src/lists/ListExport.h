#pragma once

#include <QVector>

#include "data/TableWriter.h"
#include "lists/ListColumns.h"
#include "lists/ListSource.h"

class Database;

// Writes every row of a list (a mode, a filter or a search: not only the page on screen) to a file, a
// CSV file or an Excel workbook by the file's suffix (TableWriter), with the columns the list shows: the
// titles of its shown columns as the first row, then each row's fields in the order of those columns.
// Values go out as stored, so dates stay dates, numbers numbers and book numbers text (an empty date of
// the old files, 100-1-1, as an empty field).
//
// The rows are read kRowsPerRead at a time. A list with keys (the rental lists) reads the keys of the
// next rows first and then the rows between the first and last of them, so that no read skips over the
// rows before it; another list reads with an offset. A failed read fails the export (TableWriter's
// RowsNotRead, with the kind the database gave): the file is then not written, as when it is cancelled.
class ListExport {
public:
    static constexpr int kRowsPerRead = 1000;

    // The number of rows of the list, or -1 when it has no count (a search).
    static qint64 Count(Database& db, const ListSource& source);

    // The rows written, or why the file was not written (TableWriter::Case).
    static Result<qint64> Write(Database& db, const ListSource& source, const QVector<ListColumn>& columns,
                                const QString& path, const TableWriter::Progress& progress,
                                int rowsPerRead = kRowsPerRead);

    // The columns written: those shown (width above 0), in order; all fields when the list has no column.
    static QVector<ListColumn> ShownColumns(const QVector<ListColumn>& columns);
};
