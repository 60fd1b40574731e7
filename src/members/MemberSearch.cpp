#include "members/MemberSearch.h"

#include "data/Database.h"

namespace Members {

SearchResult SearchMembers(Database& db, SearchBy by, const QString& text) {
    SearchResult result;
    if (SearchTextTooLong(text)) {
        result.status = SearchStatus::TooLong;
        return result;
    }
    const QString sql = by == SearchBy::Initials ? QStringLiteral(
                                                       "SELECT id, hyid, hyxm, hylx, zfje, lxhm FROM hyk "
                                                       "WHERE xmpy LIKE '%' || ? || '%' ORDER BY hyid")
                                                 : QStringLiteral(
                                                       "SELECT id, hyid, hyxm, hylx, zfje, lxhm FROM hyk "
                                                       "WHERE hyxm LIKE '%' || ? || '%' ORDER BY hyid");
    result.rows = db.Query(sql, {text});
    result.status = result.rows.ok() ? SearchStatus::Done : SearchStatus::Failed;
    if (!result.ok()) result.error = db.lastError();
    return result;
}

}  // namespace Members
