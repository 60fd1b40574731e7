/*
 * Writes members' records in hyk and keeps their account trail in step. InsertMembers and
 * UpdateMembers are batch writers that need the caller's transaction and pull members from a
 * NextMember callback. InsertMembers also records each opening balance through
 * RecordAccountChanges. AddMember, SaveMember and DeleteMember each handle one member in a
 * transaction of their own. They first check for a taken number, a missing record or rentals, and
 * commit explicitly. Account failures are mapped into MemberCase by OfRecord.
 */
#include "members/MemberRecords.h"

#include <optional>
#include <utility>

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/PartedQuery.h"
#include "data/Words.h"
#include "members/Accounts.h"

namespace Members {

namespace {

Failure BadAmount(const MemberFields& f) {
    return Failure::Of(FailureKind::Refused, MemberCase::BadAmount,
                       QStringLiteral("the account amount is not a sum of money: %1").arg(f.balanceText));
}

Failure NoSuchMember(const QString& number) {
    return Failure::Of(FailureKind::NotFound, MemberCase::NoSuchMember,
                       QStringLiteral("no member has the number %1").arg(number));
}

// A failure of the account change the operation made, in the cases of a member's record: its kind and
// reason as they are.
Failure OfRecord(const Failure& account) {
    // Every other account case, including NoTransaction and NoTime, becomes Statement; the kind,
    // reason and values are kept.
    MemberCase why = MemberCase::Statement;
    if (account.is(AccountCase::NoSuchMember))
        why = MemberCase::NoSuchMember;
    else if (account.is(AccountCase::BadAmount))
        why = MemberCase::BadAmount;
    return Failure::Of(account.kind, why, account.reason, account.values);
}

const QString kInsertMember = QStringLiteral(
    "INSERT INTO hyk (djrq, hyid, hyxm, xmpy, hyxb, lxhm, yxzj, lxdz, hylx, zfje) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// zfje is not set here; the balance changes only through SetBalanceByHand, which records the
// difference.
const QString kUpdateMember = QStringLiteral(
    "UPDATE hyk SET djrq = ?, hyxm = ?, xmpy = ?, hyxb = ?, lxhm = ?, yxzj = ?, lxdz = ?, hylx = ? WHERE "
    "hyid = ?");

std::optional<Failure> RequireTransaction(Database& db) {
    if (db.inTransaction()) return std::nullopt;
    return Failure::Of(FailureKind::Refused, MemberCase::NoTransaction,
                       QStringLiteral("the members are written inside the transaction of their operation"));
}

}  // namespace

Result<int> InsertMembers(Database& db, const NextMember& next, const QString& operatorName,
                          const QDateTime& when) {
    if (std::optional<Failure> outside = RequireTransaction(db)) return *outside;
    // The number and balance of each inserted member, gathered during the batch and used after it
    // for the trail rows.
    struct Opening {
        QString number;
        double balance;
    };
    QVector<Opening> openings;
    std::optional<Failure> bad;
    MemberFields f;
    const bool ran = db.ExecuteBatch(kInsertMember, [&](QVariantList& row) {
        // Reset for each member, so a field that next leaves unset never carries over.
        f = MemberFields{};
        if (!next(f)) return false;
        const std::optional<double> balance = MoneyFromText(f.balanceText);
        // An amount that is not a sum of money ends the batch; `bad` is returned only if the
        // statement itself did not fail.
        if (!balance) {
            bad = BadAmount(f);
            return false;
        }
        row = {f.registered, f.number,   f.name,    f.pinyin, f.sex,
               f.phone,      f.document, f.address, f.level,  *balance};
        // Recorded with the number as given in the fields.
        openings << Opening{f.number, *balance};
        return true;
    });
    if (!ran)
        return db.failure(MemberCase::Statement,
                          QStringLiteral("member %1 could not be stored").arg(f.number));
    if (bad) return *bad;
    // The opening amount of each, as RecordOpeningBalance books it: the balance just stored.
    qsizetype booked = 0;
    // Writes one trail row per inserted member, in insert order, all with the same operator and
    // time.
    const Result<int> trail = RecordAccountChanges(db, [&](AccountChange& change) {
        if (booked == openings.size()) return false;
        const Opening& opening = openings[booked++];
        change.memberNumber = opening.number;
        change.kind = Words::text(Words::AccountOpened);
        change.amount = opening.balance;
        change.balanceAfter = opening.balance;
        change.operatorName = operatorName;
        change.when = when;
        return true;
    });
    if (!trail) return OfRecord(trail.failure());
    // The number of members inserted, which equals the number of trail rows written.
    return int(openings.size());
}

Result<int> UpdateMembers(Database& db, const NextMember& next) {
    if (std::optional<Failure> outside = RequireTransaction(db)) return *outside;
    MemberFields f;
    const bool ran = db.ExecuteBatch(kUpdateMember, [&](QVariantList& row) {
        f = MemberFields{};
        if (!next(f)) return false;
        // Number comes last because it fills the WHERE clause.
        row = {f.registered, f.name, f.pinyin, f.sex, f.phone, f.document, f.address, f.level, f.number};
        return true;
    });
    if (!ran)
        return db.failure(MemberCase::Statement,
                          QStringLiteral("member %1 could not be saved").arg(f.number));
    // Rows changed: a number that matches no member counts 0, which SaveMember reads as a
    // deletion.
    return db.changes();
}

Result<QVector<MemberFields>> StoredMembers(Database& db, const QStringList& numbers) {
    QVector<MemberFields> members;
    // Rows come back in the database's order, not the order of the numbers, and numbers with no
    // member are simply absent.
    const bool read =
        QueryInParts(db,
                     QStringLiteral("SELECT hyid, djrq, hyxm, xmpy, hyxb, lxhm, yxzj, lxdz, hylx, zfje "
                                    "FROM hyk WHERE hyid IN (%1)"),
                     numbers, [&](ResultSet& rows) {
                         for (; !rows.AtEnd(); rows.MoveNext()) {
                             MemberFields m;
                             m.number = rows.ReadField(1).toString();
                             m.registered = rows.ReadField(2).toDate();
                             m.name = rows.ReadField(3).toString();
                             m.pinyin = rows.ReadField(4).toString();
                             m.sex = rows.ReadField(5).toString();
                             m.phone = rows.ReadField(6).toString();
                             m.document = rows.ReadField(7).toString();
                             m.address = rows.ReadField(8).toString();
                             m.level = rows.ReadField(9).toString();
                             // The stored balance is turned back into text, so the fields pass
                             // MoneyFromText again when saved.
                             m.balanceText = PlainNumberText(rows.Number(10));
                             members << m;
                         }
                     });
    if (!read) return db.failure(MemberCase::Statement, QStringLiteral("the members could not be read"));
    return members;
}

Result<> AddMember(Database& db, const MemberFields& f, const QString& operatorName, const QDateTime& when) {
    // Parsed before the transaction, so a bad amount never opens one.
    const std::optional<double> balance = MoneyFromText(f.balanceText);
    if (!balance) return BadAmount(f);
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(MemberCase::Statement, QStringLiteral("adding a member could not begin"));
    // Checked inside the transaction, so the check and the insert see the same table.
    const ResultSet taken = db.Query(QStringLiteral("SELECT COUNT(*) FROM hyk WHERE hyid = ?"), {f.number});
    if (!taken.ok())
        return db.failure(MemberCase::Statement, QStringLiteral("the member numbers could not be checked"));
    if (taken.Number() != 0)
        return Failure::Of(FailureKind::Conflict, MemberCase::Taken,
                           QStringLiteral("the number %1 is taken").arg(f.number));
    bool given = false;
    const Result<int> added = InsertMembers(
        db,
        [&](MemberFields& each) {
            if (std::exchange(given, true)) return false;
            each = f;
            return true;
        },
        operatorName, when);
    // InsertMembers has also written the opening trail row; on any failure the guard rolls back
    // both.
    if (!added) return added.failure();
    // Committed here, not by the guard: a COMMIT that fails is read before the guard's rollback.
    if (!db.CommitTransaction())
        return db.failure(MemberCase::Statement, QStringLiteral("the new member could not be committed"));
    return Done{};
}

Result<> SaveMember(Database& db, const MemberFields& f, const QString& operatorName, const QDateTime& when) {
    // Parsed here to refuse bad text before anything is written; the value is used by
    // SetBalanceByHand after the update.
    const std::optional<double> balance = MoneyFromText(f.balanceText);
    if (!balance) return BadAmount(f);
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(MemberCase::Statement, QStringLiteral("saving a member could not begin"));
    // The balance is left to SetBalanceByHand, which records the difference.
    bool given = false;
    const Result<int> saved = UpdateMembers(db, [&](MemberFields& each) {
        if (std::exchange(given, true)) return false;
        each = f;
        return true;
    });
    if (!saved) return saved.failure();
    // Deleted meanwhile, from another window or program.
    if (saved.value() == 0) return NoSuchMember(f.number);
    // Runs after the update, so a missing member is reported first; an unchanged balance writes
    // nothing.
    if (const Result<AccountBooking> set = SetBalanceByHand(db, f.number, *balance, operatorName, when); !set)
        return OfRecord(set.failure());
    if (!db.CommitTransaction())
        return db.failure(MemberCase::Statement, QStringLiteral("the member could not be committed"));
    return Done{};
}

Result<> DeleteMember(Database& db, const QString& number) {
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(MemberCase::Statement, QStringLiteral("deleting a member could not begin"));
    // A member with rows in zjk is refused as Conflict, and nothing is deleted.
    const ResultSet rentals = db.Query(QStringLiteral("SELECT COUNT(*) FROM zjk WHERE hyid = ?"), {number});
    if (!rentals.ok())
        return db.failure(MemberCase::Statement, QStringLiteral("the member's rentals could not be read"));
    if (rentals.Number() != 0)
        return Failure::Of(FailureKind::Conflict, MemberCase::HasRentals,
                           QStringLiteral("member %1 has rental records").arg(number));
    if (!db.Execute(QStringLiteral("DELETE FROM hyk WHERE hyid = ?"), {number}))
        return db.failure(MemberCase::Statement,
                          QStringLiteral("member %1 could not be deleted").arg(number));
    // No row deleted means the number matched no member.
    if (db.changes() == 0) return NoSuchMember(number);
    if (!db.CommitTransaction())
        return db.failure(MemberCase::Statement, QStringLiteral("the deletion could not be committed"));
    return Done{};
}

}  // namespace Members
