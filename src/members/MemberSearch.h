#pragma once

#include <QString>

#include "data/NameSearch.h"

class Database;
class ResultSet;

namespace Members {

// The members whose name (hyxm) or pinyin initials (xmpy) contain `text`, by number: the fields id,
// hyid, hyxm, hylx, zfje, lxhm in that order. The text is bound, never spliced into the statement;
// letter case is ignored and a % or _ in it is a wildcard. A query that could not run returns a result
// that is not ok() (no rows), with the reason in *error: never to be taken for "no such member".
ResultSet SearchMembers(Database& db, SearchBy by, const QString& text, QString* error = nullptr);

}  // namespace Members
