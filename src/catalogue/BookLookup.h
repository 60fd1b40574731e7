#pragma once

#include <QString>

#include "data/RecordLookup.h"

class Database;

namespace Catalogue {

// The copy (every column of tsk) with this number, as the number is stored; the caller cleans what was
// typed (CleanRecordNumber). Numbers match without regard to letter case, as the table's key does.
RecordLookup FindBook(Database& db, const QString& number);

}  // namespace Catalogue
