/*
 * Applies the shop's rent rules with figures read from Settings on each call. The BillingPeriod
 * overloads layer on one another: the database one passes SameDayCount as a callback, the settings
 * one reads BillingTerms, and the rule queries the count only when it needs it. AccruedRent
 * charges the daily rent once per started period, RecomputeRentalTotals sums the counter list, and
 * AccountDebit checks the account against the total.
 */
#include "rentals/RentRules.h"

#include <cmath>

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Settings.h"
#include "data/Words.h"

namespace {

// Comparisons of doubles allow this much, so a value equal to its limit counts as reaching it
// despite rounding.
constexpr double kTolerance = 1e-7;

QString NewBook() {
    return Words::NewBook.toString();
}
QString OldBook() {
    return Words::OldBook.toString();
}

// A period read from the settings: truncated to whole days, and at least one day.
long long AtLeastOneDay(long long days) {
    return days < 1 ? 1 : days;
}

}  // namespace

// New while age − limit ≤ tolerance: with a limit of 7, a book stocked 7 days ago is new and one
// stocked 8 days ago is old; a limit of 7.5 gives the same.
QString ClassifyBookAge(const Settings& settings, const QDate& stocked, const QDate& today) {
    if (!stocked.isValid()) return OldBook();
    const double age = double(stocked.daysTo(today));
    const double limit = settings.ReadNumberSetting(SettingKeys::NewBookDays);
    return age - limit <= kTolerance ? NewBook() : OldBook();
}

// An unknown level gets a daily rent of 0.00 and depositChanges stays false. Other levels but VIP
// multiply the base by their discount: 1.00 at 0.8 gives "0.80".
RentTerms MemberRentTerms(const Settings& settings, const QString& level, double baseDailyRent) {
    RentTerms terms;
    terms.dailyRent = TwoDecimalText(0);
    const SettingKeys::LevelKeys* keys = SettingKeys::FindLevel(level);
    if (!keys) return terms;
    // The VIP "discount" is the flat daily rent itself, shown as stored.
    if (keys->level == Words::VipMember)
        terms.dailyRent = settings.ReadSetting(keys->discount);
    else
        terms.dailyRent = TwoDecimalText(baseDailyRent * settings.ReadNumberSetting(keys->discount));
    terms.depositChanges = true;
    terms.deposit = settings.ReadSetting(keys->deposit);
    return terms;
}

BillingTerms ReadBillingTerms(const Settings& settings) {
    BillingTerms terms;
    terms.newBookCount = settings.ReadNumberSetting(SettingKeys::NewBookCount);
    terms.newBookPeriod = settings.ReadWholeSetting(SettingKeys::NewBookPeriod);
    terms.oldBookCount = settings.ReadNumberSetting(SettingKeys::OldBookCount);
    terms.oldBookPeriod = settings.ReadWholeSetting(SettingKeys::OldBookPeriod);
    // Only the exact text "2" selects counting; any other value keeps the stored old-book period.
    terms.periodIsCount = settings.ReadSetting(SettingKeys::BillingMode) == QStringLiteral("2");
    return terms;
}

// Below the threshold count the period is one day; at or above it the stored period applies, or
// for old books under counting the count itself. With old-book count 2 and period 2, one old book
// of the day is billed daily and three are billed every 2 days, or every 3 under counting. The
// callback runs at most once.
long long BillingPeriod(const BillingTerms& terms, const QString& kind,
                        const std::function<long long()>& sameDayCount) {
    if (kind == OldBook()) {
        const long long count = sameDayCount();
        if (double(count) - terms.oldBookCount < -kTolerance) return 1;
        return AtLeastOneDay(terms.periodIsCount ? count : terms.oldBookPeriod);
    }
    if (std::abs(terms.newBookCount - 1) <= kTolerance) return 1;  // new books billed day by day
    const long long count = sameDayCount();
    if (double(count) - terms.newBookCount < -kTolerance) return 1;
    return AtLeastOneDay(terms.newBookPeriod);
}

long long BillingPeriod(const Settings& settings, const QString& kind,
                        const std::function<long long()>& sameDayCount) {
    return BillingPeriod(ReadBillingTerms(settings), kind, sameDayCount);
}

long long SameDayCount(Database& db, const QString& memberNumber, const QString& kind,
                       const QDate& rentalDate) {
    const ResultSet count =
        db.Query(QStringLiteral("SELECT count(*) FROM zjk WHERE xjs = ? AND hyid = ? AND jsrq = ?"),
                 {kind, memberNumber, rentalDate});
    return TruncateTowardZero(count.Number());
}

long long BillingPeriod(Database& db, const Settings& settings, const QString& memberNumber,
                        const QString& kind, const QDate& rentalDate) {
    return BillingPeriod(settings, kind, [&] { return SameDayCount(db, memberNumber, kind, rentalDate); });
}

AccruedRentResult AccruedRent(double dailyRent, const QDate& rentalDate, const QDate& today,
                              long long period) {
    AccruedRentResult result;
    result.days = rentalDate.isValid() ? rentalDate.daysTo(today) : 1;
    // Lent today, or (with the computer's clock set back) on a day still to come: one day.
    if (result.days < 1) result.days = 1;
    period = AtLeastOneDay(period);
    // Whole periods rounded up: 5 days with period 2 are 2 + 1 = 3 periods, so a daily rent of
    // 0.50 accrues 1.50.
    const long long periods = result.days / period + (result.days % period == 0 ? 0 : 1);
    result.rent = Money::FromNumber(dailyRent * double(periods));
    return result;
}

RentalTotals RecomputeRentalTotals(const Settings& settings, const QString& level,
                                   const QVector<RentalListRow>& rows, PaymentChoice current) {
    RentalTotals totals;
    const long long preset = settings.ReadWholeSetting(SettingKeys::PaymentFor(level));
    // Only 0, 1 and 2 map onto a choice; any other value keeps the choice already shown.
    totals.payment = (preset >= 0 && preset <= 2) ? PaymentChoice(int(preset)) : current;

    for (int r = 0; r < rows.size(); ++r) {
        const RentalListRow& row = rows[r];
        const bool isOut = row.isOut();
        if (row.ticked) {
            totals.depositTotal += row.deposit;
            totals.rentTotal += row.rent;
            if (isOut) {
                ++totals.returning;
                totals.returnSelection << r;
            } else {
                totals.collect += row.rent;
                totals.debtSelection << r;
            }
        }
        if (isOut)
            ++totals.out;
        else
            totals.owed += row.rent;
    }

    totals.oweAllowed = totals.debtSelection.isEmpty();
    if (!totals.oweAllowed && totals.payment != PaymentChoice::Account) totals.payment = PaymentChoice::Cash;
    return totals;
}

AccountDebitResult AccountDebit(double balance, double rentTotal) {
    AccountDebitResult result;
    // Short by more than the tolerance: balance 10.00 against rent 12.50 leaves a shortage of
    // 2.50; a balance of exactly 12.50 covers it and leaves 0.00.
    if (balance - rentTotal < -kTolerance) {
        result.shortage = RoundToCent(rentTotal - balance);
        return result;
    }
    result.covered = true;
    result.newBalance = RoundToCent(balance - rentTotal);
    return result;
}
