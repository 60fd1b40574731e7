/*
 * Keeps the book types in table tslx and, on rename, the type names held in tsk.lx. ListTypes and
 * TypeNames read the list in display order. AddType, RenameType and DeleteType each report a
 * Failure instead of showing anything. RenameType alone uses a transaction, because it changes the
 * type row and then the books.
 */
#include "catalogue/BookTypes.h"

#include "data/Database.h"

namespace BookTypes {

namespace {

Failure NoSuchType(qint64 id) {
    return Failure::Of(FailureKind::NotFound, TypeCase::NoSuchType,
                       QStringLiteral("no type has the id %1").arg(id));
}

}  // namespace

ResultSet ListTypes(Database& db) {
    // CAST puts 2 before 10. bh then orders numbers that cast to the same value ("02" before "2"),
    // and id keeps equal numbers in entry order.
    return db.Query(QStringLiteral("SELECT id, bh, mc FROM tslx ORDER BY CAST(bh AS INTEGER), bh, id"));
}

QStringList TypeNames(Database& db, bool* ok) {
    ResultSet types = ListTypes(db);
    if (ok) *ok = types.ok();
    QStringList names;
    for (; !types.AtEnd(); types.MoveNext()) names << types.FieldText(3);
    return names;
}

Result<qint64> AddType(Database& db, const QString& number, const QString& name) {
    if (!db.Execute(QStringLiteral("INSERT INTO tslx (bh, mc) VALUES (?, ?)"), {number, name}))
        return db.failure(TypeCase::TypeRow, QStringLiteral("the type could not be added"));
    return db.lastInsertId();
}

Result<> RenameType(Database& db, qint64 id, const QString& oldName, const QString& newNumber,
                    const QString& newName) {
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(TypeCase::TypeRow, QStringLiteral("changing the type could not begin"));
    if (!db.Execute(QStringLiteral("UPDATE tslx SET bh = ?, mc = ? WHERE id = ?"), {newNumber, newName, id}))
        return db.failure(TypeCase::TypeRow, QStringLiteral("the type could not be changed"));
    // A count other than 1 means no row has this id. Returning here lets the guard roll back.
    if (db.changes() != 1) return NoSuchType(id);
    // Books are matched by the old name's text, so this also renames books of any other type that
    // shares that name.
    if (!db.Execute(QStringLiteral("UPDATE tsk SET lx = ? WHERE lx = ?"), {newName, oldName}))
        return db.failure(TypeCase::Books, QStringLiteral("the books could not be changed"));
    // Committed here, not by the guard: a COMMIT that fails is read before the guard's rollback.
    if (!db.CommitTransaction())
        return db.failure(TypeCase::Books, QStringLiteral("the change could not be committed"));
    return Done{};
}

Result<> DeleteType(Database& db, qint64 id) {
    if (!db.Execute(QStringLiteral("DELETE FROM tslx WHERE id = ?"), {id}))
        return db.failure(TypeCase::TypeRow, QStringLiteral("the type could not be removed"));
    // A count of 0 means the id was already gone; this is reported as NoSuchType.
    if (db.changes() != 1) return NoSuchType(id);
    return Done{};
}

}  // namespace BookTypes
