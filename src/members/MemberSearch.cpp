#include "members/MemberSearch.h"

#include "data/Database.h"

namespace Members {

SearchResult SearchMembers(Database& db, SearchBy by, const QString& text) {
    if (SearchTextTooLong(text)) return SearchTextRefused(text);
    const QString sql = by == SearchBy::Initials ? QStringLiteral(
                                                       "SELECT id, hyid, hyxm, hylx, zfje, lxhm FROM hyk "
                                                       "WHERE xmpy LIKE '%' || ? || '%' ORDER BY hyid")
                                                 : QStringLiteral(
                                                       "SELECT id, hyid, hyxm, hylx, zfje, lxhm FROM hyk "
                                                       "WHERE hyxm LIKE '%' || ? || '%' ORDER BY hyid");
    ResultSet rows = db.Query(sql, {text});
    if (!rows.ok()) return db.failure(SearchCase::QueryFailed, QStringLiteral("searching members"));
    return rows;
}

}  // namespace Members
