#pragma once

#include <QString>

#include "data/Database.h"

// The answer to "which record has this number": found (its row is current in `record`), not found, or
// failed (the query could not run; `error` says why). A failed look-up is never taken for a missing
// record: the window that asked says so instead of offering to type the number again.
struct RecordLookup {
    enum class Outcome { Found, NotFound, Failed };

    Outcome outcome = Outcome::Failed;
    ResultSet record;
    QString error;

    bool found() const { return outcome == Outcome::Found; }
    bool notFound() const { return outcome == Outcome::NotFound; }
    bool failed() const { return outcome == Outcome::Failed; }

    // The outcome of a query for at most one record.
    static RecordLookup FromQuery(const ResultSet& result, const Database& db) {
        RecordLookup lookup;
        lookup.record = result;
        if (!result.ok()) {
            lookup.error = db.lastError();
        } else {
            lookup.outcome = result.AtEnd() ? Outcome::NotFound : Outcome::Found;
        }
        return lookup;
    }
};
