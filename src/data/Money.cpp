/*
 * Converts doubles and text into whole cents, and cents back into text with two decimals or with
 * trailing zeros trimmed.
 */
#include "data/Money.h"

#include <cmath>

#include "data/Numbers.h"

Money Money::FromNumber(double value) {
    const double rounded = RoundToCent(value);
    // Beyond about 9e16 cents a double no longer holds whole cents; no shop's amount comes near.
    if (!std::isfinite(rounded) || std::abs(rounded) >= 9.0e16) return Money();
    return Money(std::llround(rounded * 100.0));
}

Money Money::FromText(const QString& text) {
    return FromNumber(NumberFromText(text));
}

QString Money::twoDecimalText() const {
    const qint64 whole = m_cents / 100;
    const qint64 part = std::abs(m_cents % 100);
    // Integer division loses the sign below one whole unit, so it is added here: -5 cents gives
    // whole 0 and part 5, so "-0.05". -150 gives whole -1 and part 50, so "-1.50".
    const QString sign = m_cents < 0 && whole == 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(whole) + QLatin1Char('.') +
           QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
}

QString Money::plainText() const {
    QString text = twoDecimalText();
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}
