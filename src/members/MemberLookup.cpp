#include "members/MemberLookup.h"

#include "data/Database.h"

namespace Members {

RecordLookup FindMember(Database& db, const QString& number) {
    return RecordLookup::FromQuery(db.Query(QStringLiteral("SELECT * FROM hyk WHERE hyid = ?"), {number}),
                                   db);
}

}  // namespace Members
