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
namespace MemberRentals {

// Why the rows could not be read (the failure's code); the kind says how the statement failed.
enum class LoadCase {
    Rentals = 1,    // the member's rentals
    SameDayCounts,  // the counts of rentals of one day and kind, for the billing periods
};

// The rows, none ticked.
Result<QVector<RentalListRow>> Load(Database& db, const Settings& settings, const QString& memberNumber,
                                    const QDate& today);

}  // namespace MemberRentals
