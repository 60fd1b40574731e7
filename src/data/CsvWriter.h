#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "data/Failure.h"

// Writes a table to a CSV file that LibreOffice, WPS and Excel open with the Chinese intact: UTF-8 with
// a byte order mark, every field in double quotes (a quote inside doubled), CRLF after every row, dates
// as yyyy-mm-dd, times as yyyy-mm-dd hh:mm:ss and numbers in their plain form, so that a spreadsheet
// reads them as dates and numbers.
// A text that a spreadsheet would take for a formula (starting with = + - @, a tab or a carriage return)
// gets a leading apostrophe; a number stays a number, also a negative one.
//
// The rows come in chunks from a callback, so that a list of a million rows is never held whole. The
// file is written whole or not at all: it is written beside its place and moved there only after the
// last row (QSaveFile). Cancelled or failed, no file is left and an earlier file of that name is untouched.
class CsvWriter {
public:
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

    // Writes `header` (when not empty) and then every row of `next` to `path`: the rows written.
    static Result<qint64> Write(const QString& path, const QStringList& header, const RowSource& next,
                                qint64 total, const Progress& progress);

    // One field as it stands in the file, quotes included. A QDate gives yyyy-mm-dd, a QDateTime
    // yyyy-mm-dd hh:mm:ss (an invalid one empty), a number its plain text, anything else its text.
    static QString Field(const QVariant& value);
    // One row with its CRLF.
    static QString Line(const Row& row);
};
