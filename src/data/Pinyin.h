#pragma once

#include <QString>

// The pinyin initials stored beside a book title or a member name, which the pinyin searches match:
// every Chinese character gives the upper-case first letter of its first reading (张三 gives ZS, 安 gives
// A), ASCII letters are upper-cased, and every other character (digits, spaces, full-width punctuation,
// other scripts) is kept as it is.
QString PinyinInitials(const QString& text);
