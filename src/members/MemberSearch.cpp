/*
 * Runs one LIKE query over hyk on the name or initials column, refusing over-long text first and
 * narrowing the query to the search index's candidate ids when TextGrams yields them. A query that
 * fails becomes a QueryFailed failure, not an empty result.
 */
#include "members/MemberSearch.h"

#include "data/Database.h"
#include "data/TextGrams.h"

namespace Members {

SearchResult SearchMembers(Database& db, SearchBy by, const QString& text) {
    if (SearchTextTooLong(text)) return SearchTextRefused(text);
    const TextGrams::Field& field =
        by == SearchBy::Initials ? TextGrams::kMemberInitials : TextGrams::kMemberName;
    QString sql =
        QStringLiteral("SELECT id, hyid, hyxm, hylx, zfje, lxhm FROM hyk WHERE %1 LIKE '%' || ? || '%'")
            .arg(QLatin1String(field.column));
    QVariantList params{text};
    // The members that may match come from the search index, when it can tell them.
    if (const std::optional<TextGrams::Candidates> candidates = TextGrams::CandidateIds(field, text)) {
        // The candidate clause and its parameters are appended together, so its placeholders
        // follow the search text's in the bound list.
        sql += QStringLiteral(" AND id IN (") + candidates->sql + QLatin1Char(')');
        params << candidates->params;
    }
    ResultSet rows = db.Query(sql + QStringLiteral(" ORDER BY hyid"), params);
    if (!rows.ok()) return db.failure(SearchCase::QueryFailed, QStringLiteral("searching members"));
    return rows;
}

}  // namespace Members
