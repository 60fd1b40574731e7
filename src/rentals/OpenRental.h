#pragma once

#include <QString>

#include "data/RecordLookup.h"

class Database;

namespace RentalCounter {

// The rental of this copy that is still out (zjk.hf 未还): its id, member and book number (id, hyid,
// tsid), as stored. The caller cleans what was typed (CleanRecordNumber); numbers match without regard
// to letter case. Not found: the copy is in stock, or there is no such copy.
RecordLookup FindOpenRental(Database& db, const QString& bookNumber);

}  // namespace RentalCounter
