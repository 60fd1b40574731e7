#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/TableWriter.h"

// Writes a table to a CSV file that LibreOffice, WPS and Excel open with the Chinese intact: UTF-8 with
// a byte order mark, every field in double quotes (a quote inside doubled), CRLF after every row, dates
// as yyyy-mm-dd, times as yyyy-mm-dd hh:mm:ss and numbers in their plain form, so that a spreadsheet
// reads them as dates and numbers.
// A text that a spreadsheet would take for a formula (starting with = + - @, a tab or a carriage return)
// gets a leading apostrophe; a number stays a number, also a negative one.
//
// The rows come in chunks (TableWriter). The file is written whole or not at all: it is written beside
// its place and moved there only after the last row (QSaveFile).
class CsvWriter {
public:
    using Row = TableWriter::Row;
    using RowSource = TableWriter::RowSource;
    using Progress = TableWriter::Progress;
    using Case = TableWriter::Case;

    // Writes `header` (when not empty) and then every row of `next` to `path`: the rows written.
    static Result<qint64> Write(const QString& path, const QStringList& header, const RowSource& next,
                                qint64 total, const Progress& progress);

    // One field as it stands in the file, quotes included. A QDate gives yyyy-mm-dd, a QDateTime
    // yyyy-mm-dd hh:mm:ss (an invalid one empty), a number its plain text, anything else its text.
    static QString Field(const QVariant& value);
    // One row with its CRLF.
    static QString Line(const Row& row);
};
