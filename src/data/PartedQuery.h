#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "data/Database.h"

// A query for many values at once ("… WHERE tsid IN (…)"), run in parts: a statement takes only so many
// parameters, and a few hundred a time keep each one quick.
inline constexpr int kValuesPerQueryPart = 500;

// Runs `sql`, whose "%1" stands for the list of placeholders, once for every part of `values` (none for
// no values) and hands each part's rows to `each`. False at the first query that fails (the database's
// lastError() says why); a failed query is never taken for one without rows.
inline bool QueryInParts(Database& db, const QString& sql, const QStringList& values,
                         const std::function<void(ResultSet& rows)>& each) {
    for (qsizetype start = 0; start < values.size(); start += kValuesPerQueryPart) {
        const qsizetype count = qMin<qsizetype>(kValuesPerQueryPart, values.size() - start);
        QVariantList part;
        part.reserve(count);
        for (qsizetype i = start; i < start + count; ++i) part << values[i];
        QString placeholders = QStringLiteral("?");
        placeholders += QStringLiteral(", ?").repeated(count - 1);
        ResultSet rows = db.Query(sql.arg(placeholders), part);
        if (!rows.ok()) return false;
        each(rows);
    }
    return true;
}
