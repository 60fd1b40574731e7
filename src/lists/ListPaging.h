#pragma once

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

}  // namespace ListPaging
