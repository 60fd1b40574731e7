#include "catalogue/BookRecords.h"

#include <optional>

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Words.h"

namespace BookRecords {

namespace {

Failure Refused(BookCase why, const QString& reason) {
    return Failure::Of(FailureKind::Refused, why, reason);
}

std::optional<Failure> CheckNumbers(const BookFields& fields) {
    if (IsValidNumberText(fields.priceText) && IsValidNumberText(fields.rentText)) return std::nullopt;
    return Refused(BookCase::BadNumbers, QStringLiteral("the price or the rent is not a number: %1, %2")
                                             .arg(fields.priceText, fields.rentText));
}

}  // namespace

QString CopyNumber(const QString& bookNumber, long long copy) {
    return bookNumber + QLatin1Char('-') + QString::number(copy);
}

Result<int> AddCopies(Database& db, const QString& bookNumber, long long first, long long last,
                      const BookFields& fields) {
    if (last < first)
        return Refused(BookCase::RangeInverted,
                       QStringLiteral("the copy numbers run backwards: %1 to %2").arg(first).arg(last));
    if (last - first >= kMostCopiesPerRun)
        return Refused(BookCase::TooManyCopies,
                       QStringLiteral("copies %1 to %2 are more than one run takes").arg(first).arg(last));
    if (std::optional<Failure> bad = CheckNumbers(fields)) return *bad;
    const double price = NumberFromText(fields.priceText);
    const double rent = NumberFromText(fields.rentText);

    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(BookCase::Statement, QStringLiteral("adding copies could not begin"));
    int added = 0;
    for (long long copy = first; copy <= last; ++copy) {
        const QString number = CopyNumber(bookNumber, copy);
        // The number matches without regard to letter case, as the table's key does.
        const ResultSet taken = db.Query(QStringLiteral("SELECT COUNT(*) FROM tsk WHERE tsid = ?"), {number});
        if (!taken.ok())
            return db.failure(BookCase::Statement, QStringLiteral("the copy numbers could not be checked"));
        if (taken.Number() != 0)
            return Failure::Of(FailureKind::Conflict, BookCase::NumberTaken,
                               QStringLiteral("the number %1 is in use").arg(number), {copy});
        if (!db.Execute(QStringLiteral("INSERT INTO tsk (rkrq, tsid, sm, smpy, lx, zz, dj, wz, bb, bz, zj) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {fields.stocked, number, fields.title, fields.pinyin, fields.type, fields.author,
                         price, fields.shelf, fields.edition, fields.remark, rent}))
            return db.failure(BookCase::Statement, QStringLiteral("copy %1 could not be stored").arg(number));
        ++added;
    }
    // Committed here, not by the guard: a COMMIT that fails is read before the guard's rollback.
    if (!db.CommitTransaction())
        return db.failure(BookCase::Statement, QStringLiteral("the copies could not be committed"));
    return added;
}

Result<> SaveBook(Database& db, const QString& number, const BookFields& fields, bool markLost) {
    if (std::optional<Failure> bad = CheckNumbers(fields)) return *bad;
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(BookCase::Statement, QStringLiteral("saving the book could not begin"));
    if (!db.Execute(
            QStringLiteral("UPDATE tsk SET rkrq = ?, sm = ?, smpy = ?, lx = ?, zz = ?, dj = ?, wz = ?, "
                           "bb = ?, bz = ?, zj = ? WHERE tsid = ?"),
            {fields.stocked, fields.title, fields.pinyin, fields.type, fields.author,
             NumberFromText(fields.priceText), fields.shelf, fields.edition, fields.remark,
             NumberFromText(fields.rentText), number}))
        return db.failure(BookCase::Statement, QStringLiteral("book %1 could not be saved").arg(number));
    // Deleted (or renumbered) meanwhile, from another window or program.
    if (db.changes() == 0)
        return Failure::Of(FailureKind::NotFound, BookCase::NoSuchBook,
                           QStringLiteral("no book has the number %1").arg(number));
    if (markLost && !db.Execute(QStringLiteral("UPDATE tsk SET cjh = ? WHERE tsid = ?"),
                                {Words::text(Words::Lost), number}))
        return db.failure(BookCase::Statement,
                          QStringLiteral("book %1 could not be marked lost").arg(number));
    if (!db.CommitTransaction())
        return db.failure(BookCase::Statement, QStringLiteral("the book could not be committed"));
    return Done{};
}

Result<> DeleteBook(Database& db, const QString& number) {
    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(BookCase::Statement, QStringLiteral("deleting the book could not begin"));
    const ResultSet book = db.Query(QStringLiteral("SELECT cjh FROM tsk WHERE tsid = ?"), {number});
    if (!book.ok()) return db.failure(BookCase::Statement, QStringLiteral("the book could not be read"));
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
    if (!db.Execute(QStringLiteral("DELETE FROM tsk WHERE tsid = ?"), {number}))
        return db.failure(BookCase::Statement, QStringLiteral("book %1 could not be deleted").arg(number));
    if (!db.CommitTransaction())
        return db.failure(BookCase::Statement, QStringLiteral("the deletion could not be committed"));
    return Done{};
}

}  // namespace BookRecords
