#pragma once

#include <QString>

#include "data/NameSearch.h"

class Database;
class ResultSet;

namespace Catalogue {

// The copies in stock (cjh 在库) whose title (sm) or its pinyin initials (smpy) contain `text`, by
// number: the fields id, tsid, sm, lx, wz in that order. Copies lent or lost are never among them. The
// text is bound, never spliced into the statement; letter case is ignored and a % or _ in it is a
// wildcard. A query that could not run returns a result that is not ok() (no rows), with the reason in
// *error: never to be taken for "no such book".
ResultSet SearchBooksInStock(Database& db, SearchBy by, const QString& text, QString* error = nullptr);

}  // namespace Catalogue
