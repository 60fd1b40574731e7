#pragma once

#include <QDate>
#include <QString>

#include "data/Failure.h"

class Database;

// Registering, changing, losing and deleting books (table tsk). A book's number (tsid) is its book number,
// a "-" and its copy number (0012-3). Each call is one operation: it changes everything it should or
// nothing, and reports; the book window speaks.
namespace BookRecords {

// The most copies one registration may create: a larger run is refused before anything is written.
inline constexpr long long kMostCopiesPerRun = 10000;

// The fields of a book as the book window's boxes hold them. The price and the rent are number texts,
// checked before anything is written.
struct BookFields {
    QDate stocked;      // rkrq
    QString title;      // sm
    QString pinyin;     // smpy
    QString type;       // lx
    QString author;     // zz
    QString priceText;  // dj
    QString shelf;      // wz
    QString edition;    // bb
    QString remark;     // bz
    QString rentText;   // zj
};

// The number of one copy: 0012 and 3 give 0012-3.
QString CopyNumber(const QString& bookNumber, long long copy);

// Why books were not added, saved or deleted: the case of its Failure. Nothing is written in any case.
enum class BookCase {
    RangeInverted = 1,  // Refused (add): the last copy number is below the first
    TooManyCopies,      // Refused (add): more than kMostCopiesPerRun copies
    BadNumbers,         // Refused: the price or the rent is not a number
    NumberTaken,        // Conflict (add): a copy's number is in use; values: that copy number (4 of 0012-4)
    NoSuchBook,         // NotFound (save): no book has this number (deleted meanwhile)
    Lent,               // Conflict (delete): the book is out ("出借")
    Owed,               // Conflict (delete): a rental of the book is not settled ("未清"), whose debt would
                        // vanish with it
    Statement,          // a statement failed; its kind from the database (full disk, read-only file …)
};

// Stores copies `first` to `last` of `bookNumber` (as stored: spaces already taken out), each with the
// same fields, in stock and never lent; the number of copies stored. One transaction: a copy whose number
// is in use, or a failure at any copy, leaves none of the run.
Result<int> AddCopies(Database& db, const QString& bookNumber, long long first, long long last,
                      const BookFields& fields);

// Writes the fields into the book `number` and, when `markLost`, marks it lost ("丢失"): one
// transaction, so a save that fails marks nothing and a mark that fails saves nothing.
Result<> SaveBook(Database& db, const QString& number, const BookFields& fields, bool markLost);

// Deletes the book `number` unless it is out or a rental of it still owes rent. A lost book can go; a
// book that is not there (any more) is deleted as well.
Result<> DeleteBook(Database& db, const QString& number);

}  // namespace BookRecords
