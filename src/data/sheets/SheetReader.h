#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include "data/Failure.h"
#include "data/sheets/SheetTable.h"

// Reads the shop's spreadsheets: CSV/TXT (comma, tab or semicolon; UTF-8, UTF-16 or GB18030), Excel
// workbooks (.xlsx) and Excel 97-2003 workbooks (.xls). What a file is comes from its first bytes, not
// from its name: a zip package is a workbook, an OLE compound file an .xls (or a workbook Excel saved
// with a password), anything else is read as text. Nothing is ever written.

struct SheetOptions {
    // CSV/TXT: the encoding to read the text in (a name ICU knows: "GB18030", "GBK", "UTF-8",
    // "UTF-16LE", "Big5" ...); empty to detect it (a byte order mark, else UTF-8 when every byte fits,
    // else GB18030).
    QString encoding;
    // CSV/TXT: the separator of the fields; null to detect it among comma, tab and semicolon.
    QChar separator;
    // A workbook: the name of the sheet to read (SheetNames lists them); empty for the first.
    QString sheet;
    // The rows to read at most (a preview); 0 for all of them. SheetTable::cut tells whether there are
    // more.
    qsizetype rowLimit = 0;
};

// The ways reading a sheet fails (Failure::code).
enum class SheetCase {
    NotASpreadsheet = 1,  // Refused: neither text nor a workbook (a picture, a program, a Word file)
    Encrypted,            // Refused: the workbook is protected by a password
    Unreadable,           // NotFound (no such file) or Refused (cannot be opened) or Damaged (reading failed)
    Empty,                // Refused: the file or sheet holds no cell
    Damaged,              // Damaged: a workbook whose parts are broken, or a quote that never closes
    NoSuchSheet,          // NotFound: the sheet asked for is not in the workbook
    TooLarge,             // Refused: beyond what the program reads (a file or part too big, too many cells)
    UnknownEncoding,      // Refused: the encoding asked for is not known
};

// The whole sheet, or the first `rowLimit` rows of it.
Result<SheetTable> ReadSheet(const QString& path, const SheetOptions& options = {});

// The names of the sheets of a workbook, in their order; an empty list for a CSV/TXT file.
Result<QStringList> SheetNames(const QString& path);
