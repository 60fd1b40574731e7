#pragma once

#include <QChar>
#include <QList>
#include <QString>

// A sheet the shop brings in (its books, its members), read from a CSV/TXT file or an Excel workbook
// into rows of text cells. Each cell holds its text as the shop sees it in the spreadsheet: a number in
// its plain digits (16645948959, 12.5), a date as yyyy-MM-dd (with the time when it is not midnight),
// a boolean as TRUE or FALSE. Its kind says what the cell was, so that a column of numbers or dates can
// be told from a column of text.

enum class CellKind { Empty, Text, Number, Date, Boolean };

struct SheetCell {
    QString text;
    CellKind kind = CellKind::Empty;

    static SheetCell Of(CellKind kind, QString text) { return SheetCell{std::move(text), kind}; }
    bool isEmpty() const { return kind == CellKind::Empty; }
    bool operator==(const SheetCell& other) const = default;
};

using SheetRow = QList<SheetCell>;

enum class SheetFormat { Csv, Xlsx, Xls };

struct SheetTable {
    SheetFormat format = SheetFormat::Csv;
    // The rows from the top of the sheet; a row holds its cells up to its last one present, so rows can
    // be of different lengths (cell() reads beyond the end as empty). Rows after the last row that holds
    // a cell are left out.
    QList<SheetRow> rows;
    // CSV/TXT: the encoding the text was read in (detected or forced): "UTF-8", "UTF-16LE", "UTF-16BE",
    // "GB18030", or the name that was forced. Empty for a workbook.
    QString encoding;
    // CSV/TXT: the separator of the fields (detected or forced). Null for a workbook.
    QChar separator;
    // A workbook: the name of the sheet read.
    QString sheetName;
    // True when the file has rows beyond the row limit asked for (a preview).
    bool cut = false;

    // The number of columns of the widest row.
    qsizetype columnCount() const;
    // The cell at (row, column), counted from 0; empty outside the rows read.
    SheetCell cell(qsizetype row, qsizetype column) const;
    // The texts of one row, padded with empty texts to `width` when it is shorter.
    QStringList rowTexts(qsizetype row, qsizetype width = 0) const;
};

// The format's name for messages and the log: "CSV", "Excel (.xlsx)", "Excel 97-2003 (.xls)".
QString SheetFormatName(SheetFormat format);

// Drops the rows at the end that hold no cell with a value.
void DropTrailingEmptyRows(QList<SheetRow>& rows);
