#include "catalogue/BookTypes.h"

#include "data/Database.h"

namespace BookTypes {

namespace {

void Report(QString* error, const QString& what, const Database& db) {
    if (error) *error = db.lastError().isEmpty() ? what : what + QStringLiteral(": ") + db.lastError();
}

}  // namespace

ResultSet ListTypes(Database& db) {
    return db.Query(QStringLiteral("SELECT id, bh, mc FROM tslx ORDER BY CAST(bh AS INTEGER), bh, id"));
}

QStringList TypeNames(Database& db, bool* ok) {
    ResultSet types = ListTypes(db);
    if (ok) *ok = types.ok();
    QStringList names;
    for (; !types.AtEnd(); types.MoveNext()) names << types.FieldText(3);
    return names;
}

bool AddType(Database& db, const QString& number, const QString& name, QString* error) {
    if (db.Execute(QStringLiteral("INSERT INTO tslx (bh, mc) VALUES (?, ?)"), {number, name})) return true;
    Report(error, QStringLiteral("the type could not be added"), db);
    return false;
}

RenameResult RenameType(Database& db, qint64 id, const QString& oldName, const QString& newNumber,
                        const QString& newName, QString* error) {
    TransactionGuard transaction(db);
    if (!transaction.started() ||
        !db.Execute(QStringLiteral("UPDATE tslx SET bh = ?, mc = ? WHERE id = ?"),
                    {newNumber, newName, id}) ||
        db.changes() != 1) {
        Report(error, QStringLiteral("the type could not be changed"), db);
        return RenameResult::TypeFailed;
    }
    if (!db.Execute(QStringLiteral("UPDATE tsk SET lx = ? WHERE lx = ?"), {newName, oldName}) ||
        !transaction.commit()) {
        Report(error, QStringLiteral("the books could not be changed"), db);
        return RenameResult::BooksFailed;
    }
    return RenameResult::Renamed;
}

bool DeleteType(Database& db, qint64 id, QString* error) {
    if (db.Execute(QStringLiteral("DELETE FROM tslx WHERE id = ?"), {id}) && db.changes() == 1) return true;
    Report(error, QStringLiteral("the type could not be removed"), db);
    return false;
}

}  // namespace BookTypes
