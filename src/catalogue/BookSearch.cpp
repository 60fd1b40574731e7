#include "catalogue/BookSearch.h"

#include "data/Database.h"
#include "data/Words.h"

namespace Catalogue {

SearchResult SearchBooksInStock(Database& db, SearchBy by, const QString& text) {
    if (SearchTextTooLong(text)) return SearchTextRefused(text);
    const QString sql = by == SearchBy::Initials
                            ? QStringLiteral(
                                  "SELECT id, tsid, sm, lx, wz FROM tsk "
                                  "WHERE cjh = ? AND smpy LIKE '%' || ? || '%' ORDER BY tsid")
                            : QStringLiteral(
                                  "SELECT id, tsid, sm, lx, wz FROM tsk "
                                  "WHERE cjh = ? AND sm LIKE '%' || ? || '%' ORDER BY tsid");
    ResultSet rows = db.Query(sql, {Words::text(Words::InStock), text});
    if (!rows.ok()) return db.failure(SearchCase::QueryFailed, QStringLiteral("searching books in stock"));
    return rows;
}

}  // namespace Catalogue
