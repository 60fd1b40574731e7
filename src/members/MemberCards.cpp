/*
 * Gathers member cards (number, name and level) for printing, either for a given list of numbers
 * or for a number range. MemberCardItemsInRange cleans and checks the bounds, then scans candidate
 * numbers with a coarse SQL condition. It filters them exactly with CompareRecordNumbers, caps the
 * count and sorts them. It then hands them to MemberCardItems, which reads the rows and returns
 * them in the order requested.
 */
#include "members/MemberCards.h"

#include <QHash>
#include <algorithm>

#include "data/Database.h"
#include "data/RecordNumbers.h"
#include "data/labels/LabelQueries.h"

namespace {

Failure BadRange(const QString& first, const QString& last, const QString& why) {
    return Failure::Of(FailureKind::Refused, MemberCardsCase::BadRange,
                       QStringLiteral("member cards from \"%1\" to \"%2\": %3").arg(first, last, why));
}

}  // namespace

Result<QVector<LabelItem>> MemberCardItems(Database& db, const QStringList& members) {
    QHash<QString, LabelItem> found;
    const bool ok = ReadRowsOfNumbers(
        db, QStringLiteral("SELECT hyid, hyxm, hylx FROM hyk WHERE hyid IN (%1)"), members,
        [&](const ResultSet& rows) {
            const QString number = rows.FieldText(1);
            // Keyed case-folded, so a requested "ab12" finds a stored "AB12"; a number requested
            // twice yields its card twice.
            found.insert(number.toCaseFolded(), {number, rows.FieldText(2), rows.FieldText(3)});
        });
    if (!ok) return db.failure(MemberCardsCase::Statement, QStringLiteral("reading the members of cards"));
    QVector<LabelItem> items;
    for (const QString& member : members) {
        const auto it = found.constFind(member.toCaseFolded());
        if (it != found.constEnd()) items << it.value();
    }
    return items;
}

Result<QVector<LabelItem>> MemberCardItemsInRange(Database& db, const QString& firstTyped,
                                                  const QString& lastTyped) {
    const QString first = CleanRecordNumber(firstTyped);
    const QString last = CleanRecordNumber(lastTyped);
    if (first.isEmpty() || last.isEmpty())
        return BadRange(firstTyped, lastTyped, QStringLiteral("a bound is empty"));
    if (CompareRecordNumbers(first, last) > 0)
        return BadRange(firstTyped, lastTyped, QStringLiteral("the range runs backwards"));

    // Only the numbers are read (from their index), and compared here (see BookLabelItemsInRange).
    const auto where = RecordNumberRangeCondition(QStringLiteral("hyid"), first, last);
    QStringList members;
    const bool scanned = db.ForEachValue(
        QStringLiteral("SELECT hyid FROM hyk WHERE ") + where.first, where.second,
        [&](const QVariant& value) {
            const QString member = value.toString();
            // The SQL condition only narrows the scan; this inclusive comparison decides, so 0007
            // lies within 5 to 10.
            if (CompareRecordNumbers(member, first) >= 0 && CompareRecordNumbers(member, last) <= 0)
                members << member;
            return true;
        });
    if (!scanned) return db.failure(MemberCardsCase::Statement, QStringLiteral("reading the member numbers"));
    if (members.size() > kMostCards)
        return Failure::Of(FailureKind::Refused, MemberCardsCase::TooMany,
                           QStringLiteral("member cards from \"%1\" to \"%2\": %3 members")
                               .arg(first, last)
                               .arg(members.size()),
                           {int(members.size())});
    // Sorted here because the scan returns numbers in no promised order.
    std::sort(members.begin(), members.end(), RecordNumberBefore);
    return MemberCardItems(db, members);
}
