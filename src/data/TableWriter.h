#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "data/Failure.h"

// What the writers of exported tables share (CsvWriter for .csv, XlsxWriter for .xlsx): the rows, which
// come in chunks from a callback so that a list of a million rows is never held whole, the progress
// report that may cancel, and the ways a file is not written. Every writer writes its file whole or not
// at all: cancelled or failed, no file is left and an earlier file of that name is untouched.
class TableWriter {
public:
    // The values of one row, as the database gives them: a QDate, a QDateTime, a number, a text.
    using Row = QVariantList;
    // Fills `chunk` (cleared before the call) with the next rows; leaves it empty at the end. Fails when
    // the rows could not be read.
    using RowSource = std::function<Result<>(QVector<Row>& chunk)>;
    // Called after every chunk with the rows written so far and the total (-1 when unknown). Returns
    // false to cancel.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Why no file was written. A cancel is the operator's doing (kind Refused); a file that could not be
    // made or written has the kind of what the disk said (DiskFull, ReadOnly, NotFound for a folder that
    // is not there …) and the system's words for it as its value; rows that could not be read have the
    // kind of the source's failure and its reason.
    enum class Case { Cancelled = 1, NotOpened, NotWritten, RowsNotRead };

    enum class Format { Csv, Xlsx };
    // The format a file is written in, from its name: .xlsx (in any letter case) is a workbook, any
    // other name a CSV file.
    static Format FormatOf(const QString& path);
    // The suffix of a format's files, without the dot: "csv", "xlsx".
    static QString Suffix(Format format);

    // Writes `header` (when not empty) and then every row of `next` to `path` in the format of its name:
    // the rows written.
    static Result<qint64> Write(const QString& path, const QStringList& header, const RowSource& next,
                                qint64 total, const Progress& progress);

    // The failure of a source that could not give its rows: its kind and reason, as RowsNotRead.
    static Failure RowsNotRead(const Failure& why);
};
