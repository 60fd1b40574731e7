#include "catalogue/BookRecords.h"

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Words.h"

namespace BookRecords {

namespace {

void Report(QString* error, const QString& what, const Database& db) {
    if (error) *error = db.lastError().isEmpty() ? what : what + QStringLiteral(": ") + db.lastError();
}

bool NumbersValid(const BookFields& fields) {
    return IsValidNumberText(fields.priceText) && IsValidNumberText(fields.rentText);
}

}  // namespace

QString CopyNumber(const QString& bookNumber, long long copy) {
    return bookNumber + QLatin1Char('-') + QString::number(copy);
}

AddOutcome AddCopies(Database& db, const QString& bookNumber, long long first, long long last,
                     const BookFields& fields) {
    AddOutcome outcome;
    if (last < first) {
        outcome.result = AddResult::RangeInverted;
        return outcome;
    }
    if (last - first >= kMostCopiesPerRun) {
        outcome.result = AddResult::TooManyCopies;
        return outcome;
    }
    if (!NumbersValid(fields)) {
        outcome.result = AddResult::BadNumbers;
        return outcome;
    }
    const double price = NumberFromText(fields.priceText);
    const double rent = NumberFromText(fields.rentText);

    auto fail = [&](const QString& what) {
        outcome.result = AddResult::Failed;
        Report(&outcome.error, what, db);
        outcome.added = 0;
        return outcome;
    };

    TransactionGuard transaction(db);
    if (!transaction.started()) return fail(QStringLiteral("no transaction"));
    for (long long copy = first; copy <= last; ++copy) {
        const QString number = CopyNumber(bookNumber, copy);
        // The number matches without regard to letter case, as the table's key does.
        const ResultSet taken = db.Query(QStringLiteral("SELECT COUNT(*) FROM tsk WHERE tsid = ?"), {number});
        if (!taken.ok()) return fail(QStringLiteral("the copy numbers could not be checked"));
        if (taken.Number() != 0) {
            outcome.result = AddResult::NumberTaken;
            outcome.takenCopy = copy;
            return outcome;
        }
        if (!db.Execute(QStringLiteral("INSERT INTO tsk (rkrq, tsid, sm, smpy, lx, zz, dj, wz, bb, bz, zj) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {fields.stocked, number, fields.title, fields.pinyin, fields.type, fields.author,
                         price, fields.shelf, fields.edition, fields.remark, rent}))
            return fail(QStringLiteral("copy %1 could not be stored").arg(number));
        ++outcome.added;
    }
    if (!transaction.commit()) return fail(QStringLiteral("the copies could not be committed"));
    outcome.result = AddResult::Added;
    return outcome;
}

SaveResult SaveBook(Database& db, const QString& number, const BookFields& fields, bool markLost,
                    QString* error) {
    if (!NumbersValid(fields)) {
        if (error) *error = QStringLiteral("the price or the rent is not a number");
        return SaveResult::BadNumbers;
    }
    TransactionGuard transaction(db);
    if (!transaction.started() ||
        !db.Execute(
            QStringLiteral("UPDATE tsk SET rkrq = ?, sm = ?, smpy = ?, lx = ?, zz = ?, dj = ?, wz = ?, "
                           "bb = ?, bz = ?, zj = ? WHERE tsid = ?"),
            {fields.stocked, fields.title, fields.pinyin, fields.type, fields.author,
             NumberFromText(fields.priceText), fields.shelf, fields.edition, fields.remark,
             NumberFromText(fields.rentText), number}) ||
        db.changes() != 1) {
        Report(error, QStringLiteral("the book could not be saved"), db);
        return SaveResult::Failed;
    }
    if (markLost && !db.Execute(QStringLiteral("UPDATE tsk SET cjh = ? WHERE tsid = ?"),
                                {Words::text(Words::Lost), number})) {
        Report(error, QStringLiteral("the book could not be marked lost"), db);
        return SaveResult::Failed;
    }
    if (!transaction.commit()) {
        Report(error, QStringLiteral("the book could not be committed"), db);
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

DeleteResult DeleteBook(Database& db, const QString& number, QString* error) {
    TransactionGuard transaction(db);
    if (!transaction.started()) {
        Report(error, QStringLiteral("no transaction"), db);
        return DeleteResult::Failed;
    }
    const ResultSet book = db.Query(QStringLiteral("SELECT cjh FROM tsk WHERE tsid = ?"), {number});
    if (!book.ok()) {
        Report(error, QStringLiteral("the book could not be read"), db);
        return DeleteResult::Failed;
    }
    if (book.FieldText(1) == Words::Lent) return DeleteResult::Lent;
    // The counter and the lists find a rental's title through its book: a rental that still owes rent
    // keeps its book.
    const ResultSet owed = db.Query(QStringLiteral("SELECT COUNT(*) FROM zjk WHERE tsid = ? AND qf = ?"),
                                    {number, Words::text(Words::Unpaid)});
    if (!owed.ok()) {
        Report(error, QStringLiteral("the book's rentals could not be read"), db);
        return DeleteResult::Failed;
    }
    if (owed.Number() != 0) return DeleteResult::Owed;
    if (!db.Execute(QStringLiteral("DELETE FROM tsk WHERE tsid = ?"), {number}) || !transaction.commit()) {
        Report(error, QStringLiteral("the book could not be deleted"), db);
        return DeleteResult::Failed;
    }
    return DeleteResult::Deleted;
}

}  // namespace BookRecords
