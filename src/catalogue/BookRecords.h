#pragma once

#include <QDate>
#include <QString>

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

enum class AddResult {
    Added,
    RangeInverted,  // the last copy number is below the first: nothing written
    TooManyCopies,  // more than kMostCopiesPerRun copies: nothing written
    BadNumbers,     // the price or the rent is not a number: nothing written
    NumberTaken,    // a copy's number is in use: nothing of the run written
    Failed,         // a statement failed: nothing of the run written
};

struct AddOutcome {
    AddResult result = AddResult::Failed;
    long long takenCopy = 0;  // NumberTaken: the copy number in use
    int added = 0;            // Added: the copies stored
    QString error;
};

// Stores copies `first` to `last` of `bookNumber` (as stored: spaces already taken out), each with the
// same fields, in stock and never lent. One transaction: a copy whose number is in use, or a failure at
// any copy, leaves none of the run.
AddOutcome AddCopies(Database& db, const QString& bookNumber, long long first, long long last,
                     const BookFields& fields);

enum class SaveResult {
    Saved,
    BadNumbers,  // the price or the rent is not a number: nothing written
    Failed,      // a statement failed, or there is no such book: nothing written
};

// Writes the fields into the book `number` and, when `markLost`, marks it lost ("丢失"): one
// transaction, so a save that fails marks nothing and a mark that fails saves nothing.
SaveResult SaveBook(Database& db, const QString& number, const BookFields& fields, bool markLost,
                    QString* error = nullptr);

enum class DeleteResult {
    Deleted,  // also when there was no such book
    Lent,     // the book is out ("出借"): kept
    Owed,     // a rental of the book is not settled ("未清"): kept, or the debt would vanish with it
    Failed,   // a statement failed: nothing deleted
};

// Deletes the book `number` unless it is out or a rental of it still owes rent. A lost book can go.
DeleteResult DeleteBook(Database& db, const QString& number, QString* error = nullptr);

}  // namespace BookRecords
