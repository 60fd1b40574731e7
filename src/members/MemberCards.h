#pragma once

#include <QStringList>
#include <QVector>

#include "data/Failure.h"
#include "data/labels/LabelItem.h"

class Database;

// Why members' cards cannot be listed (the failure's code).
enum class MemberCardsCase {
    BadRange = 1,  // refused: a bound of the range is empty, or the range runs backwards
    TooMany,       // refused: the range holds more members than one print takes (its value the count)
    Statement,     // a statement failed; the kind says how
};

// The cards of the members named (member numbers as stored), in the order given: number, name and
// level. A number that names no member is left out.
Result<QVector<LabelItem>> MemberCardItems(Database& db, const QStringList& members);

// The cards of the members whose numbers lie from `first` to `last`, in number order; digits compare as
// numbers (7 and 0007 are the same), anything else as text. At most kMostCards.
inline constexpr int kMostCards = 10000;
Result<QVector<LabelItem>> MemberCardItemsInRange(Database& db, const QString& first, const QString& last);
