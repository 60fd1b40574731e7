#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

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
    NoTransaction,      // Refused: a statement of many books runs only inside its caller's transaction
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

// The statements of the calls above for an operation that holds the transaction itself and writes many
// books at once (an import of a shop's sheet): each runs inside the caller's transaction (refused outside
// one, as NoTransaction) and prepares its statement once for all its books. `next` puts the number and the
// fields of the next book into its arguments and returns false after the last one. A price or a rent that
// is no number refuses (BadNumbers) and stops; the caller's transaction then writes nothing.
using NextBook = std::function<bool(QString& number, BookFields& fields)>;

// Stores each book as AddCopies stores a copy: in stock, never lent. The numbers must be free (the caller
// checks them: a number in use fails the statement). The books stored.
Result<int> InsertBooks(Database& db, const NextBook& next);

// Writes the fields into each book as SaveBook does, never its state or loan count. The books found and
// written (a number with no book changes nothing).
Result<int> UpdateBooks(Database& db, const NextBook& next);

// The books with these numbers, each as stored: its number and its fields (price and rent as plain number
// texts). Letter case is ignored, as the table's key does; a number without a book is left out. Read in
// parts of a few hundred numbers; a failed read is a failure (Statement), never "no such books".
struct StoredBook {
    QString number;
    BookFields fields;
};
Result<QVector<StoredBook>> StoredBooks(Database& db, const QStringList& numbers);

}  // namespace BookRecords
