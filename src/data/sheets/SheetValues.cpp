/*
 * Turns the raw values of workbook cells into the text the shop sees: numbers through
 * PlainNumberText, Excel serial dates into ISO date and time text, and FreeXL's ISO text into the
 * same shape. Whether a number is a date is decided from its format, either by a built-in id or by
 * scanning a custom format code, and that kind is what SerialDateText takes. In both date paths a
 * midnight time is left out and zero seconds are dropped, through the same two helpers.
 */
#include "data/sheets/SheetValues.h"

#include <QDate>
#include <QTime>
#include <cmath>

#include "data/Numbers.h"

using namespace Qt::StringLiterals;

namespace {

QString TimeText(const QTime& time) {
    // 14:30:00 gives 14:30; 14:30:15 keeps its seconds.
    return time.toString(time.second() == 0 ? u"HH:mm"_s : u"HH:mm:ss"_s);
}

QString DateAndTimeText(const QString& date, const QTime& time) {
    return time == QTime(0, 0) ? date : date + u' ' + TimeText(time);
}

}  // namespace

QString NumberCellText(double value) {
    return PlainNumberText(value);
}

NumberFormatKind BuiltInFormatKind(int id) {
    if ((id >= 14 && id <= 17) || id == 22) return NumberFormatKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return NumberFormatKind::Time;
    // Chinese Excel: 27-31 and 36, 50-58 are dates ("yyyy年m月", "m月d日", "yyyy-m-d" ...), 32-35 times
    // ("h时mm分" ...).
    if ((id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58)) return NumberFormatKind::Date;
    if (id >= 32 && id <= 35) return NumberFormatKind::Time;
    return NumberFormatKind::Number;
}

NumberFormatKind FormatCodeKind(const QString& code) {
    bool date = false;  // y or d
    bool time = false;  // h or s
    bool month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // Quoted literal text such as "年" and bracketed sections such as [Red] are skipped whole;
        // one left unclosed ends the scan with what was found so far.
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0) break;
            i = close;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0) break;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // an escaped character, the width of one, or the fill character
        } else {
            switch (c.toLower().unicode()) {
                case u'y':
                case u'd':
                    date = true;
                    break;
                case u'h':
                case u's':
                    time = true;
                    break;
                // m means minutes or months; it counts only when no y, d, h or s settles it, so
                // mm:ss is a Time and mmm a Date.
                case u'm':
                    month = true;
                    break;
                default:
                    break;
            }
        }
    }
    if (date) return NumberFormatKind::Date;
    if (time) return NumberFormatKind::Time;
    return month ? NumberFormatKind::Date : NumberFormatKind::Number;
}

QString SerialDateText(double serial, bool date1904, NumberFormatKind kind) {
    // 2958466 is 10000-01-01 in the 1900 system; the 1904 system ends 1462 days earlier.
    const double end = date1904 ? 2958466.0 - 1462.0 : 2958466.0;
    // NaN, infinity, negative serials and those from year 10000 on give empty text.
    if (!std::isfinite(serial) || serial < 0 || serial >= end) return QString();
    // Rounded to the second before the split, so 45356.99999999 becomes the next day at 00:00, not
    // 23:59:59.
    const long long seconds = std::llround(serial * 86400.0);
    const long long day = seconds / 86400;
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    // In the 1900 system day 0 is no date, so a serial such as 0.5 gives 12:00 alone.
    if (kind == NumberFormatKind::Time || (!date1904 && day == 0)) return TimeText(time);
    // In the 1904 system day 0 is 1904-01-01 itself and no day is skipped.
    if (date1904) return DateAndTimeText(QDate(1904, 1, 1).addDays(day).toString(Qt::ISODate), time);
    // Excel takes 1900 for a leap year: its day 60 is 1900-02-29, and from day 61 on its count is one
    // ahead of the calendar's.
    if (day == 60) return DateAndTimeText(u"1900-02-29"_s, time);
    // Counted from 1899-12-31, so day 1 is 1900-01-01; from day 61 one day is taken off, so 61
    // gives 1900-03-01.
    const QDate date = QDate(1899, 12, 31).addDays(day < 60 ? day : day - 1);
    return DateAndTimeText(date.toString(Qt::ISODate), time);
}

QString DateTimeCellText(const QString& isoText) {
    const QString text = isoText.trimmed();
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    // The character at index 10, the space or T between date and time, is skipped without being
    // read.
    if (date.isValid() && text.size() == 10) return date.toString(Qt::ISODate);
    if (date.isValid() && text.size() > 11) {
        const QTime time = QTime::fromString(text.mid(11), Qt::ISODate);
        if (time.isValid()) return DateAndTimeText(date.toString(Qt::ISODate), time);
    }
    // Else the whole text is tried as a time of day; anything else comes back as given, untrimmed.
    const QTime time = QTime::fromString(text, Qt::ISODate);
    return time.isValid() ? TimeText(time) : isoText;
}
