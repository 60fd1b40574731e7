/*
 * Converts dates between QDate and the stored ISO text and builds the two shown forms; an invalid
 * date becomes empty text, and text that does not match becomes an invalid date.
 */
#include "data/Dates.h"

#include <QRegularExpression>

QString SqlDateText(const QDate& date) {
    // Years outside 1..9999 cannot be written as four padded digits, so they also give empty text.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

QDate DateFromSqlText(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?:[ T].*)?$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) return {};
    // An impossible day such as 2005-2-30 matches the pattern, but QDate makes it invalid.
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

QString DisplayDateText(const QDate& date) {
    if (!date.isValid()) return {};
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString LongDateText(const QDate& date) {
    if (!date.isValid()) return {};
    return QStringLiteral("%1年%2月%3日")
        .arg(date.year())
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}
