#include "rentals/Overdue.h"

#include <algorithm>

#include "data/Database.h"
#include "data/Settings.h"
#include "data/Words.h"

namespace Rentals {

namespace {

// Dates are compared as their stored text, which keeps its order only for four-digit years: a period
// of more than a hundred years either way lists the same rentals as one of a hundred years.
constexpr long long kLongestPeriod = 36525;

}  // namespace

QDate OverdueCutoff(const Settings& settings, const QDate& today) {
    const long long days =
        std::clamp(settings.ReadWholeSetting(SettingKeys::ReminderDays), -kLongestPeriod, kLongestPeriod);
    return today.addDays(-days);
}

ResultSet OverdueRentals(Database& db, const QDate& cutoff, QString* error) {
    ResultSet overdue = db.Query(
        QStringLiteral("SELECT zjk.id, hyk.hyid, hyk.hyxm, tsk.sm, zjk.jsrq, zjk.bsyj FROM hyk, tsk, zjk "
                       "WHERE zjk.hyid = hyk.hyid AND zjk.tsid = tsk.tsid AND zjk.hf = ? AND zjk.jsrq < ? "
                       "ORDER BY zjk.jsrq, zjk.id"),
        {Words::text(Words::NotReturned), cutoff});
    if (!overdue.ok() && error) *error = db.lastError();
    return overdue;
}

}  // namespace Rentals
