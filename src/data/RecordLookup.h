#pragma once

#include <QString>

#include "data/Database.h"

// The answer to "which record has this number": found (the value, its row current), not found (the query
// ran and no row has the number: kind NotFound, case NotFound), or failed (the query could not run:
// case QueryFailed, with the kind the database gave). A failed look-up is never taken for a missing
// record: the window that asked says so instead of offering to type the number again.
enum class LookupCase { NotFound = 1, QueryFailed };

using RecordLookup = Result<ResultSet>;

// The answer of a query for at most one record; `what` names the look-up for the log ("member A001").
inline RecordLookup LookupResult(const ResultSet& result, const Database& db, const QString& what) {
    if (!result.ok()) return db.failure(LookupCase::QueryFailed, QStringLiteral("looking up ") + what);
    if (result.AtEnd())
        return Failure::Of(FailureKind::NotFound, LookupCase::NotFound, QStringLiteral("no ") + what);
    return result;
}
