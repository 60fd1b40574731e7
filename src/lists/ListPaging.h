#pragma once

#include <QString>
#include <QtGlobal>

#include "lists/BoundStatement.h"

class Database;

// The arithmetic of the main list's pages. The list shows one page of R rows at a time, R being its
// height (column header included) divided by the 18 pixels of a row; its own scroll bar runs from 1
// to the number of rows, its position being the first row shown.
namespace ListPaging {

constexpr int kRowHeight = 18;

// R for a list of this height; at least 0.
int RowsPerPage(int listHeight);

// Whether `count` rows need the scroll bar: more rows than a page holds.
bool NeedsScrollBar(qint64 count, int rowsPerPage);

// Field 1 of a counting statement; 0 when there is none or the statement fails.
qint64 CountRows(Database& db, const BoundStatement& count);

// A mark that is different whenever rows of the database may have changed since it was taken: by
// this program, by another one sharing the file, or by the file being replaced (a restore). A number
// of rows counted under one mark still holds while the mark is the same.
QString ChangeMark(Database& db);

}  // namespace ListPaging
