/*
 * Runs the ranking statement for a list kind and keeps fields 1 and 2 of each row, in the
 * statement's order.
 */
#include "lists/ListRanking.h"

#include "data/Database.h"
#include "lists/ListStatements.h"

QVector<RankedRecord> ListRanking::Read(Database& db, ListKind kind) {
    const BoundStatement statement = ListStatements::Ranking(kind);
    // A kind without a ranking statement gives an empty ranking.
    if (statement.isEmpty()) return {};
    ResultSet rows = db.Query(statement.sql, statement.params);
    QVector<RankedRecord> ranking;
    for (rows.MoveFirst(); !rows.AtEnd() && ranking.size() < 10; rows.MoveNext())
        ranking.append({rows.FieldText(1), rows.FieldText(2)});
    return ranking;
}
