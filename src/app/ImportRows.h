#pragma once

#include <QString>
#include <QStringList>

#include "app/SheetImport.h"
#include "catalogue/BookRecords.h"

// The numbers of the rows an import plans and writes, shared by its plan and its writing.
namespace ImportRows {

// The key under which the tables' key columns compare numbers: without regard to ASCII letter case, as
// SQLite's NOCASE does.
inline QString KeyOf(const QString& number) {
    QString key = number;
    for (QChar& c : key) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    }
    return key;
}

// The copy numbers a book row stands for.
inline QStringList CopyNumbersOf(const PlannedRow& row) {
    if (row.asTyped) return {row.number};
    QStringList numbers;
    for (long long copy = row.firstCopy; copy <= row.lastCopy; ++copy)
        numbers << BookRecords::CopyNumber(row.number, copy);
    return numbers;
}

// The keys of the numbers a row stands for: a member's number, or each of a book's copies.
inline QStringList KeysOf(const PlannedRow& row) {
    if (row.kind == ImportKind::Members) return {KeyOf(row.number)};
    QStringList keys = CopyNumbersOf(row);
    for (QString& key : keys) key = KeyOf(key);
    return keys;
}

// A failure of a record service met while importing, as the import's: its kind and reason as they are.
inline Failure StatementFailure(const Failure& failure) {
    return Failure::Of(failure.kind, ImportCase::Statement, failure.reason, failure.values);
}

}  // namespace ImportRows
