/*
 * Reads four money figures from the shop's tables and adds them up to the cent. A query that fails
 * counts as 0 rather than reporting a failure.
 */
#include "accounts/Profit.h"

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Words.h"

namespace {

double sumOf(Database& db, const QString& sql, const QVariantList& params = {}) {
    const ResultSet result = db.Query(sql, params);
    return result.ok() ? RoundToCent(result.Number()) : 0.0;
}

}  // namespace

double ProfitFigures::total() const {
    return RoundToCent(earlier + current + deposits + memberAccounts);
}

ProfitFigures ReadProfitFigures(Database& db) {
    ProfitFigures figures;
    // Only the zsx row with the lowest id is read.
    figures.earlier = sumOf(db, QStringLiteral("SELECT ye FROM zsx ORDER BY id LIMIT 1"));
    figures.current =
        sumOf(db, QStringLiteral("SELECT sum(hjzj) FROM zjk WHERE qf = ?"), {Words::text(Words::Paid)});
    figures.deposits = sumOf(db, QStringLiteral("SELECT sum(bsyj) FROM zjk"));
    figures.memberAccounts = sumOf(db, QStringLiteral("SELECT sum(zfje) FROM hyk"));
    return figures;
}
