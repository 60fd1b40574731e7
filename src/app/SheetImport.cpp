/*
 * Writes the rows an import plan accepts into the database, and saves the rows it refuses to a
 * file. WriteImport sorts the plan's rows by OutcomeOf, opens one transaction, adds new book types
 * if asked, and passes the lists to WriteBooks or WriteMembers. Those two read the stored records
 * again, fail as Stale when the database no longer matches the plan, and feed the record services
 * through callbacks that hand over one record per call. A single ProgressTeller is shared by those
 * callbacks; a cancel stops them and leaves the transaction uncommitted. SaveRefusedRows writes
 * each refused row's cells with its refusal text.
 */
#include "app/SheetImport.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <utility>

#include "app/ImportRows.h"
#include "catalogue/BookTypes.h"
#include "data/Database.h"
#include "data/Numbers.h"
#include "data/TableWriter.h"

// Writing an import's plan in one transaction, and the file of its refused rows.

using namespace ImportRows;
using BookRecords::BookFields;
using Members::MemberFields;

namespace {

Failure Changed(const QString& number, const QString& what) {
    // The Stale kind lets the caller tell this apart from a failed statement; the number, when
    // there is one, travels as the failure's value.
    return Failure::Of(FailureKind::Stale, ImportCase::Changed,
                       what + QStringLiteral(" since the import was checked"), {number});
}

// The fields of a stored book with what the row gives put over them.
BookFields MergedBook(BookFields stored, const PlannedRow& row) {
    const BookFields& given = row.book;
    // row.given holds only the fields whose cell in this row was not empty. So a row giving just
    // Title and Price keeps the stored author, shelf and the rest, and an empty cell never clears
    // a stored value.
    for (ImportField field : row.given) {
        switch (field) {
            case ImportField::Title:
                stored.title = given.title;
                // The pinyin initials follow the title, since they were made from it.
                stored.pinyin = given.pinyin;
                break;
            case ImportField::BookType:
                stored.type = given.type;
                break;
            case ImportField::Author:
                stored.author = given.author;
                break;
            case ImportField::Price:
                stored.priceText = given.priceText;
                break;
            case ImportField::Rent:
                stored.rentText = given.rentText;
                break;
            case ImportField::Stocked:
                stored.stocked = given.stocked;
                break;
            case ImportField::Shelf:
                stored.shelf = given.shelf;
                break;
            case ImportField::Edition:
                stored.edition = given.edition;
                break;
            case ImportField::Remark:
                stored.remark = given.remark;
                break;
            // The number and copy fields name the record and are never merged into it.
            default:
                break;
        }
    }
    return stored;
}

// The same for a member; never the balance.
MemberFields MergedMember(MemberFields stored, const PlannedRow& row) {
    const MemberFields& given = row.member;
    // There is no Balance case, so a stored balance survives every update.
    for (ImportField field : row.given) {
        switch (field) {
            case ImportField::Name:
                stored.name = given.name;
                stored.pinyin = given.pinyin;
                break;
            case ImportField::Sex:
                stored.sex = given.sex;
                break;
            case ImportField::Phone:
                stored.phone = given.phone;
                break;
            case ImportField::Document:
                stored.document = given.document;
                break;
            case ImportField::Address:
                stored.address = given.address;
                break;
            case ImportField::Level:
                stored.level = given.level;
                break;
            case ImportField::Registered:
                stored.registered = given.registered;
                break;
            default:
                break;
        }
    }
    return stored;
}

// Tells the operator's progress every so many rows; remembers a cancel.
class ProgressTeller {
public:
    // The progress callback is held by reference and must outlive the teller.
    ProgressTeller(const ImportProgress& progress, int total) : m_progress(progress), m_total(total) {}

    // Called as each row is begun; false once the operator cancelled.
    bool rowBegun() {
        if (m_cancelled) return false;
        // The report comes before the count goes up, so the callback hears of 0, 200, 400… rows
        // done. For example, the 201st row begun reports 200.
        if (m_done % kEvery == 0) tell(m_done);
        ++m_done;
        // Tells whether the report just made cancelled, so the caller stops before writing this
        // row.
        return !m_cancelled;
    }
    bool finished() {
        // A last report with the total, so the callback sees the end even when the total is not a
        // multiple of kEvery. A cancel given here still counts.
        tell(m_total);
        return !m_cancelled;
    }
    bool cancelled() const { return m_cancelled; }

private:
    static constexpr int kEvery = 200;
    void tell(int done) {
        // An empty callback never cancels. Once a cancel is seen, the callback is not called
        // again.
        if (m_progress && !m_cancelled && !m_progress(done, m_total)) m_cancelled = true;
    }
    const ImportProgress& m_progress;
    int m_total;
    int m_done = 0;
    bool m_cancelled = false;
};

Failure Cancelled() {
    return Failure::Of(FailureKind::Refused, ImportCase::Cancelled,
                       QStringLiteral("the import was cancelled"));
}

// Adds the new types the written rows use, numbered after the largest number in use.
Result<> AddNewTypes(Database& db, const QVector<const PlannedRow*>& written) {
    ResultSet types = BookTypes::ListTypes(db);
    if (!types.ok())
        return db.failure(ImportCase::Statement, QStringLiteral("the book types could not be read"));
    QSet<QString> known;
    long long largest = 0;
    for (; !types.AtEnd(); types.MoveNext()) {
        // Names are compared case-folded, as the plan matched them, so "Novel" and "novel" are one
        // type.
        known.insert(types.FieldText(3).toCaseFolded());
        // A number column that does not parse counts as 0. With numbers 1, 2 and 7, the new types
        // get 8, 9 and so on.
        largest = qMax(largest, types.FieldText(2).toLongLong());
    }
    for (const PlannedRow* row : written) {
        // Adding the name to known after each insert means a type used by many rows is added once.
        if (!row->newType || known.contains(row->book.type.toCaseFolded())) continue;
        const Result<qint64> added = BookTypes::AddType(db, QString::number(++largest), row->book.type);
        if (!added) return StatementFailure(added.failure());
        known.insert(row->book.type.toCaseFolded());
    }
    return Done{};
}

Result<ImportSummary> WriteBooks(Database& db, const QVector<const PlannedRow*>& imported,
                                 const QVector<const PlannedRow*>& updated, ProgressTeller& progress) {
    ImportSummary summary;
    // Read again inside the transaction: what the plan found may have changed since.
    QStringList numbers;
    // All copy numbers of both lists are read in one query, inside the caller's transaction.
    for (const QVector<const PlannedRow*>* rows : {&imported, &updated}) {
        for (const PlannedRow* row : *rows) numbers << CopyNumbersOf(*row);
    }
    const Result<QVector<BookRecords::StoredBook>> stored = BookRecords::StoredBooks(db, numbers);
    if (!stored) return StatementFailure(stored.failure());
    QHash<QString, BookFields> storedByKey;
    for (const BookRecords::StoredBook& book : stored.value())
        storedByKey.insert(KeyOf(book.number), book.fields);

    // The copies to add (of new rows and the missing copies of updated ones) and the copies to update.
    struct Copy {
        QString number;
        const PlannedRow* row;
        // Only a row's first copy is marked, so progress and cancelling go by rows rather than
        // copies.
        bool rowBegins;
    };
    QVector<Copy> added;
    QVector<Copy> changed;
    for (const PlannedRow* row : imported) {
        bool first = true;
        for (const QString& number : CopyNumbersOf(*row)) {
            // One copy of a new row now stored fails the whole import.
            if (storedByKey.contains(KeyOf(number)))
                return Changed(number, QStringLiteral("the number %1 was taken").arg(number));
            added << Copy{number, row, std::exchange(first, false)};
        }
    }
    for (const PlannedRow* row : updated) {
        bool first = true;
        bool found = false;
        for (const QString& number : CopyNumbersOf(*row)) {
            const bool there = storedByKey.contains(KeyOf(number));
            found = found || there;
            (there ? changed : added) << Copy{number, row, std::exchange(first, false)};
        }
        // A row with none of its copies left is no longer an update.
        if (!found) return Changed(row->number, QStringLiteral("the number %1 was removed").arg(row->number));
    }

    auto each = [&](const QVector<Copy>& copies, bool merge) {
        // Each generator keeps its own cursor, because next is captured by value in a mutable
        // lambda. It returns false at the list's end or on a cancel, and that ends the service's
        // loop.
        return [&progress, &storedByKey, list = &copies, merge, next = qsizetype(0)](
                   QString& number, BookFields& fields) mutable {
            if (next == list->size()) return false;
            const Copy& copy = (*list)[next++];
            if (copy.rowBegins && !progress.rowBegun()) return false;
            number = copy.number;
            // An update overlays the row's given fields on the copy's stored fields; an insert
            // takes the row's fields as read.
            fields = merge ? MergedBook(storedByKey.value(KeyOf(copy.number)), *copy.row) : copy.row->book;
            return true;
        };
    };
    const Result<int> inserted = BookRecords::InsertBooks(db, each(added, false));
    if (!inserted) return StatementFailure(inserted.failure());
    // A cancel only stops the generator, so the service can report success with fewer rows; the
    // teller is asked here.
    if (progress.cancelled()) return Cancelled();
    const Result<int> rewritten = BookRecords::UpdateBooks(db, each(changed, true));
    if (!rewritten) return StatementFailure(rewritten.failure());
    if (progress.cancelled()) return Cancelled();
    // Fewer updates than copies means a copy vanished after the reread.
    if (rewritten.value() != changed.size())
        return Changed(QString(), QStringLiteral("a copy to update was removed"));
    summary.imported = int(imported.size());
    summary.updated = int(updated.size());
    // imported and updated count rows, while copies counts every copy written.
    summary.copies = inserted.value() + rewritten.value();
    return summary;
}

Result<ImportSummary> WriteMembers(Database& db, const QVector<const PlannedRow*>& imported,
                                   const QVector<const PlannedRow*>& updated, const QString& operatorName,
                                   const QDateTime& when, ProgressTeller& progress) {
    QStringList numbers;
    for (const QVector<const PlannedRow*>* rows : {&imported, &updated}) {
        for (const PlannedRow* row : *rows) numbers << row->number;
    }
    const Result<QVector<MemberFields>> stored = Members::StoredMembers(db, numbers);
    if (!stored) return StatementFailure(stored.failure());
    QHash<QString, MemberFields> storedByKey;
    for (const MemberFields& member : stored.value()) storedByKey.insert(KeyOf(member.number), member);
    // Members are checked the same way before anything is written: a new number now taken, or an
    // updated one now gone, fails the import.
    for (const PlannedRow* row : imported) {
        if (storedByKey.contains(KeyOf(row->number)))
            return Changed(row->number, QStringLiteral("the number %1 was taken").arg(row->number));
    }
    for (const PlannedRow* row : updated) {
        if (!storedByKey.contains(KeyOf(row->number)))
            return Changed(row->number, QStringLiteral("the number %1 was removed").arg(row->number));
    }

    qsizetype next = 0;
    const Result<int> inserted = Members::InsertMembers(
        db,
        [&](MemberFields& fields) {
            // This ends at the list's end or on a cancel; each member counts as one row for
            // progress.
            if (next == imported.size() || !progress.rowBegun()) return false;
            fields = imported[next++]->member;
            return true;
        },
        operatorName, when);
    if (!inserted) return StatementFailure(inserted.failure());
    if (progress.cancelled()) return Cancelled();
    // The cursor is reused, so it restarts for the update list.
    next = 0;
    const Result<int> rewritten = Members::UpdateMembers(db, [&](MemberFields& fields) {
        if (next == updated.size() || !progress.rowBegun()) return false;
        const PlannedRow& row = *updated[next++];
        fields = MergedMember(storedByKey.value(KeyOf(row.number)), row);
        return true;
    });
    if (!rewritten) return StatementFailure(rewritten.failure());
    if (progress.cancelled()) return Cancelled();
    if (rewritten.value() != updated.size())
        return Changed(QString(), QStringLiteral("a member to update was removed"));
    ImportSummary summary;
    // Unlike books, the member counts are what the services report having written.
    summary.imported = inserted.value();
    summary.updated = rewritten.value();
    return summary;
}

// A cell as the refused rows' file gets it: its text, as the sheet had it. In a CSV file a negative
// number stays a number (the file would mark a text starting with "-" as text); a workbook keeps every
// cell as text, so that "0012" or "-5" come back as they were.
QVariant RefusedCell(const SheetCell& cell, TableWriter::Format format) {
    const QString text = cell.text;
    // For example, "-5" or "+3" in a CSV file becomes a number, while "0012" stays text.
    if (format == TableWriter::Format::Csv && (text.startsWith(u'-') || text.startsWith(u'+')) &&
        IsValidNumberText(text))
        return NumberFromText(text);
    return text;
}

}  // namespace

Result<ImportSummary> WriteImport(Database& db, const ImportPlan& plan, const ImportChoices& choices,
                                  const QString& operatorName, const QDateTime& when,
                                  const ImportProgress& progress) {
    QVector<const PlannedRow*> imported;
    QVector<const PlannedRow*> updated;
    int skipped = 0;
    // Each row falls into exactly one of the three outcomes, judged with the same choices the
    // preview used.
    for (const PlannedRow& row : plan.rows) {
        switch (OutcomeOf(row, choices)) {
            case RowOutcome::Import:
                imported << &row;
                break;
            case RowOutcome::Update:
                updated << &row;
                break;
            case RowOutcome::Refuse:
                ++skipped;
                break;
        }
    }
    // The total counts only the rows to be written; refused rows take no part in progress.
    ProgressTeller teller(progress, int(imported.size() + updated.size()));

    TransactionGuard transaction(db);
    if (!transaction.started())
        return db.failure(ImportCase::Statement, QStringLiteral("the import could not begin"));
    // Types are added before any book is written, for the updated rows as well as the new ones.
    if (plan.kind == ImportKind::Books && choices.addNewTypes) {
        if (const Result<> types = AddNewTypes(db, imported + updated); !types) return types.failure();
    }
    Result<ImportSummary> written = plan.kind == ImportKind::Books
                                        ? WriteBooks(db, imported, updated, teller)
                                        : WriteMembers(db, imported, updated, operatorName, when, teller);
    if (!written) return written;
    // The final report can still cancel; returning then lets the guard roll everything back.
    if (!teller.finished()) return Cancelled();
    // Committed here, not by the guard: a COMMIT that fails is read before the guard's rollback.
    if (!db.CommitTransaction())
        return db.failure(ImportCase::Statement, QStringLiteral("the import could not be committed"));
    // Refused rows are counted here, because the writers never see them.
    written->skipped = skipped;
    return written;
}

Result<int> SaveRefusedRows(const SheetTable& table, const ImportPlan& plan, const ImportChoices& choices,
                            const QString& path) {
    // Every refused row is written to the table's full width, so short rows get the cells
    // table.cell gives past their end.
    const int width = int(table.columnCount());
    QStringList header;
    // With no header row in the sheet, the file gets no header, including no reason column.
    if (plan.headerRow) header << table.rowTexts(0, width) << QStringLiteral("拒绝原因");
    QVector<const PlannedRow*> refused;
    for (const PlannedRow& row : plan.rows) {
        if (OutcomeOf(row, choices) == RowOutcome::Refuse) refused << &row;
    }
    const TableWriter::Format format = TableWriter::FormatOf(path);
    bool sent = false;
    const Result<qint64> written =
        TableWriter::Write(path, header,
                           [&](QVector<TableWriter::Row>& chunk) -> Result<> {
                               // The first call fills the chunk with every refused row; any later
                               // call adds nothing.
                               if (std::exchange(sent, true)) return Done{};
                               for (const PlannedRow* row : std::as_const(refused)) {
                                   TableWriter::Row cells;
                                   for (int column = 0; column < width; ++column)
                                       cells << RefusedCell(table.cell(row->row, column), format);
                                   cells << RefusalText(*row, choices);
                                   chunk << cells;
                               }
                               return Done{};
                           },
                           refused.size(), {});
    // The writer's kind and values are kept, and the case becomes NotSaved.
    if (!written)
        return Failure::Of(written.kind(), ImportCase::NotSaved,
                           QStringLiteral("the refused rows could not be saved: ") + written.failure().reason,
                           written.failure().values);
    return int(written.value());
}
