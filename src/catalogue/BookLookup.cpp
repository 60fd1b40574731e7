/*
 * Queries tsk for the row with this tsid and passes the result, labelled "book <number>", to
 * LookupResult.
 */
#include "catalogue/BookLookup.h"

#include "data/Database.h"

namespace Catalogue {

RecordLookup FindBook(Database& db, const QString& number) {
    return LookupResult(db.Query(QStringLiteral("SELECT * FROM tsk WHERE tsid = ?"), {number}), db,
                        QStringLiteral("book ") + number);
}

}  // namespace Catalogue
