#pragma once

#include <QStringList>
#include <QVector>

#include "data/Failure.h"
#include "data/labels/LabelItem.h"

class Database;

// Why the labels of books cannot be listed (the failure's code).
enum class BookLabelsCase {
    BadRange = 1,  // refused: a bound of the range is empty, or the range runs backwards
    TooMany,       // refused: the range holds more copies than one print takes (its value the count)
    Statement,     // a statement failed; the kind says how
};

// The most labels one print takes from a range of numbers.
inline constexpr int kMostLabels = 10000;

// The labels of the copies named (copy numbers as stored, 0098-1), in the order given; a number that
// names no copy is left out.
Result<QVector<LabelItem>> BookLabelItems(Database& db, const QStringList& copies);

// The labels of every copy whose book number lies from `first` to `last` (book numbers as typed in the
// book window, 0098; a copy number 0098-2 names that copy's book), in the order of their book numbers
// and then of their copy numbers (0098-2 before 0098-10). Digits compare as numbers (98 and 0098 are the
// same book number), anything else as text.
Result<QVector<LabelItem>> BookLabelItemsInRange(Database& db, const QString& first, const QString& last);
