/*
 * Looks up one member's full hyk row by number and wraps the query's outcome as a RecordLookup.
 */
#include "members/MemberLookup.h"

#include "data/Database.h"

namespace Members {

RecordLookup FindMember(Database& db, const QString& number) {
    return LookupResult(db.Query(QStringLiteral("SELECT * FROM hyk WHERE hyid = ?"), {number}), db,
                        QStringLiteral("member ") + number);
}

}  // namespace Members
