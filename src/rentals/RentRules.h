#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

#include "data/Money.h"
#include "rentals/RentalListRow.h"

class Database;
class Settings;

// The shop's rent rules: whether a book counts as new, what a member pays for a book, how books taken
// on one day are billed by periods, the rent a rental has run up, the totals of the ticked rentals at
// the counter, and whether a member's account covers the rent. Each rule reads the settings it needs at
// the moment it runs, so a change in the settings window takes effect at the next use. Amounts are whole
// cents (Money).

// How the rent is paid at a return. None: no choice is selected.
enum class PaymentChoice { None = -1, Cash = 0, Account = 1, Owe = 2 };

// "新" when the book entered stock at most 系统/新旧书 days (default 7, not truncated) before today,
// "旧" otherwise. A book without a stock-in date is old.
QString ClassifyBookAge(const Settings& settings, const QDate& stocked, const QDate& today);

// What a member of this level pays per day for a book of this base daily rent, and the deposit per book.
struct RentTerms {
    QString dailyRent;            // two decimals, or the VIP flat rent exactly as stored
    bool depositChanges = false;  // false for a level the shop does not know: the deposit box keeps its text
    QString deposit;              // as stored in the settings
};
RentTerms MemberRentTerms(const Settings& settings, const QString& level, double baseDailyRent);

// The settings the billing periods follow (系统/新书计费本数, 新书计费天数, 旧书计费本数, 旧书计费天数,
// 计费方式), read once for a whole list of rentals: the settings file is read at each ReadSetting.
struct BillingTerms {
    double newBookCount = 1;      // new books of one day billed by periods from this many on
    long long newBookPeriod = 1;  // as stored, truncated; the rule makes it at least one day
    double oldBookCount = 2;
    long long oldBookPeriod = 2;
    bool periodIsCount = false;  // 计费方式 2: an old book's period is the number of old books of its day
};
BillingTerms ReadBillingTerms(const Settings& settings);

// The billing period in days (at least 1) of a rental of this kind ("新" or "旧"). `sameDayCount` gives
// how many rentals of the same member, kind and day there are, the rental itself included; it is asked
// only when the rule needs it (never for new books while 新书计费本数 is 1).
long long BillingPeriod(const BillingTerms& terms, const QString& kind,
                        const std::function<long long()>& sameDayCount);
// The same with the terms read from the settings now.
long long BillingPeriod(const Settings& settings, const QString& kind,
                        const std::function<long long()>& sameDayCount);
// The same with the count taken from the database.
long long BillingPeriod(Database& db, const Settings& settings, const QString& memberNumber,
                        const QString& kind, const QDate& rentalDate);
// Rentals of this member with this kind lent on this day, whatever their return and payment state.
long long SameDayCount(Database& db, const QString& memberNumber, const QString& kind,
                       const QDate& rentalDate);

// The rent a rental that is still out has run up by today: whole days since it was lent (a rental lent
// today counts one day), charged once per started period, rounded to the cent.
struct AccruedRentResult {
    long long days = 0;
    Money rent;
};
AccruedRentResult AccruedRent(double dailyRent, const QDate& rentalDate, const QDate& today,
                              long long period);

// What the rental-info panel shows for the ticked rows, and what a return then acts on.
struct RentalTotals {
    QList<int> returnSelection;  // ticked rows still out, in list order
    QList<int> debtSelection;    // ticked rows returned earlier and still owed
    Money depositTotal;          // deposits of the ticked rows
    Money rentTotal;             // rents of the ticked rows
    int out = 0;                 // rows still out, ticked or not
    int returning = 0;           // ticked rows still out
    Money owed;                  // rents of all rows returned earlier
    Money collect;               // rents of the ticked rows returned earlier
    PaymentChoice payment = PaymentChoice::None;
    bool oweAllowed = true;  // false while a debt is ticked: it cannot be put off again

    QString outText() const { return QString::number(out); }
    QString returningText() const { return QString::number(returning); }
    QString owedText() const { return owed.twoDecimalText(); }
    QString collectText() const { return collect.twoDecimalText(); }
    QString depositText() const { return depositTotal.twoDecimalText(); }
    QString rentText() const { return rentTotal.twoDecimalText(); }
};

// Totals of the list for a member of this level. The payment choice becomes the level's default
// (收费方式/level: 0 cash, 1 account, 2 owe; any other value keeps `current`); while a debt is ticked,
// an owe choice (or none) becomes cash, while an account choice stays.
RentalTotals RecomputeRentalTotals(const Settings& settings, const QString& level,
                                   const QVector<RentalListRow>& rows, PaymentChoice current);

// Whether a balance covers the rent taken from the account.
struct AccountDebitResult {
    bool covered = false;
    double newBalance = 0;  // when covered
    double shortage = 0;    // when short
};
AccountDebitResult AccountDebit(double balance, double rentTotal);
