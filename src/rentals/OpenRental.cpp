#include "rentals/OpenRental.h"

#include "data/Database.h"

namespace RentalCounter {

RecordLookup FindOpenRental(Database& db, const QString& bookNumber) {
    // A copy is out at most once; should the table say otherwise, the latest rental is the one in hand.
    return LookupResult(
        db.Query(QStringLiteral("SELECT id, hyid, tsid FROM zjk WHERE tsid = ? AND hf = '未还' "
                                "ORDER BY id DESC LIMIT 1"),
                 {bookNumber}),
        db, QStringLiteral("the open rental of copy ") + bookNumber);
}

}  // namespace RentalCounter
