#include "catalogue/BookLabels.h"

#include <QHash>
#include <algorithm>

#include "data/Database.h"
#include "data/RecordNumbers.h"
#include "data/labels/LabelQueries.h"

namespace {

QString Key(const QString& number) {
    return number.toCaseFolded();
}

Failure BadRange(const QString& first, const QString& last, const QString& why) {
    return Failure::Of(FailureKind::Refused, BookLabelsCase::BadRange,
                       QStringLiteral("book labels from \"%1\" to \"%2\": %3").arg(first, last, why));
}

// A bound as typed: its blanks out, and a copy number (0098-2) taken as its book's number. Only a copy
// part of digits is taken off, so that a book number with a dash of its own (A-B) stays whole.
QString BookBound(const QString& typed) {
    const QString number = CleanRecordNumber(typed);
    const QString book = BookNumberOfCopy(number);
    if (book.size() == number.size()) return number;
    const QStringView copy = QStringView(number).sliced(book.size() + 1);
    const bool digits = !copy.isEmpty() &&
                        std::all_of(copy.begin(), copy.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits ? book : number;
}

// Orders copies by book number, then by copy number.
bool CopyBefore(const QString& a, const QString& b) {
    const QString bookA = BookNumberOfCopy(a);
    const QString bookB = BookNumberOfCopy(b);
    const int books = CompareRecordNumbers(bookA, bookB);
    if (books != 0) return books < 0;
    if (bookA != bookB) return bookA < bookB;
    return RecordNumberBefore(a.sliced(bookA.size()), b.sliced(bookB.size()));
}

}  // namespace

Result<QVector<LabelItem>> BookLabelItems(Database& db, const QStringList& copies) {
    QHash<QString, LabelItem> found;
    const bool ok = ReadRowsOfNumbers(db, QStringLiteral("SELECT tsid, sm FROM tsk WHERE tsid IN (%1)"),
                                      copies, [&](const ResultSet& rows) {
                                          const QString number = rows.FieldText(1);
                                          found.insert(Key(number), {number, rows.FieldText(2), QString()});
                                      });
    if (!ok) return db.failure(BookLabelsCase::Statement, QStringLiteral("reading the books of labels"));
    QVector<LabelItem> items;
    for (const QString& copy : copies) {
        const auto it = found.constFind(Key(copy));
        if (it != found.constEnd()) items << it.value();
    }
    return items;
}

Result<QVector<LabelItem>> BookLabelItemsInRange(Database& db, const QString& firstTyped,
                                                 const QString& lastTyped) {
    const QString first = BookBound(firstTyped);
    const QString last = BookBound(lastTyped);
    if (first.isEmpty() || last.isEmpty())
        return BadRange(firstTyped, lastTyped, QStringLiteral("a bound is empty"));
    if (CompareRecordNumbers(first, last) > 0)
        return BadRange(firstTyped, lastTyped, QStringLiteral("the range runs backwards"));

    // Only the copy numbers are read (from their index), and compared here: numbers of digits do not sort
    // as numbers in the database, and a shop's numbers are not all of one width. Bounds that start with the
    // same letters read only the numbers starting so.
    const auto where = RecordNumberRangeCondition(QStringLiteral("tsid"), first, last);
    QStringList copies;
    const bool scanned = db.ForEachValue(
        QStringLiteral("SELECT tsid FROM tsk WHERE ") + where.first, where.second,
        [&](const QVariant& value) {
            const QString copy = value.toString();
            const QString book = BookNumberOfCopy(copy);
            if (CompareRecordNumbers(book, first) >= 0 && CompareRecordNumbers(book, last) <= 0)
                copies << copy;
            return true;
        });
    if (!scanned) return db.failure(BookLabelsCase::Statement, QStringLiteral("reading the copy numbers"));
    if (copies.size() > kMostLabels)
        return Failure::Of(FailureKind::Refused, BookLabelsCase::TooMany,
                           QStringLiteral("book labels from \"%1\" to \"%2\": %3 copies")
                               .arg(first, last)
                               .arg(copies.size()),
                           {int(copies.size())});
    std::sort(copies.begin(), copies.end(), CopyBefore);
    return BookLabelItems(db, copies);
}
