#pragma once

#include <QString>

#include "data/Database.h"

// Makes the test shop's database fail its writes the way a shop's disk or a second program can, so that
// a test meets each kind of failure through the real statements of an operation.
namespace StorageFaults {

enum class Fault {
    None,
    DiskFull,   // every write fails with SQLITE_FULL
    ReadOnly,   // every write fails with SQLITE_READONLY
    Busy,       // every write fails with SQLITE_BUSY (another program holds the file)
    Statement,  // every write fails with SQLITE_ERROR (a statement the database refuses)
};

inline bool IsWrite(const QString& sql) {
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("INSERT")) || head.startsWith(QLatin1String("UPDATE")) ||
           head.startsWith(QLatin1String("DELETE")) || head.startsWith(QLatin1String("REPLACE"));
}

// From now on (until Inject(db, Fault::None)) every INSERT, UPDATE and DELETE of `db` fails this way
// (the transaction around it begins, and is rolled back by the operation).
inline void Inject(Database& db, Fault fault) {
    int code = 0;
    switch (fault) {
        case Fault::None:
            db.setStatementGate({});
            return;
        case Fault::DiskFull:
            code = 13;  // SQLITE_FULL
            break;
        case Fault::ReadOnly:
            code = 8;  // SQLITE_READONLY
            break;
        case Fault::Busy:
            code = 5;  // SQLITE_BUSY
            break;
        case Fault::Statement:
            code = 1;  // SQLITE_ERROR
            break;
    }
    db.setStatementGate([code](const QString& sql) { return IsWrite(sql) ? code : 0; });
}

}  // namespace StorageFaults
