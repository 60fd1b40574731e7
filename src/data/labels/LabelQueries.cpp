#include "data/labels/LabelQueries.h"

#include "data/Database.h"

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The most values of one statement (SQLite's limit is 999).
constexpr qsizetype kPart = 500;

}  // namespace

int CompareRecordNumbers(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Two runs of digits: without their leading zeros, the longer is the larger, else the first digit
            // that differs says.
            while (i < a.size() && a[i] == u'0') ++i;
            while (j < b.size() && b[j] == u'0') ++j;
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && IsDigit(a[endA])) ++endA;
            while (endB < b.size() && IsDigit(b[endB])) ++endB;
            if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
            for (; i < endA; ++i, ++j) {
                if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
            }
            continue;
        }
        const char32_t x = QChar::toCaseFolded(a[i].unicode());
        const char32_t y = QChar::toCaseFolded(b[j].unicode());
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    const bool aLeft = i < a.size();
    const bool bLeft = j < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

bool RecordNumberBefore(const QString& a, const QString& b) {
    const int order = CompareRecordNumbers(a, b);
    return order != 0 ? order < 0 : a < b;
}

QString BookNumberOfCopy(const QString& copy) {
    const qsizetype dash = copy.lastIndexOf(u'-');
    return dash > 0 ? copy.first(dash) : copy;
}

std::pair<QString, QVariantList> RecordNumberRangeCondition(const QString& column, const QString& first,
                                                            const QString& last) {
    // The letters both bounds start with, up to the first digit: every number between them starts so. Only
    // ASCII, whose letter case the column's collation ignores as the comparison here does.
    QString prefix;
    for (qsizetype i = 0; i < first.size() && i < last.size(); ++i) {
        const QChar a = first[i];
        const QChar b = last[i];
        if (IsDigit(a) || IsDigit(b) || a.unicode() >= 0x80 || b.unicode() >= 0x80) break;
        if (a.toCaseFolded() != b.toCaseFolded()) break;
        prefix += a;
    }
    if (prefix.isEmpty()) return {QStringLiteral("1"), {}};
    // After every text that starts with the prefix: the prefix and the last character there is.
    const QString after = prefix + QChar(0xDBFF) + QChar(0xDFFF);
    return {QStringLiteral("%1 >= ? AND %1 < ?").arg(column), {prefix, after}};
}

bool ReadRowsOfNumbers(Database& db, const QString& sql, const QStringList& numbers,
                       const std::function<void(const ResultSet& rows)>& row) {
    for (qsizetype from = 0; from < numbers.size(); from += kPart) {
        const QStringList part = numbers.mid(from, kPart);
        QStringList marks;
        QVariantList values;
        for (const QString& number : part) {
            marks << QStringLiteral("?");
            values << number;
        }
        ResultSet rows = db.Query(sql.arg(marks.join(u',')), values);
        if (!rows.ok()) return false;
        for (; !rows.AtEnd(); rows.MoveNext()) row(rows);
    }
    return true;
}
