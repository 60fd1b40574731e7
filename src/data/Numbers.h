#pragma once

#include <QString>

// Numbers as the shop's rules use them: money and day counts in double precision, read from text the way
// a person typed it, and written back as text for labels and statements.

// The leading decimal number of the text: optional leading white space, an optional sign, digits, an
// optional point and digits. Text that does not begin with a number gives 0 ("12abc" gives 12, "abc" 0,
// "1.2.3" 1.2, ".5" 0.5). No exponents: "1e5" gives 1.
double NumberFromText(const QString& text);

// The whole part of a number, cut toward zero (7.9 gives 7, -7.9 gives -7). Values beyond the range of
// long long, and NaN, give 0.
long long TruncateTowardZero(double value);

// Two numbers closer than 1e-7 count as equal.
bool NearlyEqual(double a, double b);

// Money rounded to the cent, half away from zero, as the decimal number a person would write it: 2.675
// (stored in binary as 2.67499999...) gives 2.68, -0.125 gives -0.13, 0.1 + 0.2 gives 0.3. Never -0.
double RoundToCent(double value);

// The plain text of a number for statements and cells: no exponent, no grouping, no trailing zeros
// (1.5, 2, 1234567.89, -3). At most 15 significant digits, so 0.1 + 0.2 reads 0.3. Never "-0".
QString PlainNumberText(double value);

// Money with exactly two decimals, rounded by RoundToCent (5.00, 0.10, 1234567.89).
QString TwoDecimalText(double value);

// Money with two decimals and thousands separators (1,234,567.89; -1,000.00).
QString GroupedMoneyText(double value);

// Whether the whole text, surrounding white space aside, is one decimal number ("5", "5.00", "-2", ".5",
// "5."): the check a number box makes before its text goes into a statement. "", "abc", "1a" and "." are
// not numbers.
bool IsValidNumberText(const QString& text);
