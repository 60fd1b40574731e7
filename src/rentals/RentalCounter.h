#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include "data/Money.h"
#include "rentals/RentRules.h"

class Database;
class Settings;

// The two transactions of the counter: lending a copy to a member, and taking copies back while
// settling their rent (and earlier debts) in cash, from the member's account, or as a new debt. Each
// runs in one transaction and either changes everything it should or nothing; the outcome tells the
// window which message to show.
namespace RentalCounter {

struct RentOutRequest {
    QString memberNumber;   // cleaned
    QString bookNumber;     // cleaned
    QString dailyRentText;  // the member's daily rent for this book, as the box holds it
    QString depositText;    // the deposit for this book, as the box holds it
    QDate stocked;          // the book's stock-in date, for its new/old mark
    QDate today;
    QString operatorName;  // for the till journal
    QDateTime when;        // the time of the lending, for the till journal (needed when a deposit is taken)
};

enum class RentOutResult {
    Rented,
    InsertFailed,  // a number box holds no number, or the rental could not be written
    MarkFailed,    // the copy does not exist or is already out, or the member does not exist
};

struct RentOutOutcome {
    RentOutResult result = RentOutResult::InsertFailed;
    qint64 rentalId = 0;
    QString kind;  // "新" or "旧"
    QString error;
};

// Writes the rental (member, book, daily rent, today, deposit, new/old), marks the copy "出借" and
// raises the copy's and the member's rental counts. A copy that is already out is never lent again. A
// deposit above 0 is written to the till journal (收押金) in the same transaction.
RentOutOutcome RentOut(Database& db, const Settings& settings, const RentOutRequest& request);

// A ticked row of the list.
struct SettlementRow {
    qint64 id = 0;       // the rental
    QString bookNumber;  // tsid as the list shows it; a return puts back the copy of the rental record
    qint64 days = 0;     // days charged
    Money rent;          // rent charged
};

struct SettlementRequest {
    QString memberNumber;  // cleaned
    PaymentChoice payment = PaymentChoice::Cash;
    QVector<SettlementRow> returning;  // rentals still out, taken back now
    QVector<SettlementRow> debts;      // rentals returned earlier whose rent is settled now
    QDate today;
    QString operatorName;  // for the till journal and, with the account choice, the account trail
    QDateTime when;        // the time of the return, for both; a settlement without it fails
};

enum class SettlementResult {
    Settled,
    NothingSelected,
    AccountShort,  // nothing written; the member's stored balance does not cover the rent
    Failed,        // a statement failed, or a rental or the member is no longer as the list showed it
};

struct SettlementOutcome {
    SettlementResult result = SettlementResult::Failed;
    Money rentTotal;           // the rent of every given row
    double storedBalance = 0;  // the member's balance read in the transaction (account choice)
    double newBalance = 0;     // after the debit
    double shortage = 0;       // when short
    // When settled: the rentals taken back and the debts paid, in the request's order, and the deposits
    // handed back for them as the rentals held them before the return.
    QVector<qint64> returnedIds;
    QVector<qint64> settledIds;
    Money depositReturned;
    QString error;
};

// Takes the returning copies back (returned today with their days and rent, deposit handed back, paid
// unless owed, the rental's own copy back in stock) and marks the debts paid. Every row must be a rental
// of the request's member in the state its list showed (still out, or returned and owed); any other row
// fails the whole settlement and nothing is written. With the account choice the rent is taken
// from the balance stored in the database, read inside the transaction, and the member's account trail
// gets its 扣租 row in the same transaction.
// The till journal gets, in the same transaction, a row for the rent of every returned copy (现金租金,
// 帐户租金 or 欠租, also when the rent is 0), one for every debt paid (现金还欠 or 帐户还欠) and one for
// every deposit handed back (退押金: the rental's deposit above 0 before it is cleared).
SettlementOutcome ReturnAndSettle(Database& db, const SettlementRequest& request);

}  // namespace RentalCounter
