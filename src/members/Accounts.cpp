/*
 * Keeps member balances in hyk.zfje and writes one trail row in zhmx for each change. Book backs
 * both TopUp and Refund: it parses the amount and opens its own transaction. Inside it, Book adds
 * the signed amount in SQL, rereads the stored balance and writes the trail row before committing.
 * RecordOpeningBalance and SetBalanceByHand instead need the caller's open transaction, which
 * RequireTransaction checks. They write through RecordAccountChange, which feeds one change into
 * the batch writer RecordAccountChanges. AccountTrail reads a member's trail back, newest first.
 */
#include "members/Accounts.h"

#include <cmath>
#include <utility>

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Words.h"

namespace Members {

namespace {

// Trail times are stored as text, to the second; AccountTrail parses them with this same format.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

Failure NoSuchMember(const QString& memberNumber) {
    return Failure::Of(FailureKind::NotFound, AccountCase::NoSuchMember,
                       QStringLiteral("no member has the number %1").arg(memberNumber));
}

// The member's number as stored and its stored balance, read inside the caller's transaction.
struct StoredAccount {
    // The number as stored; trail rows are written with this one rather than with the number the
    // caller passed.
    QString number;
    double balance = 0;
};

// A failed query is a Statement failure, and an empty result is NoSuchMember.
Result<StoredAccount> ReadAccount(Database& db, const QString& memberNumber) {
    const ResultSet row =
        db.Query(QStringLiteral("SELECT hyid, zfje FROM hyk WHERE hyid = ?"), {memberNumber});
    if (!row.ok()) return db.failure(AccountCase::Statement, QStringLiteral("the account could not be read"));
    if (row.AtEnd()) return NoSuchMember(memberNumber);
    // Fields are numbered from 1: field 1 is hyid and field 2 is zfje.
    return StoredAccount{row.ReadField(1).toString(), row.Number(2)};
}

Failure NoTime() {
    return Failure::Of(FailureKind::Refused, AccountCase::NoTime,
                       QStringLiteral("an account change needs the time it was made"));
}

// Gives no failure while a transaction is open, so callers return the failure only when one is
// present.
std::optional<Failure> RequireTransaction(Database& db) {
    if (db.inTransaction()) return std::nullopt;
    return Failure::Of(
        FailureKind::Refused, AccountCase::NoTransaction,
        QStringLiteral("an account change is written inside the transaction of its operation"));
}

// A top-up (sign 1) or a refund (sign -1) of a positive amount, in a transaction of its own.
Result<AccountBooking> Book(Database& db, const QString& memberNumber, const QString& amountText, int sign,
                            QStringView kind, const QString& operatorName, const QDateTime& when) {
    const std::optional<double> amount = MoneyFromText(amountText);
    // Refuses zero, negatives and any text starting with a minus, so the sign comes only from
    // `sign`: "-5" is BadAmount for a refund as well.
    if (!amount || *amount <= 0 || amountText.trimmed().startsWith(u'-'))
        return Failure::Of(FailureKind::Refused, AccountCase::BadAmount,
                           QStringLiteral("the amount is not a positive sum of money: %1").arg(amountText));
    AccountBooking booking;
    // For example, a Refund of "12.5" books -12.5.
    booking.amount = sign * *amount;

    // Each early return below leaves the guard to roll back whatever was written.
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(AccountCase::Statement, QStringLiteral("the booking could not begin"));
    // Added to the value stored now, never to one shown earlier: a booking made meanwhile from another
    // window or program is kept.
    if (!db.Execute(QStringLiteral("UPDATE hyk SET zfje = zfje + ? WHERE hyid = ?"),
                    {booking.amount, memberNumber}))
        return db.failure(AccountCase::Statement, QStringLiteral("the balance could not be written"));
    // No changed row means no member matched; the guard rolls back the empty update.
    if (db.changes() == 0) return NoSuchMember(memberNumber);
    // Reread after the update and inside the transaction, so the balance that is recorded and
    // returned is the one stored.
    const Result<StoredAccount> account = ReadAccount(db, memberNumber);
    if (!account) return account.failure();
    if (Result<> row = RecordAccountChange(db, account->number, kind, booking.amount, account->balance,
                                           operatorName, when);
        !row)
        return row.failure();
    // Committed here, not by the guard: a COMMIT that fails is read before the guard's rollback.
    if (!db.CommitTransaction())
        return db.failure(AccountCase::Statement, QStringLiteral("the booking could not be committed"));
    booking.newBalance = account->balance;
    return booking;
}

}  // namespace

// For example, "7.250" is accepted because only a zero follows the cents, "0.005" is refused, and
// "12.3" gives 12.30.
std::optional<double> MoneyFromText(const QString& text) {
    if (!IsValidNumberText(text)) return std::nullopt;
    // Nothing finer than a cent: the digits after the second decimal may only be zeros.
    const QString trimmed = text.trimmed();
    const qsizetype point = trimmed.indexOf(u'.');
    if (point >= 0) {
        // Starts two digits after the point: for "7.250" only the final "0" is checked.
        for (qsizetype i = point + 3; i < trimmed.size(); ++i) {
            if (trimmed[i] != u'0') return std::nullopt;
        }
    }
    const double value = NumberFromText(trimmed);
    // The limit is exclusive in both directions, so both 1e9 and -1e9 are refused.
    if (!std::isfinite(value) || std::abs(value) >= kMoneyLimit) return std::nullopt;
    return RoundToCent(value);
}

Result<> RecordAccountChange(Database& db, const QString& memberNumber, QStringView kind, double amount,
                             double balanceAfter, const QString& operatorName, const QDateTime& when) {
    // Checked before the statement is prepared, so that a refusal is told as one whatever the disk does.
    if (std::optional<Failure> outside = RequireTransaction(db)) return *outside;
    if (!when.isValid()) return NoTime();
    // Makes the callback hand over exactly one change and then end the batch.
    bool given = false;
    const Result<int> written = RecordAccountChanges(db, [&](AccountChange& change) {
        // std::exchange returns the old flag: false on the first call and true on every later one.
        if (std::exchange(given, true)) return false;
        change.memberNumber = memberNumber;
        change.kind = kind.toString();
        change.amount = amount;
        change.balanceAfter = balanceAfter;
        change.operatorName = operatorName;
        change.when = when;
        return true;
    });
    if (!written) return written.failure();
    return Done{};
}

Result<int> RecordAccountChanges(Database& db, const std::function<bool(AccountChange& change)>& next) {
    if (std::optional<Failure> outside = RequireTransaction(db)) return *outside;
    // Set when a change arrives without a valid time. That change ends the batch unwritten and is
    // reported as NoTime afterwards.
    bool timeless = false;
    int written = 0;
    // Declared outside the callback so that the failure message names the member of the last
    // change filled.
    AccountChange change;
    const bool ran = db.ExecuteBatch(
        QStringLiteral("INSERT INTO zhmx (sj, hyid, czy, lb, je, ye) VALUES (?, ?, ?, ?, ?, ?)"),
        [&](QVariantList& row) {
            // Reset on each call, so a field that next leaves unset never carries over from the
            // previous change.
            change = AccountChange{};
            if (!next(change)) return false;
            // Rows already handed to the batch before a timeless change stay in the caller's
            // transaction.
            if ((timeless = !change.when.isValid())) return false;
            row = {change.when.toString(kTimeFormat),
                   change.memberNumber,
                   change.operatorName,
                   change.kind,
                   change.amount,
                   change.balanceAfter};
            // Counts only the rows actually bound to the statement.
            ++written;
            return true;
        });
    if (!ran)
        return db.failure(
            AccountCase::Statement,
            QStringLiteral("the trail row of member %1 could not be written").arg(change.memberNumber));
    // Checked after the statement result, so a statement failure is reported ahead of NoTime.
    if (timeless) return NoTime();
    return written;
}

Result<AccountBooking> TopUp(Database& db, const QString& memberNumber, const QString& amountText,
                             const QString& operatorName, const QDateTime& when) {
    return Book(db, memberNumber, amountText, 1, Words::AccountToppedUp, operatorName, when);
}

Result<AccountBooking> Refund(Database& db, const QString& memberNumber, const QString& amountText,
                              const QString& operatorName, const QDateTime& when) {
    return Book(db, memberNumber, amountText, -1, Words::AccountRefunded, operatorName, when);
}

Result<AccountBooking> RecordOpeningBalance(Database& db, const QString& memberNumber,
                                            const QString& operatorName, const QDateTime& when) {
    // Checked before any read, so nothing here runs outside a transaction.
    if (std::optional<Failure> outside = RequireTransaction(db)) return *outside;
    const Result<StoredAccount> account = ReadAccount(db, memberNumber);
    if (!account) return account.failure();
    // The amount and the balance after are both the stored balance: an opening of 50 writes a row
    // of +50 leaving 50, and an opening of 0 still writes a row.
    if (Result<> row = RecordAccountChange(db, account->number, Words::AccountOpened, account->balance,
                                           account->balance, operatorName, when);
        !row)
        return row.failure();
    return AccountBooking{account->balance, account->balance};
}

Result<AccountBooking> SetBalanceByHand(Database& db, const QString& memberNumber, double newBalance,
                                        const QString& operatorName, const QDateTime& when) {
    // Unlike typed amounts, zero and negative balances pass here; only non-finite values and
    // values at or beyond the limit are refused.
    if (!std::isfinite(newBalance) || std::abs(newBalance) >= kMoneyLimit)
        return Failure::Of(FailureKind::Refused, AccountCase::BadAmount,
                           QStringLiteral("the balance is not a sum of money"));
    if (std::optional<Failure> outside = RequireTransaction(db)) return *outside;
    const Result<StoredAccount> account = ReadAccount(db, memberNumber);
    if (!account) return account.failure();
    // Equal within NearlyEqual: no update and no trail row are written; the booking reports 0 and
    // the stored balance.
    if (NearlyEqual(account->balance, newBalance)) return AccountBooking{0, account->balance};

    // For example, a stored 30 and a new 25.5 give a trail amount of -4.5.
    const double difference = RoundToCent(newBalance - account->balance);
    if (!db.Execute(QStringLiteral("UPDATE hyk SET zfje = ? WHERE hyid = ?"), {newBalance, account->number}))
        return db.failure(AccountCase::Statement, QStringLiteral("the balance could not be written"));
    // Read a moment ago in this transaction: the row cannot have gone since.
    if (db.changes() != 1) return NoSuchMember(memberNumber);
    if (Result<> row = RecordAccountChange(db, account->number, Words::AccountSetByHand, difference,
                                           newBalance, operatorName, when);
        !row)
        return row.failure();
    return AccountBooking{difference, newBalance};
}

Result<QVector<AccountChange>> AccountTrail(Database& db, const QString& memberNumber) {
    // id breaks ties between rows with the same second.
    ResultSet rows = db.Query(QStringLiteral("SELECT id, sj, hyid, czy, lb, je, ye FROM zhmx WHERE hyid = ? "
                                             "ORDER BY sj DESC, id DESC"),
                              {memberNumber});
    if (!rows.ok()) return db.failure(AccountCase::Statement, QStringLiteral("the trail could not be read"));
    QVector<AccountChange> changes;
    for (; !rows.AtEnd(); rows.MoveNext()) {
        AccountChange change;
        change.id = rows.ReadField(1).toLongLong();
        // A stored time in any other format gives an invalid QDateTime, not a failure.
        change.when = QDateTime::fromString(rows.ReadField(2).toString(), kTimeFormat);
        change.memberNumber = rows.ReadField(3).toString();
        change.operatorName = rows.ReadField(4).toString();
        change.kind = rows.ReadField(5).toString();
        change.amount = rows.Number(6);
        change.balanceAfter = rows.Number(7);
        changes << change;
    }
    return changes;
}

}  // namespace Members
