#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVector>
#include <functional>
#include <optional>

#include "data/Failure.h"

class Database;

// The members' prepaid accounts (hyk.zfje) and their trail (zhmx): every change of a balance writes one
// trail row in the same transaction as the change. A top-up and a refund are whole operations and own
// their transaction; the other changes (the opening amount, a balance set by hand, the rent taken at the
// counter) are part of a larger operation, whose transaction the caller holds while it calls the
// recording functions here.
namespace Members {

// The largest sum of money a box may hold, in 元 (exclusive).
inline constexpr double kMoneyLimit = 1e9;

// A sum of money as typed into a box: one decimal number (IsValidNumberText) in whole cents ("50",
// "50.00", "-3.5", "7.250"), smaller than kMoneyLimit either way; the value rounded to the cent. "", "abc",
// "1e400", "0.005" and "1" followed by 400 zeros are not sums of money.
std::optional<double> MoneyFromText(const QString& text);

// Why an account change was not made: the case of its Failure. Nothing is written in any case.
enum class AccountCase {
    BadAmount = 1,  // Refused: the amount is no sum of money this booking takes
    NoSuchMember,   // NotFound: no member has this number
    NoTransaction,  // Refused: a trail row is written only inside the transaction of its change
    NoTime,         // Refused: a trail row needs the time of its change
    Statement,      // a statement failed; its kind from the database (full disk, read-only file …)
};

// A change booked: what was added to the balance (negative when taken from it) and the stored balance
// after it, read inside the transaction.
struct AccountBooking {
    double amount = 0;
    double newBalance = 0;
};

// One row of a member's account trail.
struct AccountChange {
    qint64 id = 0;
    QDateTime when;
    QString memberNumber;
    QString operatorName;
    QString kind;       // one of Words::AccountOpened ... Words::AccountSetByHand
    double amount = 0;  // added to the balance; negative for a refund, the rent taken, a lowered balance
    double balanceAfter = 0;
};

// Writes the trail row of a change the caller has just made, inside the caller's transaction (refused
// outside one, or without a valid time). The time is kept to the second.
Result<> RecordAccountChange(Database& db, const QString& memberNumber, QStringView kind, double amount,
                             double balanceAfter, const QString& operatorName, const QDateTime& when);

// The trail rows of many changes the caller has just made (an import's opening amounts), inside its
// transaction, through one prepared statement: `next` fills in the next change (its id is not used) and
// returns false after the last. Refused as RecordAccountChange refuses; the rows written.
Result<int> RecordAccountChanges(Database& db, const std::function<bool(AccountChange& change)>& next);

// Adds the amount to the member's stored balance (TopUp) or takes it from it (Refund, which may leave the
// balance below zero), with its trail row, in a transaction of its own. The amount is a positive sum of
// money (MoneyFromText): zero, "-0" and negative amounts are refused as BadAmount, since a refund is its
// own kind. The member number is the cleaned one; letter case is ignored as in every look-up. The shop's
// own balance (zsx.ye) is never touched.
Result<AccountBooking> TopUp(Database& db, const QString& memberNumber, const QString& amountText,
                             const QString& operatorName, const QDateTime& when);
Result<AccountBooking> Refund(Database& db, const QString& memberNumber, const QString& amountText,
                              const QString& operatorName, const QDateTime& when);

// The opening amount of a member just written by the caller's insert, inside its transaction: reads the
// member's stored balance and records it as an 开户 row (amount and balance after both that balance; a
// row even for 0, so that every trail starts with the opening).
Result<AccountBooking> RecordOpeningBalance(Database& db, const QString& memberNumber,
                                            const QString& operatorName, const QDateTime& when);

// A balance set by hand when the member is changed, inside the caller's update transaction: writes
// newBalance to hyk.zfje and records a 修改 row with the difference from the balance stored until then.
// When the stored balance already is newBalance, nothing is written (booked, amount 0).
Result<AccountBooking> SetBalanceByHand(Database& db, const QString& memberNumber, double newBalance,
                                        const QString& operatorName, const QDateTime& when);

// The member's trail, newest first (the later row first among rows of the same second). A query that
// failed is a failure (Statement), never an empty trail.
Result<QVector<AccountChange>> AccountTrail(Database& db, const QString& memberNumber);

}  // namespace Members
