#include "rentals/MemberRentals.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <utility>

#include "data/Database.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Words.h"
#include "rentals/RentRules.h"

namespace MemberRentals {
namespace {

// The day of a row as the database hands it out, and its text. A member's rentals share few days:
// each distinct day is read and turned into text once.
class Days {
public:
    // A day as the database hands out a column declared DATE: stored text read as a date (invalid when
    // it is none), NULL as no date, a number left as it is.
    QVariant day(const QVariant& stored) {
        if (!stored.isValid()) return QVariant(QDate());
        if (stored.typeId() != QMetaType::QString) return stored;
        const QString text = stored.toString();
        auto known = m_days.constFind(text);
        if (known == m_days.constEnd()) known = m_days.insert(text, DateFromSqlText(text));
        return QVariant(*known);
    }

    QString dayText(const QVariant& day) {
        if (day.typeId() != QMetaType::QDate) return ResultSet::ValueText(day);
        const QDate date = day.toDate();
        auto known = m_dayTexts.constFind(date);
        if (known == m_dayTexts.constEnd()) known = m_dayTexts.insert(date, ResultSet::ValueText(day));
        return *known;
    }

    // The day as a statement binds it (yyyy-mm-dd).
    QString sqlText(const QDate& date) {
        auto known = m_sqlTexts.constFind(date);
        if (known == m_sqlTexts.constEnd()) known = m_sqlTexts.insert(date, SqlDateText(date));
        return *known;
    }

private:
    QHash<QString, QDate> m_days;
    QHash<QDate, QString> m_sqlTexts;
    QHash<QDate, QString> m_dayTexts;
};

// The book numbers one statement asks for the titles of (SQLite binds at most 999 values).
constexpr qsizetype kNumbersPerStatement = 500;

// A book number as the books' index compares it (COLLATE NOCASE: ASCII letters without case).
QString FoldedNumber(const QString& number) {
    QString folded = number;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

}  // namespace

Result<QVector<RentalListRow>> Load(Database& db, const Settings& settings, const QString& memberNumber,
                                    const QDate& today, qsizetype titled) {
    // The member's unpaid rentals are read from the index that holds every field the list shows
    // (zjk_hyid_unpaid), a few neighbouring pages however large the shop, without touching a table
    // row. A rental whose book no longer exists holds a number the triggers noted in qsts (a few rows,
    // checked against the books by index), so the books themselves are not read here; the titles are
    // read below, by ReadTitles. The order is spelled out: the status words do not sort this way by
    // their codes.
    ResultSet rentals = db.Query(
        QStringLiteral("SELECT zjk.id, zjk.tsid, +zjk.jsrq, zjk.rzj, zjk.bsyj, zjk.xjs, zjk.hf, zjk.zjts, "
                       "zjk.hjzj FROM zjk WHERE zjk.qf = '未清' AND zjk.hyid = ? AND NOT EXISTS (SELECT 1 "
                       "FROM qsts WHERE qsts.tsid = zjk.tsid AND NOT EXISTS (SELECT 1 FROM tsk WHERE "
                       "tsk.tsid = qsts.tsid)) ORDER BY CASE zjk.hf WHEN '未还' THEN 0 ELSE 1 END, "
                       "zjk.jsrq, CASE zjk.xjs WHEN '新' THEN 0 WHEN '旧' THEN 1 ELSE 2 END, zjk.id"),
        {memberNumber});
    if (!rentals.ok())
        return db.failure(LoadCase::Rentals, QStringLiteral("the member's rentals could not be read"));
    const QString newBook = Words::NewBook.toString();
    const QString oldBook = Words::OldBook.toString();
    QVector<RentalListRow> rows;
    rows.reserve(rentals.rowCount());
    // The rows still out, whose rent is run up below, and the first and last of their days.
    QVector<std::pair<qsizetype, QDate>> out;
    QString firstDay, lastDay;
    Days days;
    for (; !rentals.AtEnd(); rentals.MoveNext()) {
        RentalListRow row;
        row.old = rentals.FieldText(6) == oldBook;
        // The day is read without its declared type (+jsrq) and made a date here, once per distinct day.
        const QVariant day = days.day(rentals.ReadField(3));
        row.id = rentals.ReadField(1).toLongLong();
        row.bookNumber = rentals.FieldText(2);
        row.rentalDate = days.dayText(day);
        row.dailyRent = rentals.Number(4);
        row.missing.dailyRent = rentals.ReadField(4).isNull();
        row.returnState = rentals.FieldText(7);
        if (row.returnState == Words::Returned) {
            row.days = TruncateTowardZero(rentals.Number(8));
            row.rent = Money::FromNumber(rentals.Number(9));
            row.missing.days = rentals.ReadField(8).isNull();
            row.missing.rent = rentals.ReadField(9).isNull();
        } else {
            const QDate lent = day.toDate();
            out.append({rows.size(), lent});
            if (lent.isValid()) {
                const QString text = days.sqlText(lent);
                if (firstDay.isEmpty() || text < firstDay) firstDay = text;
                if (lastDay.isEmpty() || text > lastDay) lastDay = text;
            }
        }
        row.deposit = Money::FromNumber(rentals.Number(5));
        row.missing.deposit = rentals.ReadField(5).isNull();
        rows << row;
    }

    // The billing period asks how many rentals of the member share a row's kind and day, whatever their
    // state. They are counted by one statement, when the first row asks, for the days of the rows still
    // out alone: the member's rentals by the day as stored and the kind, in the order of the index by
    // member, day and kind, so nothing is sorted. A row's day is looked up as it is bound in a statement
    // (yyyy-mm-dd; no day, no rental).
    QHash<QString, long long> sameDay;
    bool counted = false;
    std::optional<Failure> countFailed;
    auto sameDayCount = [&](const QString& kind, const QDate& lent) -> long long {
        if (!lent.isValid()) return 0;
        if (!counted) {
            counted = true;
            ResultSet counts =
                db.Query(QStringLiteral("SELECT CAST(jsrq AS TEXT), xjs, COUNT(*) FROM zjk WHERE hyid = ? "
                                        "AND jsrq BETWEEN ? AND ? GROUP BY jsrq, xjs"),
                         {memberNumber, firstDay, lastDay});
            if (!counts.ok())
                countFailed = db.failure(LoadCase::SameDayCounts,
                                         QStringLiteral("the rentals of each day could not be counted"));
            for (; !counts.AtEnd(); counts.MoveNext())
                sameDay[counts.ReadField(1).toString() + QChar(0) + counts.ReadField(2).toString()] +=
                    counts.ReadField(3).toLongLong();
        }
        return sameDay.value(days.sqlText(lent) + QChar(0) + kind);
    };
    // The settings are read once for the list; a period depends on the kind and the day alone.
    const BillingTerms terms = ReadBillingTerms(settings);
    QHash<std::pair<QDate, bool>, long long> periods;
    for (const auto& [at, lent] : out) {
        RentalListRow& row = rows[at];
        auto period = periods.constFind({lent, row.old});
        if (period == periods.constEnd()) {
            const QString& kind = row.old ? oldBook : newBook;
            const long long length = BillingPeriod(terms, kind, [&] { return sameDayCount(kind, lent); });
            if (countFailed) return *countFailed;
            period = periods.insert({lent, row.old}, length);
        }
        const AccruedRentResult accrued = AccruedRent(row.dailyRent, lent, today, *period);
        row.days = accrued.days;
        row.rent = accrued.rent;
    }
    const qsizetype toTitle = titled < 0 ? rows.size() : std::min(titled, rows.size());
    if (Result<> read = ReadTitles(db, rows, 0, toTitle); !read) return read.failure();
    return rows;
}

Result<> ReadTitles(Database& db, QVector<RentalListRow>& rows, qsizetype from, qsizetype count) {
    from = std::clamp<qsizetype>(from, 0, rows.size());
    const qsizetype to = count < 0 ? rows.size() : std::min(rows.size(), from + count);
    // The rows by their book number as the books compare them (NOCASE: ASCII letters fold), each number
    // asked once.
    QHash<QString, QVector<qsizetype>> wanted;
    for (qsizetype r = from; r < to; ++r)
        if (!rows[r].titled) wanted[FoldedNumber(rows[r].bookNumber)].append(r);
    QVariantList numbers;  // the numbers of one statement, as the rows hold them
    QStringList keys;      // and as they are compared
    numbers.reserve(std::min<qsizetype>(wanted.size(), kNumbersPerStatement));
    auto readPart = [&]() -> Result<> {
        if (numbers.isEmpty()) return Done{};
        // The numbers in a list of values: the statement looks them up in the order of the index, one
        // pass over its pages however the rows are ordered.
        QString marks = QStringLiteral("?");
        marks.reserve(int(numbers.size()) * 2);
        for (qsizetype i = 1; i < numbers.size(); ++i) marks += QStringLiteral(",?");
        ResultSet titles = db.Query(
            QStringLiteral("SELECT tsid, sm FROM tsk INDEXED BY tsk_tsid_sm WHERE tsid IN (%1)").arg(marks),
            numbers);
        if (!titles.ok())
            return db.failure(LoadCase::Titles, QStringLiteral("the titles of the books could not be read"));
        for (; !titles.AtEnd(); titles.MoveNext()) {
            const auto at = wanted.constFind(FoldedNumber(titles.FieldText(1)));
            if (at == wanted.constEnd()) continue;
            const QString title = titles.FieldText(2);
            for (qsizetype r : *at) rows[r].title = title;
        }
        // A number no book holds (removed since the rows were read) keeps no title.
        for (const QString& key : keys)
            for (qsizetype r : wanted.value(key)) rows[r].titled = true;
        numbers.clear();
        keys.clear();
        return Done{};
    };
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        numbers.append(rows[it->first()].bookNumber);
        keys.append(it.key());
        if (numbers.size() == kNumbersPerStatement)
            if (Result<> read = readPart(); !read) return read;
    }
    return readPart();
}

}  // namespace MemberRentals
