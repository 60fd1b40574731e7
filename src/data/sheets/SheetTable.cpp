/*
 * Accessors over the rows a reader fills: the width, bounded reads of a cell or a row's texts, the
 * display name of a format, and the removal of empty rows at the end that ParseCsv runs before
 * returning a table.
 */
#include "data/sheets/SheetTable.h"

#include <QStringList>
#include <algorithm>

qsizetype SheetTable::columnCount() const {
    qsizetype width = 0;
    // Rows are of different lengths, so every row is scanned on each call.
    for (const SheetRow& row : rows) width = std::max(width, row.size());
    return width;
}

SheetCell SheetTable::cell(qsizetype row, qsizetype column) const {
    if (row < 0 || row >= rows.size()) return {};
    const SheetRow& cells = rows.at(row);
    // Any index out of range, negative included, gives an empty cell.
    return column >= 0 && column < cells.size() ? cells.at(column) : SheetCell{};
}

QStringList SheetTable::rowTexts(qsizetype row, qsizetype width) const {
    QStringList texts;
    if (row >= 0 && row < rows.size())
        for (const SheetCell& cell : rows.at(row)) texts << cell.text;
    while (texts.size() < width) texts << QString();
    return texts;
}

QString SheetFormatName(SheetFormat format) {
    switch (format) {
        case SheetFormat::Csv:
            return QStringLiteral("CSV");
        case SheetFormat::Xlsx:
            return QStringLiteral("Excel (.xlsx)");
        case SheetFormat::Xls:
            return QStringLiteral("Excel 97-2003 (.xls)");
    }
    return QString();
}

void DropTrailingEmptyRows(QList<SheetRow>& rows) {
    // A row with no cells counts as empty too, since all_of is true on an empty range; that is how
    // the cleared rows of blank lines are dropped.
    while (!rows.isEmpty() && std::all_of(rows.back().cbegin(), rows.back().cend(),
                                          [](const SheetCell& c) { return c.isEmpty(); }))
        rows.removeLast();
}
