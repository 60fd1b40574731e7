#pragma once

#include <QDate>
#include <QString>

#include "data/Database.h"
#include "data/Failure.h"

class Settings;

// The overdue reminder's rules: which rentals have been out too long.
namespace Rentals {

// The first day on which a book lent then is not yet overdue: `today` less the days of 系统/提醒天数,
// cut toward zero (15 while the key is missing; a text that is not a number counts as 0, so that every
// book lent before today is overdue). A book lent 15 days ago is not overdue with 15, one lent 16 days
// ago is.
QDate OverdueCutoff(const Settings& settings, const QDate& today);

// The rentals still out (未还) that were lent before `cutoff`, longest out first, with their member and
// book: the fields id, hyid, hyxm, sm, jsrq, bsyj in that order, as the reminder's list shows them.
// Rentals returned but still owed are never among them. A query that could not run is a failure, never
// to be taken for "nothing overdue".
Result<ResultSet> OverdueRentals(Database& db, const QDate& cutoff);

// Why the overdue rentals could not be read (the failure's code); the kind says how the statement failed.
enum class OverdueCase {
    Rows = 1,  // the rentals themselves
    Count,     // their number
};

// Where a reading of the overdue rentals stopped: the rental date and id of the last row read.
struct OverduePlace {
    QDate lent;
    qint64 id = 0;
};

// At most `limit` of those rentals, the next ones in the same order after `after` (from the first when it
// is null): a long list read a part at a time, each part found through the index as fast as the first.
Result<ResultSet> OverdueRentals(Database& db, const QDate& cutoff, const OverduePlace* after, int limit);
// Where the rows of a part read by OverdueRentals end, to read the next part after it.
OverduePlace LastPlace(const ResultSet& part);
// How many rentals OverdueRentals lists.
Result<qint64> CountOverdueRentals(Database& db, const QDate& cutoff);

}  // namespace Rentals
