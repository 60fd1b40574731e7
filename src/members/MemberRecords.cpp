#include "members/MemberRecords.h"

#include <optional>

#include "data/Database.h"
#include "members/Accounts.h"

namespace Members {

namespace {

MemberChangeOutcome Outcome(MemberChange result, const QString& error = QString()) {
    return {result, error};
}

MemberChangeOutcome Failure(const Database& db) {
    return Outcome(MemberChange::Failed, db.lastError());
}

}  // namespace

MemberChangeOutcome AddMember(Database& db, const MemberFields& f, const QString& operatorName,
                              const QDateTime& when) {
    const std::optional<double> balance = MoneyFromText(f.balanceText);
    if (!balance)
        return Outcome(MemberChange::BadAmount,
                       QStringLiteral("the account amount is not a sum of money: %1").arg(f.balanceText));
    TransactionGuard transaction(db);
    if (!transaction.started()) return Failure(db);
    const ResultSet taken = db.Query(QStringLiteral("SELECT COUNT(*) FROM hyk WHERE hyid = ?"), {f.number});
    if (!taken.ok()) return Failure(db);
    if (taken.Number() != 0)
        return Outcome(MemberChange::Taken, QStringLiteral("the number %1 is taken").arg(f.number));
    if (!db.Execute(
            QStringLiteral("INSERT INTO hyk (djrq, hyid, hyxm, xmpy, hyxb, lxhm, yxzj, lxdz, hylx, zfje) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {f.registered, f.number, f.name, f.pinyin, f.sex, f.phone, f.document, f.address, f.level,
             *balance}))
        return Failure(db);
    const AccountOutcome opening = RecordOpeningBalance(db, f.number, operatorName, when);
    if (!opening.booked()) return Outcome(MemberChange::Failed, opening.error);
    if (!transaction.commit()) return Failure(db);
    return Outcome(MemberChange::Done);
}

MemberChangeOutcome SaveMember(Database& db, const MemberFields& f, const QString& operatorName,
                               const QDateTime& when) {
    const std::optional<double> balance = MoneyFromText(f.balanceText);
    if (!balance)
        return Outcome(MemberChange::BadAmount,
                       QStringLiteral("the account amount is not a sum of money: %1").arg(f.balanceText));
    TransactionGuard transaction(db);
    if (!transaction.started()) return Failure(db);
    // The balance is left to SetBalanceByHand, which records the difference.
    if (!db.Execute(
            QStringLiteral("UPDATE hyk SET djrq = ?, hyxm = ?, xmpy = ?, hyxb = ?, lxhm = ?, yxzj = ?, "
                           "lxdz = ?, hylx = ? WHERE hyid = ?"),
            {f.registered, f.name, f.pinyin, f.sex, f.phone, f.document, f.address, f.level, f.number}))
        return Failure(db);
    if (db.changes() == 0)
        return Outcome(MemberChange::NoSuchMember,
                       QStringLiteral("no member has the number %1").arg(f.number));
    const AccountOutcome set = SetBalanceByHand(db, f.number, *balance, operatorName, when);
    if (!set.booked()) return Outcome(MemberChange::Failed, set.error);
    if (!transaction.commit()) return Failure(db);
    return Outcome(MemberChange::Done);
}

MemberChangeOutcome DeleteMember(Database& db, const QString& number) {
    TransactionGuard transaction(db);
    if (!transaction.started()) return Failure(db);
    const ResultSet rentals = db.Query(QStringLiteral("SELECT COUNT(*) FROM zjk WHERE hyid = ?"), {number});
    if (!rentals.ok()) return Failure(db);
    if (rentals.Number() != 0)
        return Outcome(MemberChange::HasRentals, QStringLiteral("member %1 has rental records").arg(number));
    if (!db.Execute(QStringLiteral("DELETE FROM hyk WHERE hyid = ?"), {number})) return Failure(db);
    if (db.changes() == 0)
        return Outcome(MemberChange::NoSuchMember, QStringLiteral("no member has the number %1").arg(number));
    if (!transaction.commit()) return Failure(db);
    return Outcome(MemberChange::Done);
}

}  // namespace Members
