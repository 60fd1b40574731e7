#pragma once

#include <QString>

// Book and member numbers as the operator types them.

// The number with every space taken out, inside it too (full-width and other Unicode spaces as well):
// a scanner's or a careless finger's blanks never make a second number.
QString CleanRecordNumber(const QString& typed);

// The number to propose after `number` has been used: the number plus one, padded with zeros on the
// left to the old width and never losing a digit (0012 → 0013, 0099 → 0100, 99 → 100, 7 → 8). A text
// that is not a whole number of digits (A001, empty) is proposed again unchanged.
QString NextProposedNumber(const QString& number);
