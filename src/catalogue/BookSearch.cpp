#include "catalogue/BookSearch.h"

#include "data/Database.h"
#include "data/TextGrams.h"
#include "data/Words.h"

namespace Catalogue {

SearchResult SearchBooksInStock(Database& db, SearchBy by, const QString& text) {
    if (SearchTextTooLong(text)) return SearchTextRefused(text);
    const TextGrams::Field& field =
        by == SearchBy::Initials ? TextGrams::kBookInitials : TextGrams::kBookTitle;
    QString sql =
        QStringLiteral("SELECT id, tsid, sm, lx, wz FROM tsk WHERE cjh = ? AND %1 LIKE '%' || ? || '%'")
            .arg(QLatin1String(field.column));
    QVariantList params{Words::text(Words::InStock), text};
    // The copies that may match come from the search index, when it can tell them; the state is then
    // tested on those alone rather than walked in its index.
    if (const std::optional<TextGrams::Candidates> candidates = TextGrams::CandidateIds(field, text)) {
        sql.replace(QStringLiteral("cjh = ?"), QStringLiteral("+cjh = ?"));
        sql += QStringLiteral(" AND id IN (") + candidates->sql + QLatin1Char(')');
        params << candidates->params;
    }
    ResultSet rows = db.Query(sql + QStringLiteral(" ORDER BY tsid"), params);
    if (!rows.ok()) return db.failure(SearchCase::QueryFailed, QStringLiteral("searching books in stock"));
    return rows;
}

}  // namespace Catalogue
