#pragma once

#include <QString>
#include <QStringList>

#include "data/TableWriter.h"

// Writes a table to an Excel workbook (.xlsx) that Excel, WPS and LibreOffice open as it is, without an
// import dialog (libxlsxwriter). Every cell keeps its type:
// - a whole number is a number; any other number is money, a number shown with two decimals (0.00);
// - a date is a date shown yyyy-mm-dd, a time a date and time shown yyyy-mm-dd hh:mm:ss (a day before
//   1900-03-01, which Excel cannot count, is written as its text);
// - a text is a text, whatever it looks like: a book number such as 0012-1 or a phone number is never
//   taken for a number, and a text starting with = is no formula;
// - an empty value (null, an empty text, no date or the empty date of the old files) leaves its cell
//   empty.
// The header row is bold and frozen (it stays in sight while the rows scroll); each column is as wide as
// its widest text, a Chinese character counting as two digits, within limits. The sheet is named after
// the file; a table longer than a sheet (Excel's 1,048,576 rows) goes on in sheets "name (2)", "name (3)"
// …, each with the header again.
//
// The file is written whole or not at all: the workbook is made as a temporary file beside its place
// (with the library's own temporary files in that folder, which are removed as soon as they are made)
// and renamed into place only when it is complete. Since the library writes its temporary files without
// checking, the error number is looked at after every chunk of rows, the room that packing the workbook
// takes is looked for before it is packed, and the package is read back before it is renamed: every part
// must end where it should.
class XlsxWriter {
public:
    using Row = TableWriter::Row;
    using RowSource = TableWriter::RowSource;
    using Progress = TableWriter::Progress;
    using Case = TableWriter::Case;

    // The rows of one sheet, the header included.
    static constexpr qint64 kSheetRows = 1'048'576;

    // Writes `header` (when not empty) and then every row of `next` to `path`: the rows written, or why
    // not (TableWriter::Case, with the kinds CsvWriter gives). `sheetRows` is for the tests.
    static Result<qint64> Write(const QString& path, const QStringList& header, const RowSource& next,
                                qint64 total, const Progress& progress, qint64 sheetRows = kSheetRows);

    // Reads a written package back: the name of the first part that is not whole (an XML part whose root
    // element does not end at its end, or data that does not unpack to its checksum), "the package"
    // when the zip itself cannot be read, or empty when every part is whole.
    static QString IncompletePart(const QString& path);

    // The name of the `sheet`-th sheet (from 1) of a workbook written to `path`: the file's name without
    // its suffix, with the characters a sheet name may not hold ([ ] : * ? / \) made "_", cut to Excel's
    // 31 characters; " (2)" … added from the second sheet on.
    static QString SheetName(const QString& path, int sheet = 1);
};
