#pragma once

#include <QString>

#include "data/Database.h"

// What a search for a member or a book matches the typed text against: its name, or the pinyin initials
// of its name. The text may stand anywhere in either; a typed % or _ is a wildcard.
enum class SearchBy { Name, Initials };

// The longest text a search looks for, in UTF-16 units. The database refuses a LIKE pattern of more
// than 50,000 bytes ("LIKE or GLOB pattern too complex"); a unit takes at most three bytes, so every
// text up to this length can be searched, and a longer one is refused before it reaches a statement.
inline constexpr int kLongestSearchText = 10000;

inline bool SearchTextTooLong(const QString& text) {
    return text.size() > kLongestSearchText;
}

// What the windows tell the operator when the search text is refused.
inline QString SearchTextTooLongMessage() {
    return QStringLiteral("查找的内容太长了！");
}

// How a search went: the rows found (perhaps none), or why there are none: TooLong (kind Refused: the
// text was refused and nothing was searched) or QueryFailed (the statement could not run; the kind the
// database gave). Only a value means "these rows".
enum class SearchCase { TooLong = 1, QueryFailed };

using SearchResult = Result<ResultSet>;

// The refusal of a text that is too long (see SearchTextTooLong).
inline Failure SearchTextRefused(const QString& text) {
    return Failure::Of(FailureKind::Refused, SearchCase::TooLong,
                       QStringLiteral("a search text of %1 characters").arg(text.size()),
                       {SearchTextTooLongMessage()});
}
