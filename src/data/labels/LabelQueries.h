#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <utility>

class Database;
class ResultSet;

// What the label queries of books and members share: the order of record numbers and the reading of
// many records by their numbers.

// Compares two record numbers as the shop reads them: runs of digits as numbers (98 and 0098 are equal,
// 0098 comes before 100, A9 before A10), everything else character by character without regard to letter
// case. Negative, zero or positive, as a total order (numbers that compare equal are the same number).
int CompareRecordNumbers(QStringView a, QStringView b);

// The same, with numbers equal as numbers but written differently (98, 0098) told apart by their text,
// for sorting.
bool RecordNumberBefore(const QString& a, const QString& b);

// The book number of a copy number: the part before the last '-' (0098 of 0098-2); a number without one
// is its own book number.
QString BookNumberOfCopy(const QString& copy);

// The statement's condition that narrows a scan of `column` (a number column, COLLATE NOCASE, indexed) to
// the numbers that can lie from `first` to `last` as CompareRecordNumbers orders them, with its values:
// numbers that share their first letters (TS001 to TS300) hold only numbers starting so, which the index
// finds; others ("0098" to "0100") give no condition ("1" and nothing bound).
std::pair<QString, QVariantList> RecordNumberRangeCondition(const QString& column, const QString& first,
                                                            const QString& last);

// Runs `sql`, which holds "%1" where the placeholders of an IN (...) list go, for all `numbers` in parts
// small enough for the database, calling `row` with every row read. False when a statement failed.
bool ReadRowsOfNumbers(Database& db, const QString& sql, const QStringList& numbers,
                       const std::function<void(const ResultSet& rows)>& row);
