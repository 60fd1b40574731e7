#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include "data/Failure.h"
#include "rentals/RentalListRow.h"

class Database;
class Settings;

// The unpaid rentals of one member as the counter's list shows them: books still out first, then those
// returned and still owed; each group by the day they were lent, new books before old ones, then by
// record. A row still out carries the days and the rent it has run up by `today` under the billing
// period of its kind and day; a returned row carries the days and the rent stored at its return.
// Rentals whose book no longer exists are left out. Ids, days and money are parsed here, once.
//
// The titles come from the books' index, one page for every few rows at best: on a shop of millions of
// books a busy member's rows hit a page each, most of them not in the cache. So a list may be read with
// the titles of its first rows only (those a window shows at once) and the others read when shown.
namespace MemberRentals {

// Why the rows could not be read (the failure's code); the kind says how the statement failed.
enum class LoadCase {
    Rentals = 1,    // the member's rentals
    SameDayCounts,  // the counts of rentals of one day and kind, for the billing periods
    Titles,         // the titles of the rows' books
};

// Every title.
inline constexpr qsizetype kAllTitles = -1;

// The rows, none ticked, with the titles of the first `titled` rows (every row's with kAllTitles).
Result<QVector<RentalListRow>> Load(Database& db, const Settings& settings, const QString& memberNumber,
                                    const QDate& today, qsizetype titled = kAllTitles);

// Reads the titles of rows [from, from + count) that have none read yet (RentalListRow::titled), in the
// order of the books' index. The rows keep what was read when it fails part way.
Result<> ReadTitles(Database& db, QVector<RentalListRow>& rows, qsizetype from, qsizetype count);

}  // namespace MemberRentals
