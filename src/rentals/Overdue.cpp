#include "rentals/Overdue.h"

#include <algorithm>

#include "data/Database.h"
#include "data/Settings.h"
#include "data/Words.h"
#include "lists/ListStatements.h"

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

Result<ResultSet> OverdueRentals(Database& db, const QDate& cutoff) {
    return OverdueRentals(db, cutoff, nullptr, -1);
}

Result<ResultSet> OverdueRentals(Database& db, const QDate& cutoff, const OverduePlace* after, int limit) {
    QString sql = QStringLiteral(
        "SELECT zjk.id, hyk.hyid, hyk.hyxm, tsk.sm, zjk.jsrq, zjk.bsyj FROM hyk, tsk, zjk "
        "WHERE zjk.hyid = hyk.hyid AND zjk.tsid = tsk.tsid AND zjk.hf = ? AND zjk.jsrq < ?");
    QVariantList values{Words::text(Words::NotReturned), cutoff};
    if (after) {
        // The bound on the date alone lets the index start at the last date read; the rows of that date
        // up to the last id read are then passed over.
        sql += QStringLiteral(" AND zjk.jsrq >= ? AND (zjk.jsrq > ? OR zjk.id > ?)");
        values << after->lent << after->lent << after->id;
    }
    sql += QStringLiteral(" ORDER BY zjk.jsrq, zjk.id LIMIT ?");
    values << limit;
    ResultSet overdue = db.Query(sql, values);
    if (!overdue.ok())
        return db.failure(OverdueCase::Rows, QStringLiteral("the overdue rentals could not be read"));
    return overdue;
}

OverduePlace LastPlace(const ResultSet& part) {
    ResultSet last = part;
    OverduePlace place;
    if (last.rowCount() == 0) return place;
    last.MoveFirst();
    for (int i = 1; i < last.rowCount(); ++i) last.MoveNext();
    place.lent = last.ReadField(QStringLiteral("jsrq")).toDate();
    place.id = last.ReadField(QStringLiteral("id")).toLongLong();
    return place;
}

Result<qint64> CountOverdueRentals(Database& db, const QDate& cutoff) {
    // The rentals out before the cutoff, counted on the index alone, less those whose book or member is
    // missing (found through the indexes of the missing numbers, the columns of the first count kept off
    // theirs): reading each rental to join it would take a second on a shop with tens of thousands out.
    const ResultSet count = db.Query(
        QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM zjk WHERE hf = ? AND jsrq < ?) - (SELECT COUNT(*) FROM zjk "
            "WHERE +hf = ? AND +jsrq < ? AND (tsid IN (%1) OR hyid IN (%2)))")
            .arg(ListStatements::MissingBookNumbers(), ListStatements::MissingMemberNumbers()),
        {Words::text(Words::NotReturned), cutoff, Words::text(Words::NotReturned), cutoff});
    if (!count.ok())
        return db.failure(OverdueCase::Count, QStringLiteral("the overdue rentals could not be counted"));
    return count.ReadField(1).toLongLong();
}

}  // namespace Rentals
