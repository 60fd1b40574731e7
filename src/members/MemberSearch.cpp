#include "members/MemberSearch.h"

#include "data/Database.h"

namespace Members {

ResultSet SearchMembers(Database& db, SearchBy by, const QString& text, QString* error) {
    const QString sql = by == SearchBy::Initials ? QStringLiteral(
                                                       "SELECT id, hyid, hyxm, hylx, zfje, lxhm FROM hyk "
                                                       "WHERE xmpy LIKE '%' || ? || '%' ORDER BY hyid")
                                                 : QStringLiteral(
                                                       "SELECT id, hyid, hyxm, hylx, zfje, lxhm FROM hyk "
                                                       "WHERE hyxm LIKE '%' || ? || '%' ORDER BY hyid");
    ResultSet members = db.Query(sql, {text});
    if (!members.ok() && error) *error = db.lastError();
    return members;
}

}  // namespace Members
