#include "catalogue/BookSearch.h"

#include "data/Database.h"
#include "data/Words.h"

namespace Catalogue {

ResultSet SearchBooksInStock(Database& db, SearchBy by, const QString& text, QString* error) {
    const QString sql = by == SearchBy::Initials
                            ? QStringLiteral(
                                  "SELECT id, tsid, sm, lx, wz FROM tsk "
                                  "WHERE cjh = ? AND smpy LIKE '%' || ? || '%' ORDER BY tsid")
                            : QStringLiteral(
                                  "SELECT id, tsid, sm, lx, wz FROM tsk "
                                  "WHERE cjh = ? AND sm LIKE '%' || ? || '%' ORDER BY tsid");
    ResultSet books = db.Query(sql, {Words::text(Words::InStock), text});
    if (!books.ok() && error) *error = db.lastError();
    return books;
}

}  // namespace Catalogue
