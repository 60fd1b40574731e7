#pragma once

#include <QString>

#include "data/NameSearch.h"

class Database;

namespace Members {

// The members whose name (hyxm) or pinyin initials (xmpy) contain `text`, by number: the fields id,
// hyid, hyxm, hylx, zfje, lxhm in that order. The text is bound, never spliced into the statement;
// letter case is ignored and a % or _ in it is a wildcard. A text longer than a search takes
// (SearchTextTooLong) is refused as TooLong; a query that could not run is Failed, with the reason:
// neither is ever to be taken for "no such member".
SearchResult SearchMembers(Database& db, SearchBy by, const QString& text);

}  // namespace Members
