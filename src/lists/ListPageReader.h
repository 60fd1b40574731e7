#pragma once

#include <QStringList>
#include <QVector>

#include "data/Failure.h"
#include "lists/ListSource.h"

class Database;

// One row of the main list: its picture, the text of every field of the statement as a cell shows it
// (numbers in their plain form, dates as 2005年3月7日, an empty date as empty text), and the number of
// the record it stands for.
struct ListRow {
    int icon = 0;
    QStringList fields;
    QString key;
};

// Reads the rows of a list from the database, only those asked for: the statement runs with a limit
// and an offset, so that no row before the page is ever handed to the program. When the list's number
// of rows is known and the page lies in its second half, the rows are read backwards from the last
// one, so that the offset stays small at both ends. A list with keys (ListSource::keys) also keeps the
// key of every thousandth row once a page that deep is read: a later page skips only from the key before
// it. Those keys are kept per statement and values on one connection, and thrown away as soon as the
// database may have changed (a write on the connection, a commit by another one).
class ListPageReader {
public:
    // A page that could not be read: a statement failed (its kind as the database gave it). It is never
    // taken for a page without rows.
    enum class Case { NotRead = 1 };

    // Rows `first` (counted from 1) to first + count - 1; a count of 0 reads to the end. `total` is
    // the number of rows of the list, or -1 when it is not known.
    static Result<QVector<ListRow>> Read(Database& db, const ListSource& source, qint64 first, qint64 count,
                                         qint64 total = -1);
};
