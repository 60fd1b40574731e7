#include "members/MemberRecords.h"

#include <optional>

#include "data/Database.h"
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
    MemberCase why = MemberCase::Statement;
    if (account.is(AccountCase::NoSuchMember))
        why = MemberCase::NoSuchMember;
    else if (account.is(AccountCase::BadAmount))
        why = MemberCase::BadAmount;
    return Failure::Of(account.kind, why, account.reason, account.values);
}

}  // namespace

Result<> AddMember(Database& db, const MemberFields& f, const QString& operatorName, const QDateTime& when) {
    const std::optional<double> balance = MoneyFromText(f.balanceText);
    if (!balance) return BadAmount(f);
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(MemberCase::Statement, QStringLiteral("adding a member could not begin"));
    const ResultSet taken = db.Query(QStringLiteral("SELECT COUNT(*) FROM hyk WHERE hyid = ?"), {f.number});
    if (!taken.ok())
        return db.failure(MemberCase::Statement, QStringLiteral("the member numbers could not be checked"));
    if (taken.Number() != 0)
        return Failure::Of(FailureKind::Conflict, MemberCase::Taken,
                           QStringLiteral("the number %1 is taken").arg(f.number));
    if (!db.Execute(
            QStringLiteral("INSERT INTO hyk (djrq, hyid, hyxm, xmpy, hyxb, lxhm, yxzj, lxdz, hylx, zfje) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {f.registered, f.number, f.name, f.pinyin, f.sex, f.phone, f.document, f.address, f.level,
             *balance}))
        return db.failure(MemberCase::Statement,
                          QStringLiteral("member %1 could not be stored").arg(f.number));
    if (const Result<AccountBooking> opening = RecordOpeningBalance(db, f.number, operatorName, when);
        !opening)
        return OfRecord(opening.failure());
    // Committed here, not by the guard: a COMMIT that fails is read before the guard's rollback.
    if (!db.CommitTransaction())
        return db.failure(MemberCase::Statement, QStringLiteral("the new member could not be committed"));
    return Done{};
}

Result<> SaveMember(Database& db, const MemberFields& f, const QString& operatorName, const QDateTime& when) {
    const std::optional<double> balance = MoneyFromText(f.balanceText);
    if (!balance) return BadAmount(f);
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(MemberCase::Statement, QStringLiteral("saving a member could not begin"));
    // The balance is left to SetBalanceByHand, which records the difference.
    if (!db.Execute(
            QStringLiteral("UPDATE hyk SET djrq = ?, hyxm = ?, xmpy = ?, hyxb = ?, lxhm = ?, yxzj = ?, "
                           "lxdz = ?, hylx = ? WHERE hyid = ?"),
            {f.registered, f.name, f.pinyin, f.sex, f.phone, f.document, f.address, f.level, f.number}))
        return db.failure(MemberCase::Statement,
                          QStringLiteral("member %1 could not be saved").arg(f.number));
    // Deleted meanwhile, from another window or program.
    if (db.changes() == 0) return NoSuchMember(f.number);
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
    const ResultSet rentals = db.Query(QStringLiteral("SELECT COUNT(*) FROM zjk WHERE hyid = ?"), {number});
    if (!rentals.ok())
        return db.failure(MemberCase::Statement, QStringLiteral("the member's rentals could not be read"));
    if (rentals.Number() != 0)
        return Failure::Of(FailureKind::Conflict, MemberCase::HasRentals,
                           QStringLiteral("member %1 has rental records").arg(number));
    if (!db.Execute(QStringLiteral("DELETE FROM hyk WHERE hyid = ?"), {number}))
        return db.failure(MemberCase::Statement,
                          QStringLiteral("member %1 could not be deleted").arg(number));
    if (db.changes() == 0) return NoSuchMember(number);
    if (!db.CommitTransaction())
        return db.failure(MemberCase::Statement, QStringLiteral("the deletion could not be committed"));
    return Done{};
}

}  // namespace Members
