#include "catalogue/BookSearch.h"

#include "data/Database.h"
#include "data/Words.h"

namespace Catalogue {

SearchResult SearchBooksInStock(Database& db, SearchBy by, const QString& text) {
    SearchResult result;
    if (SearchTextTooLong(text)) {
        result.status = SearchStatus::TooLong;
        return result;
    }
    const QString sql = by == SearchBy::Initials
                            ? QStringLiteral(
                                  "SELECT id, tsid, sm, lx, wz FROM tsk "
                                  "WHERE cjh = ? AND smpy LIKE '%' || ? || '%' ORDER BY tsid")
                            : QStringLiteral(
                                  "SELECT id, tsid, sm, lx, wz FROM tsk "
                                  "WHERE cjh = ? AND sm LIKE '%' || ? || '%' ORDER BY tsid");
    result.rows = db.Query(sql, {Words::text(Words::InStock), text});
    result.status = result.rows.ok() ? SearchStatus::Done : SearchStatus::Failed;
    if (!result.ok()) result.error = db.lastError();
    return result;
}

}  // namespace Catalogue
