/*
 * Writes copies to table tsk and reads them back. AddCopies and SaveBook check the price and rent
 * texts, open a TransactionGuard, write through InsertBooks or UpdateBooks, and commit themselves.
 * Those two share ForEachBook, which refuses to run outside a transaction and feeds one prepared
 * statement a row per book from a NextBook generator until it returns false. DeleteBook checks the
 * copy's state and its unpaid rentals before deleting, and StoredBooks reads copies back in the
 * same BookFields shape the writers take.
 */
#include "catalogue/BookRecords.h"

#include <optional>
#include <utility>

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/PartedQuery.h"
#include "data/Words.h"

namespace BookRecords {

namespace {

Failure Refused(BookCase why, const QString& reason) {
    return Failure::Of(FailureKind::Refused, why, reason);
}

// Both texts must pass IsValidNumberText. If either fails, the refusal is BadNumbers and its
// message quotes both texts.
std::optional<Failure> CheckNumbers(const BookFields& fields) {
    if (IsValidNumberText(fields.priceText) && IsValidNumberText(fields.rentText)) return std::nullopt;
    return Refused(BookCase::BadNumbers, QStringLiteral("the price or the rent is not a number: %1, %2")
                                             .arg(fields.priceText, fields.rentText));
}

// The eleven placeholders follow this column list, and the list built in InsertBooks must keep the
// same order. Columns not named here, such as cjh, are not set by this statement.
const QString kInsertBook = QStringLiteral(
    "INSERT INTO tsk (rkrq, tsid, sm, smpy, lx, zz, dj, wz, bb, bz, zj) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?)");
// The ten fields come first and tsid last, for the WHERE clause. cjh is not in the SET list, so a
// save never changes a book's state.
const QString kUpdateBook = QStringLiteral(
    "UPDATE tsk SET rkrq = ?, sm = ?, smpy = ?, lx = ?, zz = ?, dj = ?, wz = ?, bb = ?, bz = ?, "
    "zj = ? WHERE tsid = ?");

// ForEachBook opens no transaction of its own, so a batch that stops partway would keep the rows
// already written. Requiring the caller's transaction lets that caller roll them back.
std::optional<Failure> RequireTransaction(Database& db) {
    if (db.inTransaction()) return std::nullopt;
    return Failure::Of(FailureKind::Refused, BookCase::NoTransaction,
                       QStringLiteral("the books are written inside the transaction of their operation"));
}

// Runs `sql` for every book of `next`, its values in the order `values` puts them; stops at a book whose
// price or rent is no number. The books the statement changed.
Result<int> ForEachBook(Database& db, const QString& sql, const NextBook& next,
                        const std::function<QVariantList(const QString&, const BookFields&)>& values,
                        const QString& doing) {
    if (std::optional<Failure> outside = RequireTransaction(db)) return *outside;
    // The row callback sets this when a book's numbers fail and then returns false to stop
    // ExecuteBatch. It lets a refusal be told apart from the generator simply running out.
    std::optional<Failure> bad;
    // Declared outside the callback so that a failed statement can name, through
    // doing.arg(number), the last book that was handed over.
    QString number;
    BookFields fields;
    const bool ran = db.ExecuteBatch(sql, [&](QVariantList& row) {
        // Cleared before each book so that a generator that leaves a field untouched gives an
        // empty field, not the previous book's value.
        number.clear();
        fields = BookFields{};
        // next returning false ends the batch normally. A row is added only when next supplied a
        // book and its numbers passed.
        if (!next(number, fields)) return false;
        if ((bad = CheckNumbers(fields))) return false;
        row = values(number, fields);
        return true;
    });
    // A statement failure is reported first, with the number of the book being written. Otherwise
    // a stop caused by CheckNumbers is reported as its refusal.
    if (!ran) return db.failure(BookCase::Statement, doing.arg(number));
    if (bad) return *bad;
    // The result is the count of rows changed as db.changes() reports it. For UpdateBooks, a
    // number with no book adds nothing to this count.
    return db.changes();
}

}  // namespace

Result<int> InsertBooks(Database& db, const NextBook& next) {
    return ForEachBook(
        db, kInsertBook, next,
        [](const QString& number, const BookFields& f) {
            // This order must match kInsertBook's columns, from rkrq through zj. Price and rent
            // are converted from text here, after CheckNumbers has accepted them.
            return QVariantList{f.stocked,
                                number,
                                f.title,
                                f.pinyin,
                                f.type,
                                f.author,
                                NumberFromText(f.priceText),
                                f.shelf,
                                f.edition,
                                f.remark,
                                NumberFromText(f.rentText)};
        },
        QStringLiteral("copy %1 could not be stored"));
}

Result<int> UpdateBooks(Database& db, const NextBook& next) {
    return ForEachBook(
        db, kUpdateBook, next,
        [](const QString& number, const BookFields& f) {
            // This order matches kUpdateBook: the ten fields in SET order, then the number for
            // WHERE tsid = ?.
            return QVariantList{f.stocked, f.title,
                                f.pinyin,  f.type,
                                f.author,  NumberFromText(f.priceText),
                                f.shelf,   f.edition,
                                f.remark,  NumberFromText(f.rentText),
                                number};
        },
        QStringLiteral("book %1 could not be saved"));
}

Result<QVector<StoredBook>> StoredBooks(Database& db, const QStringList& numbers) {
    QVector<StoredBook> books;
    // QueryInParts binds the numbers into the IN list. The callback walks every row it is given to
    // the end and appends each one to books.
    const bool read = QueryInParts(
        db,
        QStringLiteral("SELECT tsid, rkrq, sm, smpy, lx, zz, dj, wz, bb, bz, zj FROM tsk WHERE tsid IN (%1)"),
        numbers, [&](ResultSet& rows) {
            for (; !rows.AtEnd(); rows.MoveNext()) {
                StoredBook book;
                book.number = rows.ReadField(1).toString();
                book.fields.stocked = rows.ReadField(2).toDate();
                book.fields.title = rows.ReadField(3).toString();
                book.fields.pinyin = rows.ReadField(4).toString();
                book.fields.type = rows.ReadField(5).toString();
                book.fields.author = rows.ReadField(6).toString();
                // Price and rent are read as numbers and turned back into plain text, so a
                // StoredBook holds its fields in the same shape that UpdateBooks and InsertBooks
                // take.
                book.fields.priceText = PlainNumberText(rows.Number(7));
                book.fields.shelf = rows.ReadField(8).toString();
                book.fields.edition = rows.ReadField(9).toString();
                book.fields.remark = rows.ReadField(10).toString();
                book.fields.rentText = PlainNumberText(rows.Number(11));
                books << book;
            }
        });
    if (!read) return db.failure(BookCase::Statement, QStringLiteral("the books could not be read"));
    return books;
}

// The copy is written with no padding, so copy 7 gives "-7", not "-07".
QString CopyNumber(const QString& bookNumber, long long copy) {
    return bookNumber + QLatin1Char('-') + QString::number(copy);
}

Result<int> AddCopies(Database& db, const QString& bookNumber, long long first, long long last,
                      const BookFields& fields) {
    // Both ends are inclusive, so first 1 and last 1 make one copy.
    if (last < first)
        return Refused(BookCase::RangeInverted,
                       QStringLiteral("the copy numbers run backwards: %1 to %2").arg(first).arg(last));
    // last - first is one less than the copy count. First 1 and last 10000 (10000 copies) passes;
    // last 10001 gives 10000 and is refused.
    if (last - first >= kMostCopiesPerRun)
        return Refused(BookCase::TooManyCopies,
                       QStringLiteral("copies %1 to %2 are more than one run takes").arg(first).arg(last));
    // This check runs before any transaction begins, so a refusal starts and writes nothing.
    if (std::optional<Failure> bad = CheckNumbers(fields)) return *bad;

    // Every return before CommitTransaction leaves the guard to roll back. A taken number or a
    // failed insert therefore keeps none of the run.
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(BookCase::Statement, QStringLiteral("adding copies could not begin"));
    // Every number is checked before any insert, one query per copy. The first clash stops the
    // run, and its copy number becomes the failure's value: 7 for 0012-7.
    for (long long copy = first; copy <= last; ++copy) {
        const QString number = CopyNumber(bookNumber, copy);
        // The number matches without regard to letter case, as the table's key does.
        const ResultSet taken = db.Query(QStringLiteral("SELECT COUNT(*) FROM tsk WHERE tsid = ?"), {number});
        if (!taken.ok())
            return db.failure(BookCase::Statement, QStringLiteral("the copy numbers could not be checked"));
        if (taken.Number() != 0)
            return Failure::Of(FailureKind::Conflict, BookCase::NumberTaken,
                               QStringLiteral("the number %1 is in use").arg(number), {copy});
    }
    // The generator advances copy itself. For first 3 and last 5 it yields 0012-3, 0012-4 and
    // 0012-5, then returns false.
    long long copy = first;
    const Result<int> added = InsertBooks(db, [&](QString& number, BookFields& each) {
        if (copy > last) return false;
        number = CopyNumber(bookNumber, copy++);
        each = fields;
        return true;
    });
    // The numbers were already checked and the guard's transaction is open, so a failure here is a
    // failed statement, which the guard rolls back.
    if (!added) return added.failure();
    // Committed here, not by the guard: a COMMIT that fails is read before the guard's rollback.
    if (!db.CommitTransaction())
        return db.failure(BookCase::Statement, QStringLiteral("the copies could not be committed"));
    // Returns the count InsertBooks reported.
    return added;
}

Result<> SaveBook(Database& db, const QString& number, const BookFields& fields, bool markLost) {
    if (std::optional<Failure> bad = CheckNumbers(fields)) return *bad;
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(BookCase::Statement, QStringLiteral("saving the book could not begin"));
    // std::exchange returns the old value, so the first call hands over the one book and the
    // second returns false. The batch therefore runs exactly once.
    bool given = false;
    const Result<int> saved = UpdateBooks(db, [&](QString& each, BookFields& eachFields) {
        if (std::exchange(given, true)) return false;
        each = number;
        eachFields = fields;
        return true;
    });
    // A statement failure or a refusal returns here, and the guard rolls the transaction back.
    if (!saved) return saved.failure();
    // Deleted (or renumbered) meanwhile, from another window or program.
    if (saved.value() == 0)
        return Failure::Of(FailureKind::NotFound, BookCase::NoSuchBook,
                           QStringLiteral("no book has the number %1").arg(number));
    // The state is written by a separate statement because kUpdateBook never sets cjh. It runs
    // only after the update has found the row.
    if (markLost && !db.Execute(QStringLiteral("UPDATE tsk SET cjh = ? WHERE tsid = ?"),
                                {Words::text(Words::Lost), number}))
        return db.failure(BookCase::Statement,
                          QStringLiteral("book %1 could not be marked lost").arg(number));
    if (!db.CommitTransaction())
        return db.failure(BookCase::Statement, QStringLiteral("the book could not be committed"));
    return Done{};
}

// The state read, the rental count and the delete all run in one transaction, which the guard
// rolls back on any early return.
Result<> DeleteBook(Database& db, const QString& number) {
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(BookCase::Statement, QStringLiteral("deleting the book could not begin"));
    const ResultSet book = db.Query(QStringLiteral("SELECT cjh FROM tsk WHERE tsid = ?"), {number});
    if (!book.ok()) return db.failure(BookCase::Statement, QStringLiteral("the book could not be read"));
    // Only a copy whose cjh is Lent is refused here; other states go on to the rental check.
    if (book.FieldText(1) == Words::Lent)
        return Failure::Of(FailureKind::Conflict, BookCase::Lent,
                           QStringLiteral("book %1 is out").arg(number));
    // The counter and the lists find a rental's title through its book: a rental that still owes rent
    // keeps its book.
    const ResultSet owed = db.Query(QStringLiteral("SELECT COUNT(*) FROM zjk WHERE tsid = ? AND qf = ?"),
                                    {number, Words::text(Words::Unpaid)});
    if (!owed.ok())
        return db.failure(BookCase::Statement, QStringLiteral("the book's rentals could not be read"));
    if (owed.Number() != 0)
        return Failure::Of(FailureKind::Conflict, BookCase::Owed,
                           QStringLiteral("a rental of book %1 is not settled").arg(number));
    // db.changes() is not checked, so a delete that finds no row still commits and returns Done.
    if (!db.Execute(QStringLiteral("DELETE FROM tsk WHERE tsid = ?"), {number}))
        return db.failure(BookCase::Statement, QStringLiteral("book %1 could not be deleted").arg(number));
    if (!db.CommitTransaction())
        return db.failure(BookCase::Statement, QStringLiteral("the deletion could not be committed"));
    return Done{};
}

}  // namespace BookRecords
