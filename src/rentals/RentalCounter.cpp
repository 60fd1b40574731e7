#include "rentals/RentalCounter.h"

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Words.h"
#include "members/Accounts.h"

namespace RentalCounter {

namespace {

// Runs a statement that must change exactly one row.
bool ChangeOneRow(Database& db, const QString& sql, const QVariantList& params) {
    return db.Execute(sql, params) && db.changes() == 1;
}

QString FailureText(Database& db, const QString& what) {
    return db.lastError().isEmpty() ? what : db.lastError();
}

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

RentOutOutcome RentOut(Database& db, const Settings& settings, const RentOutRequest& request) {
    RentOutOutcome outcome;
    outcome.kind = ClassifyBookAge(settings, request.stocked, request.today);
    if (!IsValidNumberText(request.dailyRentText) || !IsValidNumberText(request.depositText)) {
        outcome.result = RentOutResult::InsertFailed;
        outcome.error = QStringLiteral("the daily rent or the deposit is not a number");
        return outcome;
    }
    const double deposit = NumberFromText(request.depositText);
    if (deposit > 0 && !request.when.isValid()) {
        outcome.result = RentOutResult::InsertFailed;
        outcome.error = QStringLiteral("a deposit taken needs the time of the lending");
        return outcome;
    }

    TransactionGuard transaction(db);
    if (!transaction.started() ||
        !db.Execute(
            QStringLiteral("INSERT INTO zjk (hyid, tsid, rzj, jsrq, bsyj, xjs) VALUES (?, ?, ?, ?, ?, ?)"),
            {request.memberNumber, request.bookNumber, NumberFromText(request.dailyRentText), request.today,
             deposit, outcome.kind})) {
        outcome.result = RentOutResult::InsertFailed;
        outcome.error = FailureText(db, QStringLiteral("the rental could not be written"));
        return outcome;
    }
    outcome.rentalId = db.lastInsertId();

    // Only a copy that exists and is not out can be marked; a second lending of it changes nothing.
    if (!ChangeOneRow(
            db,
            QStringLiteral("UPDATE tsk SET bjcs = bjcs + 1, cjh = '出借' WHERE tsid = ? AND cjh <> '出借'"),
            {request.bookNumber}) ||
        !ChangeOneRow(db, QStringLiteral("UPDATE hyk SET jsbs = jsbs + 1 WHERE hyid = ?"),
                      {request.memberNumber})) {
        outcome.result = RentOutResult::MarkFailed;
        outcome.error =
            FailureText(db, QStringLiteral("the copy is out or missing, or the member is missing"));
        outcome.rentalId = 0;
        return outcome;
    }
    if (deposit > 0 && !RecordTill(db, request.when, request.operatorName, request.memberNumber,
                                   outcome.rentalId, Words::TillDepositTaken, Money::FromNumber(deposit))) {
        outcome.result = RentOutResult::InsertFailed;
        outcome.error =
            FailureText(db, QStringLiteral("the deposit could not be written to the till journal"));
        outcome.rentalId = 0;
        return outcome;
    }
    if (!transaction.commit()) {
        outcome.result = RentOutResult::InsertFailed;
        outcome.error = FailureText(db, QStringLiteral("the rental could not be committed"));
        outcome.rentalId = 0;
        return outcome;
    }
    outcome.result = RentOutResult::Rented;
    return outcome;
}

SettlementOutcome ReturnAndSettle(Database& db, const SettlementRequest& request) {
    SettlementOutcome outcome;
    if (request.returning.isEmpty() && request.debts.isEmpty()) {
        outcome.result = SettlementResult::NothingSelected;
        return outcome;
    }
    for (const QVector<SettlementRow>* part : {&request.returning, &request.debts})
        for (const SettlementRow& row : *part) outcome.rentTotal += row.rent;
    const QString paid = (request.payment == PaymentChoice::Owe ? Words::Unpaid : Words::Paid).toString();

    auto fail = [&](const QString& what) {
        outcome.result = SettlementResult::Failed;
        outcome.error = FailureText(db, what);
        outcome.returnedIds.clear();  // nothing was
        outcome.settledIds.clear();
        outcome.depositReturned = Money();
        return outcome;
    };

    if (!request.when.isValid()) return fail(QStringLiteral("a settlement needs the time of the return"));
    // A deposit above 0 that the return clears is handed back: a 退押金 row of the journal.
    auto returnDeposit = [&](qint64 id, Money deposit) {
        return deposit <= Money() || RecordTill(db, request.when, request.operatorName, request.memberNumber,
                                                id, Words::TillDepositReturned, deposit);
    };

    TransactionGuard transaction(db);
    if (!transaction.started()) return fail(QStringLiteral("no transaction"));

    if (request.payment == PaymentChoice::Account) {
        const ResultSet member =
            db.Query(QStringLiteral("SELECT zfje, hyid FROM hyk WHERE hyid = ?"), {request.memberNumber});
        if (member.AtEnd()) return fail(QStringLiteral("the member no longer exists"));
        outcome.storedBalance = member.Number();
        const AccountDebitResult debit = AccountDebit(outcome.storedBalance, outcome.rentTotal.toDouble());
        if (!debit.covered) {
            transaction.rollback();
            outcome.result = SettlementResult::AccountShort;
            outcome.shortage = debit.shortage;
            return outcome;
        }
        outcome.newBalance = debit.newBalance;
        if (!ChangeOneRow(db, QStringLiteral("UPDATE hyk SET zfje = ? WHERE hyid = ?"),
                          {debit.newBalance, request.memberNumber}))
            return fail(QStringLiteral("the balance could not be written"));
        if (const Result<> trail = Members::RecordAccountChange(
                db, member.ReadField(2).toString(), Words::AccountRentTaken, -outcome.rentTotal.toDouble(),
                debit.newBalance, request.operatorName, request.when);
            !trail)
            return fail(trail.failure().reason);
    }

    for (const SettlementRow& row : request.returning) {
        const qint64 id = row.id;
        if (id <= 0) return fail(QStringLiteral("a returned row holds no rental"));
        // The deposit goes back with the book: what the rental held is what the slip and the till journal
        // say was handed back.
        const ResultSet held = db.Query(QStringLiteral("SELECT bsyj FROM zjk WHERE id = ?"), {id});
        if (!held.ok()) return fail(QStringLiteral("rental %1 could not be read").arg(id));
        const Money deposit = Money::FromNumber(held.Number());
        // Only a rental of this member that is still out is taken back: the same copy is never returned
        // twice, and a row of another member's list changes nothing.
        if (!ChangeOneRow(
                db,
                QStringLiteral("UPDATE zjk SET hf = '已还', hsrq = ?, hjzj = ?, zjts = ?, qf = ?, bsyj = 0 "
                               "WHERE id = ? AND hyid = ? AND hf = '未还'"),
                {request.today, row.rent.toDouble(), row.days, paid, id, request.memberNumber}))
            return fail(QStringLiteral("rental %1 is not out to this member").arg(id));
        // The copy that goes back in stock is the rental's own, whatever number the row showed.
        const ResultSet rental = db.Query(QStringLiteral("SELECT tsid FROM zjk WHERE id = ?"), {id});
        if (!rental.ok() || rental.AtEnd())
            return fail(QStringLiteral("rental %1 could not be read").arg(id));
        if (!db.Execute(QStringLiteral("UPDATE tsk SET cjh = '在库' WHERE tsid = ?"), {rental.ReadField(1)}))
            return fail(QStringLiteral("the copy could not be put back in stock"));
        if (!RecordTill(db, request.when, request.operatorName, request.memberNumber, id,
                        ReturnedRentKind(request.payment), row.rent) ||
            !returnDeposit(id, deposit))
            return fail(QStringLiteral("the return could not be written to the till journal"));
        outcome.returnedIds << id;
        outcome.depositReturned += deposit;
    }

    for (const SettlementRow& row : request.debts) {
        const qint64 id = row.id;
        if (id <= 0) return fail(QStringLiteral("a settled row holds no rental"));
        const ResultSet before = db.Query(QStringLiteral("SELECT bsyj FROM zjk WHERE id = ?"), {id});
        if (!before.ok()) return fail(QStringLiteral("rental %1 could not be read").arg(id));
        if (!ChangeOneRow(db,
                          QStringLiteral("UPDATE zjk SET qf = ?, bsyj = 0 "
                                         "WHERE id = ? AND hyid = ? AND hf = '已还' AND qf = '未清'"),
                          {paid, id, request.memberNumber}))
            return fail(QStringLiteral("rental %1 is not owed by this member").arg(id));
        // A debt kept owing changes no money; one paid is paid in cash or from the account.
        if (request.payment != PaymentChoice::Owe &&
            !RecordTill(
                db, request.when, request.operatorName, request.memberNumber, id,
                request.payment == PaymentChoice::Account ? Words::TillDebtAccount : Words::TillDebtCash,
                row.rent))
            return fail(QStringLiteral("the debt could not be written to the till journal"));
        const Money deposit = Money::FromNumber(before.Number());
        if (!returnDeposit(id, deposit))
            return fail(QStringLiteral("the deposit could not be written to the till journal"));
        outcome.settledIds << id;
        outcome.depositReturned += deposit;
    }

    if (!transaction.commit()) return fail(QStringLiteral("the return could not be committed"));
    outcome.result = SettlementResult::Settled;
    return outcome;
}

}  // namespace RentalCounter
