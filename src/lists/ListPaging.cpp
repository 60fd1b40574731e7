/*
 * Works out how many rows a page holds and whether the scroll bar is needed, and reads a row count
 * and a change mark from the database through its queries.
 */
#include "lists/ListPaging.h"

#include <QFileInfo>

#include "data/Database.h"

namespace ListPaging {

int RowsPerPage(int listHeight) {
    // A 400-pixel list gives 400 / 18 = 22 rows; a height of zero or less gives 0.
    return listHeight > 0 ? listHeight / kRowHeight : 0;
}

bool NeedsScrollBar(qint64 count, int rowsPerPage) {
    return double(count) - double(rowsPerPage) > 1e-7;
}

qint64 CountRows(Database& db, const BoundStatement& count) {
    if (count.isEmpty()) return 0;
    return db.Query(count.sql, count.params).ReadField(1).toLongLong();
}

QString ChangeMark(Database& db) {
    const qint64 ours = db.Query(QStringLiteral("SELECT total_changes()")).ReadField(1).toLongLong();
    // total_changes() counts this connection's own writes, while data_version moves when another
    // connection commits.
    const qint64 others = db.Query(QStringLiteral("PRAGMA data_version")).ReadField(1).toLongLong();
    // A reopened connection starts both numbers again: the file's own time and size tell it apart.
    const QFileInfo file(db.path());
    return QStringLiteral("%1 %2 %3 %4")
        .arg(ours)
        .arg(others)
        .arg(file.lastModified().toMSecsSinceEpoch())
        .arg(file.size());
}

}  // namespace ListPaging
