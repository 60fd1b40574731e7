#include "lists/ListPaging.h"

#include "data/Database.h"

namespace ListPaging {

int RowsPerPage(int listHeight) {
    return listHeight > 0 ? listHeight / kRowHeight : 0;
}

bool NeedsScrollBar(qint64 count, int rowsPerPage) {
    return double(count) - double(rowsPerPage) > 1e-7;
}

qint64 CountRows(Database& db, const BoundStatement& count) {
    if (count.isEmpty()) return 0;
    return db.Query(count.sql, count.params).ReadField(1).toLongLong();
}

}  // namespace ListPaging
