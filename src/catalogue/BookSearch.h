#pragma once

#include <QString>

#include "data/NameSearch.h"

class Database;

namespace Catalogue {

// The copies in stock (cjh 在库) whose title (sm) or its pinyin initials (smpy) contain `text`, by
// number: the fields id, tsid, sm, lx, wz in that order. Copies lent or lost are never among them. The
// text is bound, never spliced into the statement; letter case is ignored and a % or _ in it is a
// wildcard. A text longer than a search takes (SearchTextTooLong) is refused as TooLong; a query that
// could not run is Failed, with the reason: neither is ever to be taken for "no such book".
SearchResult SearchBooksInStock(Database& db, SearchBy by, const QString& text);

}  // namespace Catalogue
