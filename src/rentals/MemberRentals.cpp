#include "rentals/MemberRentals.h"

#include <QHash>

#include "data/Database.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Words.h"
#include "rentals/RentRules.h"

namespace MemberRentals {

Outcome Load(Database& db, const Settings& settings, const QString& memberNumber, const QDate& today) {
    Outcome outcome;
    // The order is spelled out: the status words do not sort this way by their codes.
    ResultSet rentals = db.Query(
        QStringLiteral(
            "SELECT zjk.id, zjk.tsid, tsk.sm, zjk.jsrq, zjk.rzj, zjk.bsyj, zjk.xjs, tsk.rkrq, zjk.hf, "
            "zjk.zjts, zjk.hjzj FROM zjk, tsk WHERE zjk.tsid = tsk.tsid AND zjk.qf = '未清' "
            "AND zjk.hyid = ? ORDER BY CASE zjk.hf WHEN '未还' THEN 0 ELSE 1 END, zjk.jsrq, "
            "CASE zjk.xjs WHEN '新' THEN 0 WHEN '旧' THEN 1 ELSE 2 END, zjk.id"),
        {memberNumber});
    if (!rentals.ok()) {
        outcome.error = db.lastError();
        return outcome;
    }
    // The billing period asks how many rentals of the member share a row's kind and day. All of them are
    // counted by one statement, when the first row asks: the member's rentals by the day as stored and
    // the kind. A row's day is looked up as it is bound in a statement (yyyy-mm-dd; no day, no rental).
    QHash<QString, long long> sameDay;
    bool counted = false;
    bool countFailed = false;
    auto sameDayCount = [&](const QString& kind, const QDate& lent) -> long long {
        if (!counted) {
            counted = true;
            ResultSet days = db.Query(
                QStringLiteral(
                    "SELECT CAST(jsrq AS TEXT), xjs, COUNT(*) FROM zjk WHERE hyid = ? GROUP BY 1, 2"),
                {memberNumber});
            countFailed = !days.ok();
            for (; !days.AtEnd(); days.MoveNext())
                sameDay.insert(days.ReadField(1).toString() + QChar(0) + days.ReadField(2).toString(),
                               days.ReadField(3).toLongLong());
        }
        if (!lent.isValid()) return 0;
        return sameDay.value(SqlDateText(lent) + QChar(0) + kind);
    };
    outcome.rows.reserve(rentals.rowCount());
    for (; !rentals.AtEnd(); rentals.MoveNext()) {
        Row row;
        row.old = rentals.FieldText(7) == Words::OldBook;
        const QString kind = (row.old ? Words::OldBook : Words::NewBook).toString();
        const QDate lent = rentals.ReadField(4).toDate();
        row.id = rentals.FieldText(1);
        row.bookNumber = rentals.FieldText(2);
        row.title = rentals.FieldText(3);
        row.rentalDate = rentals.FieldText(4);
        row.dailyRent = rentals.FieldText(5);
        row.returnState = rentals.FieldText(9);
        if (row.returnState == Words::Returned) {
            row.days = rentals.FieldText(10);
            row.rent = rentals.FieldText(11);
        } else {
            const long long period = BillingPeriod(settings, kind, [&] { return sameDayCount(kind, lent); });
            if (countFailed) {
                outcome.error = db.lastError();
                outcome.rows.clear();
                return outcome;
            }
            const AccruedRentResult accrued = AccruedRent(row.dailyRent, lent, today, period);
            row.days = QString::number(accrued.days);
            row.rent = PlainNumberText(accrued.rent);
        }
        row.deposit = rentals.FieldText(6);
        outcome.rows << row;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace MemberRentals
