#include "members/Accounts.h"

#include <cmath>

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Words.h"

namespace Members {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The member's number as stored and its stored balance, read inside the caller's transaction.
struct StoredAccount {
    AccountResult result = AccountResult::Failed;
    QString number;
    double balance = 0;
};

StoredAccount ReadAccount(Database& db, const QString& memberNumber, QString* error) {
    StoredAccount account;
    const ResultSet row =
        db.Query(QStringLiteral("SELECT hyid, zfje FROM hyk WHERE hyid = ?"), {memberNumber});
    if (!row.ok()) {
        *error = db.lastError();
        return account;
    }
    if (row.AtEnd()) {
        account.result = AccountResult::NoSuchMember;
        *error = QStringLiteral("no member has the number %1").arg(memberNumber);
        return account;
    }
    account.result = AccountResult::Booked;
    account.number = row.ReadField(1).toString();
    account.balance = row.Number(2);
    return account;
}

bool RequireTransaction(Database& db, QString* error) {
    if (db.inTransaction()) return true;
    *error = QStringLiteral("an account change is written inside the transaction of its operation");
    return false;
}

// A top-up (sign 1) or a refund (sign -1) of a positive amount, in a transaction of its own.
AccountOutcome Book(Database& db, const QString& memberNumber, const QString& amountText, int sign,
                    QStringView kind, const QString& operatorName, const QDateTime& when) {
    AccountOutcome outcome;
    const std::optional<double> amount = MoneyFromText(amountText);
    if (!amount || *amount <= 0 || amountText.trimmed().startsWith(u'-')) {
        outcome.result = AccountResult::BadAmount;
        outcome.error = QStringLiteral("the amount is not a positive sum of money: %1").arg(amountText);
        return outcome;
    }
    outcome.amount = sign * *amount;

    TransactionGuard transaction(db);
    if (!transaction.started()) {
        outcome.error = db.lastError();
        return outcome;
    }
    // Added to the value stored now, never to one shown earlier: a booking made meanwhile from another
    // window or program is kept.
    if (!db.Execute(QStringLiteral("UPDATE hyk SET zfje = zfje + ? WHERE hyid = ?"),
                    {outcome.amount, memberNumber})) {
        outcome.error = db.lastError();
        return outcome;
    }
    if (db.changes() == 0) {
        outcome.result = AccountResult::NoSuchMember;
        outcome.error = QStringLiteral("no member has the number %1").arg(memberNumber);
        return outcome;
    }
    const StoredAccount account = ReadAccount(db, memberNumber, &outcome.error);
    if (account.result != AccountResult::Booked ||
        !RecordAccountChange(db, account.number, kind, outcome.amount, account.balance, operatorName, when,
                             &outcome.error))
        return outcome;
    if (!transaction.commit()) {
        outcome.error = db.lastError();
        return outcome;
    }
    outcome.newBalance = account.balance;
    outcome.result = AccountResult::Booked;
    return outcome;
}

}  // namespace

std::optional<double> MoneyFromText(const QString& text) {
    if (!IsValidNumberText(text)) return std::nullopt;
    // Nothing finer than a cent: the digits after the second decimal may only be zeros.
    const QString trimmed = text.trimmed();
    const qsizetype point = trimmed.indexOf(u'.');
    if (point >= 0) {
        for (qsizetype i = point + 3; i < trimmed.size(); ++i) {
            if (trimmed[i] != u'0') return std::nullopt;
        }
    }
    const double value = NumberFromText(trimmed);
    if (!std::isfinite(value) || std::abs(value) >= kMoneyLimit) return std::nullopt;
    return RoundToCent(value);
}

bool RecordAccountChange(Database& db, const QString& memberNumber, QStringView kind, double amount,
                         double balanceAfter, const QString& operatorName, const QDateTime& when,
                         QString* error) {
    QString reason;
    if (!RequireTransaction(db, &reason)) {
        if (error) *error = reason;
        return false;
    }
    if (!when.isValid()) {
        if (error) *error = QStringLiteral("an account change needs the time it was made");
        return false;
    }
    if (!db.Execute(QStringLiteral("INSERT INTO zhmx (sj, hyid, czy, lb, je, ye) VALUES (?, ?, ?, ?, ?, ?)"),
                    {when.toString(kTimeFormat), memberNumber, operatorName, kind.toString(), amount,
                     balanceAfter})) {
        if (error) *error = db.lastError();
        return false;
    }
    return true;
}

AccountOutcome TopUp(Database& db, const QString& memberNumber, const QString& amountText,
                     const QString& operatorName, const QDateTime& when) {
    return Book(db, memberNumber, amountText, 1, Words::AccountToppedUp, operatorName, when);
}

AccountOutcome Refund(Database& db, const QString& memberNumber, const QString& amountText,
                      const QString& operatorName, const QDateTime& when) {
    return Book(db, memberNumber, amountText, -1, Words::AccountRefunded, operatorName, when);
}

AccountOutcome RecordOpeningBalance(Database& db, const QString& memberNumber, const QString& operatorName,
                                    const QDateTime& when) {
    AccountOutcome outcome;
    if (!RequireTransaction(db, &outcome.error)) return outcome;
    const StoredAccount account = ReadAccount(db, memberNumber, &outcome.error);
    outcome.result = account.result;
    if (account.result != AccountResult::Booked) return outcome;
    if (!RecordAccountChange(db, account.number, Words::AccountOpened, account.balance, account.balance,
                             operatorName, when, &outcome.error)) {
        outcome.result = AccountResult::Failed;
        return outcome;
    }
    outcome.amount = account.balance;
    outcome.newBalance = account.balance;
    return outcome;
}

AccountOutcome SetBalanceByHand(Database& db, const QString& memberNumber, double newBalance,
                                const QString& operatorName, const QDateTime& when) {
    AccountOutcome outcome;
    if (!std::isfinite(newBalance) || std::abs(newBalance) >= kMoneyLimit) {
        outcome.result = AccountResult::BadAmount;
        outcome.error = QStringLiteral("the balance is not a sum of money");
        return outcome;
    }
    if (!RequireTransaction(db, &outcome.error)) return outcome;
    const StoredAccount account = ReadAccount(db, memberNumber, &outcome.error);
    outcome.result = account.result;
    if (account.result != AccountResult::Booked) return outcome;
    outcome.newBalance = account.balance;
    if (NearlyEqual(account.balance, newBalance)) return outcome;

    outcome.result = AccountResult::Failed;
    outcome.amount = RoundToCent(newBalance - account.balance);
    if (!db.Execute(QStringLiteral("UPDATE hyk SET zfje = ? WHERE hyid = ?"), {newBalance, account.number}) ||
        db.changes() != 1) {
        outcome.error = db.lastError();
        return outcome;
    }
    if (!RecordAccountChange(db, account.number, Words::AccountSetByHand, outcome.amount, newBalance,
                             operatorName, when, &outcome.error))
        return outcome;
    outcome.newBalance = newBalance;
    outcome.result = AccountResult::Booked;
    return outcome;
}

AccountTrailRows AccountTrail(Database& db, const QString& memberNumber) {
    AccountTrailRows trail;
    ResultSet rows = db.Query(QStringLiteral("SELECT id, sj, hyid, czy, lb, je, ye FROM zhmx WHERE hyid = ? "
                                             "ORDER BY sj DESC, id DESC"),
                              {memberNumber});
    if (!rows.ok()) {
        trail.error = db.lastError();
        return trail;
    }
    for (; !rows.AtEnd(); rows.MoveNext()) {
        AccountChange change;
        change.id = rows.ReadField(1).toLongLong();
        change.when = QDateTime::fromString(rows.ReadField(2).toString(), kTimeFormat);
        change.memberNumber = rows.ReadField(3).toString();
        change.operatorName = rows.ReadField(4).toString();
        change.kind = rows.ReadField(5).toString();
        change.amount = rows.Number(6);
        change.balanceAfter = rows.Number(7);
        trail.changes << change;
    }
    trail.ok = true;
    return trail;
}

}  // namespace Members
