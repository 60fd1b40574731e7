#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include "data/Failure.h"
#include "data/Money.h"
#include "rentals/RentRules.h"

class Database;
class Settings;

// The two transactions of the counter: lending a copy to a member, and taking copies back while
// settling their rent (and earlier debts) in cash, from the member's account, or as a new debt. Each
// runs in one transaction and either changes everything it should or nothing; a failure says its kind
// and the service's case, for the window to say it in its words.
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

// Why a lending did not happen (the failure's code).
enum class RentOutCase {
    BadNumbers = 1,  // refused: the daily rent or the deposit is no number
    NoTime,          // refused: a deposit taken needs the time of the lending
    NoSuchMember,    // not found: the member has no record
    NoSuchBook,      // not found: the copy has no record
    AlreadyOut,      // conflict: the copy is out (lent meanwhile, perhaps at another counter)
    Statement,       // a statement failed; the kind says how (the disk full, the file read-only …)
};

// A rental written.
struct RentedOut {
    qint64 rentalId = 0;
    QString kind;  // "新" or "旧"
};

// Writes the rental (member, book, daily rent, today, deposit, new/old), marks the copy "出借" and
// raises the copy's and the member's rental counts. A copy that is already out is never lent again. A
// deposit above 0 is written to the till journal (收押金) in the same transaction.
Result<RentedOut> RentOut(Database& db, const Settings& settings, const RentOutRequest& request);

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

// Why a settlement did not happen (the failure's code).
enum class SettleCase {
    NothingSelected = 1,  // refused: no row handed in
    NoTime,               // refused: a settlement needs the time of the return
    AccountShort,         // refused: the stored balance does not cover the rent; the values are the
                          // balance, the rent and the shortage, each with two decimals
    MemberGone,           // stale: the member paying from the account no longer has a record
    RowChanged,           // stale: a row is no longer as the list showed it (returned or settled
                          // meanwhile by another window or program, gone, another member's, no rental)
    Statement,            // a statement failed; the kind says how
};

// What a settlement did.
struct Settlement {
    Money rentTotal;        // the rent of every given row
    double newBalance = 0;  // the member's balance after the debit (account choice)
    // The rentals taken back and the debts paid, in the request's order, and the deposits handed back
    // for them as the rentals held them before the return.
    QVector<qint64> returnedIds;
    QVector<qint64> settledIds;
    Money depositReturned;
};

// Takes the returning copies back (returned today with their days and rent, deposit handed back, paid
// unless owed, the rental's own copy back in stock) and marks the debts paid. Every row must be a rental
// of the request's member in the state its list showed (still out, or returned and owed); any other row
// fails the whole settlement as stale (RowChanged) and nothing is written. With the account choice the rent
// is taken from the balance stored in the database, read inside the transaction, and the member's account
// trail gets its 扣租 row in the same transaction. The till journal gets, in the same transaction, a row for
// the rent of every returned copy (现金租金, 帐户租金 or 欠租, also when the rent is 0), one for every debt
// paid (现金还欠 or 帐户还欠) and one for every deposit handed back (退押金: the rental's deposit above 0
// before it is cleared).
Result<Settlement> ReturnAndSettle(Database& db, const SettlementRequest& request);

}  // namespace RentalCounter
