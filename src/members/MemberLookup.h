#pragma once

#include <QString>

#include "data/RecordLookup.h"

class Database;

namespace Members {

// The member (every column of hyk) with this number, as the number is stored; the caller cleans what
// was typed (CleanRecordNumber). Numbers match without regard to letter case, as the table's key does.
RecordLookup FindMember(Database& db, const QString& number);

}  // namespace Members
