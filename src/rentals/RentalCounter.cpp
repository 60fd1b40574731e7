#include "rentals/RentalCounter.h"

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Words.h"
#include "members/Accounts.h"

namespace RentalCounter {

namespace {

// One row of the till journal, inside the caller's transaction.
bool RecordTill(Database& db, const QDateTime& when, const QString& operatorName, const QString& memberNumber,
                qint64 rentalId, QStringView kind, Money amount) {
    return db.Execute(
        QStringLiteral("INSERT INTO syls (sj, czy, hyid, zjid, lb, je) VALUES (?, ?, ?, ?, ?, ?)"),
        {when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), operatorName, memberNumber,
         rentalId > 0 ? QVariant(rentalId) : QVariant(), kind.toString(), amount.toDouble()});
}

// The journal's kind of the rent of a returned copy, by the way of payment (a settlement without a choice
// marks the rent paid, as cash).
QStringView ReturnedRentKind(PaymentChoice payment) {
    if (payment == PaymentChoice::Account) return Words::TillRentAccount;
    return payment == PaymentChoice::Owe ? Words::TillRentOwed : Words::TillRentCash;
}

}  // namespace

Result<RentedOut> RentOut(Database& db, const Settings& settings, const RentOutRequest& request) {
    RentedOut rented;
    rented.kind = ClassifyBookAge(settings, request.stocked, request.today);
    if (!IsValidNumberText(request.dailyRentText) || !IsValidNumberText(request.depositText))
        return Failure::Of(FailureKind::Refused, RentOutCase::BadNumbers,
                           QStringLiteral("the daily rent or the deposit is not a number"));
    const double deposit = NumberFromText(request.depositText);
    if (deposit > 0 && !request.when.isValid())
        return Failure::Of(FailureKind::Refused, RentOutCase::NoTime,
                           QStringLiteral("a deposit taken needs the time of the lending"));
    auto failed = [&](const QString& doing) { return db.failure(RentOutCase::Statement, doing); };

    TransactionGuard transaction(db);
    if (!transaction.started()) return failed(QStringLiteral("the transaction could not be begun"));
    if (!db.Execute(
            QStringLiteral("INSERT INTO zjk (hyid, tsid, rzj, jsrq, bsyj, xjs) VALUES (?, ?, ?, ?, ?, ?)"),
            {request.memberNumber, request.bookNumber, NumberFromText(request.dailyRentText), request.today,
             deposit, rented.kind}))
        return failed(QStringLiteral("the rental could not be written"));
    rented.rentalId = db.lastInsertId();

    // Only a copy that exists and is not out can be marked; a second lending of it changes nothing.
    if (!db.Execute(
            QStringLiteral("UPDATE tsk SET bjcs = bjcs + 1, cjh = '出借' WHERE tsid = ? AND cjh <> '出借'"),
            {request.bookNumber}))
        return failed(QStringLiteral("the copy could not be marked lent"));
    if (db.changes() != 1) {
        const ResultSet copy =
            db.Query(QStringLiteral("SELECT COUNT(*) FROM tsk WHERE tsid = ?"), {request.bookNumber});
        if (!copy.ok()) return failed(QStringLiteral("the copy could not be read"));
        if (copy.ReadField(1).toLongLong() == 0)
            return Failure::Of(FailureKind::NotFound, RentOutCase::NoSuchBook,
                               QStringLiteral("copy %1 has no record").arg(request.bookNumber));
        return Failure::Of(FailureKind::Conflict, RentOutCase::AlreadyOut,
                           QStringLiteral("copy %1 is out, or its number is held by several records")
                               .arg(request.bookNumber));
    }
    if (!db.Execute(QStringLiteral("UPDATE hyk SET jsbs = jsbs + 1 WHERE hyid = ?"), {request.memberNumber}))
        return failed(QStringLiteral("the member's rental count could not be raised"));
    if (db.changes() != 1)
        return Failure::Of(
            FailureKind::NotFound, RentOutCase::NoSuchMember,
            QStringLiteral("member %1 has no record, or more than one").arg(request.memberNumber));
    if (deposit > 0 && !RecordTill(db, request.when, request.operatorName, request.memberNumber,
                                   rented.rentalId, Words::TillDepositTaken, Money::FromNumber(deposit)))
        return failed(QStringLiteral("the deposit could not be written to the till journal"));
    // Committed through the database, so that a commit that fails (a full disk) keeps its reason; the
    // guard then rolls back as it goes.
    if (!db.CommitTransaction()) return failed(QStringLiteral("the rental could not be committed"));
    return rented;
}

Result<Settlement> ReturnAndSettle(Database& db, const SettlementRequest& request) {
    if (request.returning.isEmpty() && request.debts.isEmpty())
        return Failure::Of(FailureKind::Refused, SettleCase::NothingSelected,
                           QStringLiteral("no row is ticked"));
    if (!request.when.isValid())
        return Failure::Of(FailureKind::Refused, SettleCase::NoTime,
                           QStringLiteral("a settlement needs the time of the return"));
    Settlement settled;
    for (const QVector<SettlementRow>* part : {&request.returning, &request.debts})
        for (const SettlementRow& row : *part) settled.rentTotal += row.rent;
    const QString paid = (request.payment == PaymentChoice::Owe ? Words::Unpaid : Words::Paid).toString();

    auto failed = [&](const QString& doing) { return db.failure(SettleCase::Statement, doing); };
    // A row that is not, or no longer, what the list showed: nothing is written.
    auto changed = [](const QString& reason) {
        return Failure::Of(FailureKind::Stale, SettleCase::RowChanged, reason);
    };
    // A deposit above 0 that the return clears is handed back: a 退押金 row of the journal.
    auto returnDeposit = [&](qint64 id, Money deposit) {
        return deposit <= Money() || RecordTill(db, request.when, request.operatorName, request.memberNumber,
                                                id, Words::TillDepositReturned, deposit);
    };

    TransactionGuard transaction(db);
    if (!transaction.started()) return failed(QStringLiteral("the transaction could not be begun"));

    if (request.payment == PaymentChoice::Account) {
        const ResultSet member =
            db.Query(QStringLiteral("SELECT zfje, hyid FROM hyk WHERE hyid = ?"), {request.memberNumber});
        if (!member.ok()) return failed(QStringLiteral("the member's balance could not be read"));
        if (member.AtEnd())
            return Failure::Of(FailureKind::Stale, SettleCase::MemberGone,
                               QStringLiteral("member %1 no longer exists").arg(request.memberNumber));
        const double balance = member.Number();
        const AccountDebitResult debit = AccountDebit(balance, settled.rentTotal.toDouble());
        if (!debit.covered)
            return Failure::Of(FailureKind::Refused, SettleCase::AccountShort,
                               QStringLiteral("the balance %1 does not cover the rent %2")
                                   .arg(TwoDecimalText(balance), settled.rentTotal.twoDecimalText()),
                               {TwoDecimalText(balance), settled.rentTotal.twoDecimalText(),
                                TwoDecimalText(debit.shortage)});
        settled.newBalance = debit.newBalance;
        if (!db.Execute(QStringLiteral("UPDATE hyk SET zfje = ? WHERE hyid = ?"),
                        {debit.newBalance, request.memberNumber}))
            return failed(QStringLiteral("the balance could not be written"));
        if (const Result<> trail = Members::RecordAccountChange(
                db, member.ReadField(2).toString(), Words::AccountRentTaken, -settled.rentTotal.toDouble(),
                debit.newBalance, request.operatorName, request.when);
            !trail)
            return trail.failure();
    }

    for (const SettlementRow& row : request.returning) {
        const qint64 id = row.id;
        // The deposit goes back with the book: what the rental held is what the slip and the till journal
        // say was handed back.
        const ResultSet held = db.Query(QStringLiteral("SELECT bsyj FROM zjk WHERE id = ?"), {id});
        if (!held.ok()) return failed(QStringLiteral("rental %1 could not be read").arg(id));
        const Money deposit = Money::FromNumber(held.Number());
        // Only a rental of this member that is still out is taken back: the same copy is never returned
        // twice, and a row of another member's list changes nothing.
        if (!db.Execute(
                QStringLiteral("UPDATE zjk SET hf = '已还', hsrq = ?, hjzj = ?, zjts = ?, qf = ?, bsyj = 0 "
                               "WHERE id = ? AND hyid = ? AND hf = '未还'"),
                {request.today, row.rent.toDouble(), row.days, paid, id, request.memberNumber}))
            return failed(QStringLiteral("rental %1 could not be taken back").arg(id));
        if (db.changes() != 1)
            return changed(
                QStringLiteral("rental %1 is no longer out to member %2").arg(id).arg(request.memberNumber));
        // The copy that goes back in stock is the rental's own, whatever number the row showed.
        const ResultSet rental = db.Query(QStringLiteral("SELECT tsid FROM zjk WHERE id = ?"), {id});
        if (!rental.ok() || rental.AtEnd())
            return failed(QStringLiteral("rental %1 could not be read").arg(id));
        if (!db.Execute(QStringLiteral("UPDATE tsk SET cjh = '在库' WHERE tsid = ?"), {rental.ReadField(1)}))
            return failed(QStringLiteral("the copy could not be put back in stock"));
        if (!RecordTill(db, request.when, request.operatorName, request.memberNumber, id,
                        ReturnedRentKind(request.payment), row.rent) ||
            !returnDeposit(id, deposit))
            return failed(QStringLiteral("the return could not be written to the till journal"));
        settled.returnedIds << id;
        settled.depositReturned += deposit;
    }

    for (const SettlementRow& row : request.debts) {
        const qint64 id = row.id;
        const ResultSet before = db.Query(QStringLiteral("SELECT bsyj FROM zjk WHERE id = ?"), {id});
        if (!before.ok()) return failed(QStringLiteral("rental %1 could not be read").arg(id));
        if (!db.Execute(QStringLiteral("UPDATE zjk SET qf = ?, bsyj = 0 "
                                       "WHERE id = ? AND hyid = ? AND hf = '已还' AND qf = '未清'"),
                        {paid, id, request.memberNumber}))
            return failed(QStringLiteral("the debt of rental %1 could not be settled").arg(id));
        if (db.changes() != 1)
            return changed(
                QStringLiteral("rental %1 is no longer owed by member %2").arg(id).arg(request.memberNumber));
        // A debt kept owing changes no money; one paid is paid in cash or from the account.
        if (request.payment != PaymentChoice::Owe &&
            !RecordTill(
                db, request.when, request.operatorName, request.memberNumber, id,
                request.payment == PaymentChoice::Account ? Words::TillDebtAccount : Words::TillDebtCash,
                row.rent))
            return failed(QStringLiteral("the debt could not be written to the till journal"));
        const Money deposit = Money::FromNumber(before.Number());
        if (!returnDeposit(id, deposit))
            return failed(QStringLiteral("the deposit could not be written to the till journal"));
        settled.settledIds << id;
        settled.depositReturned += deposit;
    }

    // Committed through the database, so that a commit that fails keeps its reason; the guard then
    // rolls back as it goes.
    if (!db.CommitTransaction()) return failed(QStringLiteral("the return could not be committed"));
    return settled;
}

}  // namespace RentalCounter
