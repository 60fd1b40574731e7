#include "data/Numbers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads a decimal number starting at `start` (sign, digits, optional point and digits; at least one
// digit). Returns the index just past it, or -1 when no number starts there. The number's canonical
// text (sign, digits, point, digits, with a 0 before a bare point) goes into `canonical`.
qsizetype ScanNumber(QStringView text, qsizetype start, QString* canonical) {
    qsizetype i = start;
    QString out;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') out += u'-';
        ++i;
    }
    const qsizetype integerStart = i;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i;
    const QStringView integerPart = text.sliced(integerStart, i - integerStart);
    QStringView fractionPart;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fractionStart = i + 1;
        qsizetype j = fractionStart;
        while (j < text.size() && IsAsciiDigit(text[j])) ++j;
        fractionPart = text.sliced(fractionStart, j - fractionStart);
        if (!integerPart.isEmpty() || !fractionPart.isEmpty()) i = j;
    }
    if (integerPart.isEmpty() && fractionPart.isEmpty()) return -1;
    out += integerPart.isEmpty() ? QStringView(u"0") : integerPart;
    if (!fractionPart.isEmpty()) {
        out += u'.';
        out += fractionPart;
    }
    *canonical = out;
    return i;
}

qsizetype SkipSpaces(QStringView text, qsizetype i) {
    while (i < text.size() && text[i].isSpace()) ++i;
    return i;
}

double CanonicalToDouble(const QString& canonical) {
    bool ok = false;
    const double value = canonical.toDouble(&ok);
    // toDouble refuses only numbers too large for a double; keep their sign.
    if (!ok)
        return canonical.startsWith(u'-') ? -std::numeric_limits<double>::max()
                                          : std::numeric_limits<double>::max();
    return value;
}

}  // namespace

double NumberFromText(const QString& text) {
    QString canonical;
    if (ScanNumber(text, SkipSpaces(text, 0), &canonical) < 0) return 0.0;
    return CanonicalToDouble(canonical) + 0.0;
}

long long TruncateTowardZero(double value) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!(std::abs(value) < limit)) return 0;
    return static_cast<long long>(std::trunc(value));
}

bool NearlyEqual(double a, double b) {
    return std::abs(a - b) < 1e-7;
}

double RoundToCent(double value) {
    if (!std::isfinite(value)) return value;
    const double cents = value * 100.0;
    // A sum of prices carries a little binary error (2.675 is 2.674999... in binary, 1.005 * 100 is
    // 100.49999...). Money never has more than a few decimals, so a value within a trillionth (relative)
    // of a half-cent counts as the half and is rounded away from zero. The push stays far below a cent
    // even for amounts no shop reaches.
    const double nudge = std::min(std::max(1.0, std::abs(cents)) * 1e-12, 1e-3);
    const double rounded = std::round(cents + std::copysign(nudge, cents)) / 100.0;
    return rounded + 0.0;  // -0 becomes 0
}

QString PlainNumberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // 15 significant digits drop the noise of binary arithmetic, as a person would read the number.
    const double readable = QString::number(value, 'g', 15).toDouble() + 0.0;
    return QString::number(readable, 'f', QLocale::FloatingPointShortest);
}

QString TwoDecimalText(double value) {
    return QString::number(RoundToCent(value), 'f', 2);
}

QString GroupedMoneyText(double value) {
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(RoundToCent(value), 'f', 2);
}

bool IsValidNumberText(const QString& text) {
    const QString trimmed = text.trimmed();
    QString canonical;
    return ScanNumber(trimmed, 0, &canonical) == trimmed.size();
}
