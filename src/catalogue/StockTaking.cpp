/*
 * Carries out stock-takings over the tables pd (one row per stock-taking), pdjl (one row per scan,
 * loss mark or copy not found) and tsk (the copies), reading the rental tables zjk, zjkls and hyk
 * for the missing list. StartStockTaking writes the pd row, and Scan, MarkLost and
 * FinishStockTaking each first pass FindOpen inside their own transaction, so a finished
 * stock-taking takes no more rows. While it is open, the missing list is worked out anew from tsk
 * by MissingCondition. Once finished, it is read back from the 未找到 rows that FinishStockTaking
 * wrote. Counts come from grouping pdjl by its result word through Count.
 */
#include "catalogue/StockTaking.h"

#include <QHash>
#include <QSet>
#include <optional>

#include "data/Database.h"
#include "data/RecordNumbers.h"
#include "data/Words.h"

namespace StockTaking {

namespace {

// The layout TimeText writes and TimeOf reads back by its fixed 19-character length.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The words of pdjl.jg besides the scans' results: a copy marked lost from the missing list, a copy
// still missing when the stock-taking was finished.
const QString kMarkedLost = QStringLiteral("记丢失");
const QString kNotFound = QStringLiteral("未找到");

// The rows of a stock-taking that are no scan of a copy of the shop: a copy with a row of another word
// in a stock-taking has been scanned in it (its first scan is the earliest such row). Tested as NOT IN, so
// that the look-up is one search of the scans' index by stock-taking and copy.
const QString kNoScanWords = QStringLiteral("(?, ?, ?)");
// The values of the three placeholders of kNoScanWords, in the same order, appended wherever that
// text is spliced into a statement.
QVariantList NoScanWords() {
    return {kMarkedLost, kNotFound, ResultWord(ScanResult::Unknown)};
}

// The highest copy number of the range ending at `last`: the book `last` with every copy of it (last-1,
// last-2 …). U+FFFF sorts after every character a number holds.
QString RangeTop(const QString& last) {
    // Example: "0120" gives "0120-" followed by U+FFFF, so "0120", "0120-1" and "0120-9" all
    // compare at or below it, and "0121" compares above it.
    return last + QLatin1Char('-') + QChar(0xFFFF);
}

Failure StatementFailed(const Database& db, const QString& doing) {
    return db.failure(StockTakingCase::Statement, doing);
}

Failure NoSuchStockTaking(qint64 id) {
    return Failure::Of(FailureKind::NotFound, StockTakingCase::NoSuchStockTaking,
                       QStringLiteral("no stock-taking has the id %1").arg(id));
}

Failure AlreadyFinished(qint64 id) {
    return Failure::Of(FailureKind::Stale, StockTakingCase::Finished,
                       QStringLiteral("stock-taking %1 is finished").arg(id));
}

QString TimeText(const QDateTime& when) {
    return when.toString(kTimeFormat);
}

// Read by its two ISO parts: much faster than by the format, for the rows of a large stock-taking.
QDateTime TimeOf(const QVariant& stored) {
    const QString text = stored.toString();
    // Any other length, including a NULL column, gives an invalid QDateTime; Record::isFinished
    // relies on this to treat a NULL jssj as open.
    if (text.size() != 19) return {};
    return QDateTime(QDate::fromString(text.left(10), Qt::ISODate),
                     QTime::fromString(text.mid(11), Qt::ISODate));
}

// NULL for an empty part, so that a stored scope reads back as it was given.
QVariant Part(const QString& part) {
    // Empty scope parts are stored as NULL, and FieldText is used to read them back into empty
    // strings.
    return part.isEmpty() ? QVariant() : QVariant(part);
}

// Trimmed before the range check and the insert, so blank padding neither limits the scope nor
// makes a part seem given.
Scope Trimmed(Scope scope) {
    scope.type = scope.type.trimmed();
    scope.shelf = scope.shelf.trimmed();
    scope.firstNumber = scope.firstNumber.trimmed();
    scope.lastNumber = scope.lastNumber.trimmed();
    return scope;
}

// The conditions of the copies `scope` counts, on tsk as `t`, and their values.
struct Condition {
    QString sql;
    QVariantList values;
};

Condition ScopeCondition(const Scope& scope) {
    // The leading "1" keeps the joined text valid with no parts: an unlimited scope gives just
    // "1", and type plus shelf gives "1 AND t.lx = ? AND t.wz = ?".
    QStringList parts{QStringLiteral("1")};
    QVariantList values;
    if (!scope.type.isEmpty()) {
        parts << QStringLiteral("t.lx = ?");
        values << scope.type;
    }
    if (!scope.shelf.isEmpty()) {
        parts << QStringLiteral("t.wz = ?");
        values << scope.shelf;
    }
    if (!scope.firstNumber.isEmpty()) {
        parts << QStringLiteral("t.tsid >= ?");
        values << scope.firstNumber;
    }
    if (!scope.lastNumber.isEmpty()) {
        parts << QStringLiteral("t.tsid <= ?");
        // The top end is widened by RangeTop so that every copy of the last book is included.
        values << RangeTop(scope.lastNumber);
    }
    return {parts.join(QStringLiteral(" AND ")), values};
}

// The copies of the missing list of an open stock-taking, on tsk as `t`: in stock, counted, not scanned.
// The copies in stock are read from their index by number (the whole shop, a range), those of a shelf or
// a type from that one's index, the state then tested on each (the + keeps the state's index out).
Condition MissingCondition(const Record& record) {
    Condition scope = ScopeCondition(record.scope);
    Condition missing;
    const bool ownIndex = !record.scope.shelf.isEmpty() || !record.scope.type.isEmpty();
    // The placeholders run state, scope parts, stock-taking id, then the three words; the values
    // below are appended in that same order.
    missing.sql = QString::fromLatin1(ownIndex ? "+t.cjh = ? AND " : "t.cjh = ? AND ") + scope.sql +
                  QStringLiteral(
                      " AND NOT EXISTS (SELECT 1 FROM pdjl WHERE pdid = ? AND tsid = t.tsid AND jg NOT IN ") +
                  kNoScanWords + QLatin1Char(')');
    // NoScanWords rows do not count as scans, so a copy marked lost or an unknown-number row never
    // hides a copy from this list.
    missing.values << Words::text(Words::InStock) << scope.values << record.id << NoScanWords();
    return missing;
}

// Reads fields 1 to 8 in the order of kRecordColumns; the two must be changed together.
Record RecordOf(const ResultSet& row) {
    Record record;
    record.id = row.ReadField(1).toLongLong();
    record.started = TimeOf(row.ReadField(2));
    record.finished = TimeOf(row.ReadField(3));
    record.operatorName = row.FieldText(4);
    record.scope.type = row.FieldText(5);
    record.scope.shelf = row.FieldText(6);
    record.scope.firstNumber = row.FieldText(7);
    record.scope.lastNumber = row.FieldText(8);
    return record;
}

const QString kRecordColumns = QStringLiteral("id, kssj, jssj, czy, lx, wz, qsbh, zzbh");

// The stock-taking `id` when it is still open.
Result<Record> FindOpen(Database& db, qint64 id) {
    Result<Record> found = FindStockTaking(db, id);
    // A failed lookup (NotFound or Statement) is passed on unchanged; only a finished record
    // becomes the Stale failure.
    if (found.ok() && found->isFinished()) return AlreadyFinished(id);
    return found;
}

void Count(Counts& counts, const QString& word, qint64 rows) {
    // Words that match none of these leave the counts unchanged.
    if (word == ResultWord(ScanResult::OnShelf))
        counts.onShelf = rows;
    else if (word == ResultWord(ScanResult::ShouldBeOut))
        counts.lent = rows;
    else if (word == ResultWord(ScanResult::FoundLost))
        counts.found = rows;
    else if (word == ResultWord(ScanResult::Misplaced))
        counts.misplaced = rows;
    else if (word == ResultWord(ScanResult::Repeated))
        counts.repeated = rows;
    else if (word == ResultWord(ScanResult::Unknown))
        counts.unknown = rows;
    else if (word == kMarkedLost)
        counts.markedLost = rows;
    else if (word == kNotFound)
        counts.missing = rows;
    // Recomputed on every call so it is right after whichever group comes last; repeats, unknowns,
    // losses and missing copies are kept out of it.
    counts.scanned = counts.onShelf + counts.lent + counts.found + counts.misplaced;
}

// The missing copies of `record`, by number: `each` is called with every row.
Result<> ReadMissing(Database& db, const Record& record, const std::function<void(MissingCopy&&)>& each) {
    // The base rows: number, title, type, location and the ids of the copy's latest rental and latest
    // archived rental (up to the end of a finished stock-taking). A rental keeps its id in the archive, and
    // the counter writes each rental as the copy goes out, so the highest id is the latest lending: found
    // at the end of the copy's entries in the index by copy, without reading its other rentals.
    const QString lastRental =
        QStringLiteral("(SELECT id FROM %1 WHERE tsid = %2 %3 ORDER BY id DESC LIMIT 1)");
    // Only a finished stock-taking bounds the rentals by date, so only that branch binds the two
    // end dates.
    const QString until = record.isFinished() ? QStringLiteral("AND jsrq <= ?") : QString();
    QString base;
    QVariantList values;
    if (record.isFinished()) {
        const QString number = QStringLiteral("r.tsid");
        base = QStringLiteral(
                   "SELECT r.tsid AS tsid, t.sm AS sm, t.lx AS lx, t.wz AS wz, %1 AS zid, %2 AS lid "
                   "FROM pdjl r LEFT JOIN tsk t ON t.tsid = r.tsid WHERE r.pdid = ? AND r.jg = ?")
                   .arg(lastRental.arg(QStringLiteral("zjk"), number, until),
                        lastRental.arg(QStringLiteral("zjkls"), number, until));
        const QDate end = record.finished.date();
        // The two dates fill the `until` placeholders of the two subqueries in the SELECT list,
        // which come before the WHERE placeholders in the text.
        values << end << end << record.id << kNotFound;
    } else {
        const QString number = QStringLiteral("t.tsid");
        const Condition missing = MissingCondition(record);
        base = QStringLiteral(
                   "SELECT t.tsid AS tsid, t.sm AS sm, t.lx AS lx, t.wz AS wz, %1 AS zid, %2 AS lid "
                   "FROM tsk t WHERE %3")
                   .arg(lastRental.arg(QStringLiteral("zjk"), number, until),
                        lastRental.arg(QStringLiteral("zjkls"), number, until), missing.sql);
        values << missing.values;
    }
    // Fields: 1 to 4 copy, 5 zid, 6 to 8 date, member and name of that rental, 9 lid, 10 to 12 the
    // same for the archived rental.
    ResultSet rows = db.Query(
        QStringLiteral(
            "SELECT m.tsid, m.sm, m.lx, m.wz, m.zid, a.jsrq, a.hyid, ah.hyxm, m.lid, b.jsrq, b.hyid, "
            "bh.hyxm FROM (%1) AS m LEFT JOIN zjk a ON a.id = m.zid "
            "LEFT JOIN hyk ah ON ah.hyid = a.hyid LEFT JOIN zjkls b ON b.id = m.lid "
            "LEFT JOIN hyk bh ON bh.hyid = b.hyid ORDER BY m.tsid")
            .arg(base),
        values);
    if (!rows.ok()) return StatementFailed(db, QStringLiteral("the missing copies could not be read"));
    for (; !rows.AtEnd(); rows.MoveNext()) {
        MissingCopy copy;
        copy.number = rows.FieldText(1);
        copy.title = rows.FieldText(2);
        copy.type = rows.FieldText(3);
        copy.shelf = rows.FieldText(4);
        // The later of the rental and the archived one: the higher id (none reads as 0).
        const int from = rows.ReadField(9).toLongLong() > rows.ReadField(5).toLongLong() ? 10 : 6;
        copy.lastLent = rows.ReadField(from).toDate();
        copy.lastMemberNumber = rows.FieldText(from + 1);
        copy.lastMemberName = rows.FieldText(from + 2);
        each(std::move(copy));
    }
    return Done{};
}

// Uses the same condition as the list and the finish, so the count while open matches what
// FinishStockTaking would keep.
Result<qint64> CountMissingNow(Database& db, const Record& record) {
    const Condition missing = MissingCondition(record);
    const ResultSet counted =
        db.Query(QStringLiteral("SELECT COUNT(*) FROM tsk t WHERE ") + missing.sql, missing.values);
    if (!counted.ok()) return StatementFailed(db, QStringLiteral("the missing copies could not be counted"));
    return counted.ReadField(1).toLongLong();
}

// What a scan's row says besides its word.
QString Detail(const ScanAnswer& answer) {
    QStringList said;
    switch (answer.result) {
        case ScanResult::ShouldBeOut:
            // With no not-returned rental found, the member fields are empty and nothing is said;
            // simplified() drops doubled blanks when only the name or the date is missing.
            if (!answer.memberNumber.isEmpty())
                said << QStringLiteral("%1 %2 %3借出")
                            .arg(answer.memberNumber, answer.memberName,
                                 answer.lentOn.toString(QStringLiteral("yyyy-MM-dd")))
                            .simplified();
            break;
        case ScanResult::Repeated:
            said << QStringLiteral("首次扫描 %1 %2").arg(TimeText(answer.firstScan), answer.firstWord);
            break;
        default:
            break;
    }
    // A repeated scan reports only its first scan; the place is reported on the first scan's own
    // row.
    if (answer.outside != Outside::None && answer.result != ScanResult::Repeated)
        said << OutsideText(answer.outside);
    // No parts give an empty string, which Part turns into a NULL bz.
    return said.join(QStringLiteral("，"));
}

}  // namespace

Result<QStringList> Shelves(Database& db) {
    // Read from the index of the locations; a location of blanks alone is none.
    ResultSet rows = db.Query(QStringLiteral("SELECT DISTINCT wz FROM tsk WHERE wz IS NOT NULL ORDER BY wz"));
    if (!rows.ok()) return StatementFailed(db, QStringLiteral("the shelf locations could not be read"));
    QStringList shelves;
    for (; !rows.AtEnd(); rows.MoveNext()) {
        const QString shelf = rows.FieldText(1).trimmed();
        if (!shelf.isEmpty() && !shelves.contains(shelf)) shelves << shelf;
    }
    return shelves;
}

QString ScopeText(const Scope& scope) {
    // An unlimited scope gets one fixed text; otherwise only the parts that are set are listed.
    if (!scope.limited()) return QStringLiteral("全部图书");
    QStringList parts;
    if (!scope.type.isEmpty()) parts << QStringLiteral("类型：") + scope.type;
    if (!scope.shelf.isEmpty()) parts << QStringLiteral("书架：") + scope.shelf;
    if (!scope.firstNumber.isEmpty() || !scope.lastNumber.isEmpty())
        parts << QStringLiteral("编号：%1 至 %2")
                     .arg(scope.firstNumber.isEmpty() ? QStringLiteral("起") : scope.firstNumber,
                          scope.lastNumber.isEmpty() ? QStringLiteral("止") : scope.lastNumber);
    return parts.join(QStringLiteral("，"));
}

QString ResultWord(ScanResult result) {
    switch (result) {
        case ScanResult::OnShelf:
            return QStringLiteral("在架");
        case ScanResult::ShouldBeOut:
            return QStringLiteral("应在外");
        case ScanResult::FoundLost:
            return QStringLiteral("已丢失");
        case ScanResult::Misplaced:
            return QStringLiteral("位置不对");
        case ScanResult::Repeated:
            return QStringLiteral("重复扫描");
        case ScanResult::Unknown:
            break;
    }
    // Returned after the switch, so an enum value outside the cases also reads as the Unknown
    // word.
    return QStringLiteral("无此书");
}

QString OutsideText(Outside outside) {
    switch (outside) {
        case Outside::Shelf:
            return QStringLiteral("不在此书架");
        case Outside::Type:
            return QStringLiteral("不是此类型");
        case Outside::Range:
            return QStringLiteral("不在编号范围");
        case Outside::None:
            break;
    }
    return {};
}

Result<qint64> StartStockTaking(Database& db, const Scope& given, const QString& operatorName,
                                const QDateTime& now) {
    const Scope scope = Trimmed(given);
    // Compared against the widened top, so a first number inside the last book is allowed.
    // Example: "0120-3" to "0120" passes, while "0120" to "0098" is refused.
    if (!scope.firstNumber.isEmpty() && !scope.lastNumber.isEmpty() &&
        QString::compare(scope.firstNumber, RangeTop(scope.lastNumber), Qt::CaseInsensitive) > 0)
        return Failure::Of(
            FailureKind::Refused, StockTakingCase::RangeInverted,
            QStringLiteral("the range runs backwards: %1 to %2").arg(scope.firstNumber, scope.lastNumber));
    // The pd row leaves jssj NULL, which marks the stock-taking open.
    if (!db.Execute(
            QStringLiteral("INSERT INTO pd (kssj, czy, lx, wz, qsbh, zzbh) VALUES (?, ?, ?, ?, ?, ?)"),
            {TimeText(now), operatorName, Part(scope.type), Part(scope.shelf), Part(scope.firstNumber),
             Part(scope.lastNumber)}))
        return StatementFailed(db, QStringLiteral("the stock-taking could not be started"));
    return db.lastInsertId();
}

Result<Record> FindStockTaking(Database& db, qint64 id) {
    const ResultSet row =
        db.Query(QStringLiteral("SELECT %1 FROM pd WHERE id = ?").arg(kRecordColumns), {id});
    if (!row.ok()) return StatementFailed(db, QStringLiteral("stock-taking %1 could not be read").arg(id));
    // A query that ran but returned no row means the id does not exist.
    if (row.AtEnd()) return NoSuchStockTaking(id);
    return RecordOf(row);
}

Result<QVector<Record>> OpenStockTakings(Database& db) {
    ResultSet rows =
        db.Query(QStringLiteral("SELECT %1 FROM pd WHERE jssj IS NULL ORDER BY id").arg(kRecordColumns));
    if (!rows.ok()) return StatementFailed(db, QStringLiteral("the open stock-takings could not be read"));
    QVector<Record> open;
    for (; !rows.AtEnd(); rows.MoveNext()) open << RecordOf(rows);
    return open;
}

Result<ScanAnswer> Scan(Database& db, qint64 id, const QString& typedNumber, const QDateTime& now) {
    const QString number = CleanRecordNumber(typedNumber);
    // Checked before any transaction, so an empty scan touches nothing.
    if (number.isEmpty())
        return Failure::Of(FailureKind::Refused, StockTakingCase::NoNumber,
                           QStringLiteral("no copy number was scanned"));
    // The open check, the lookup and the insert share one transaction, so a finish from another
    // window cannot slip between the check and the scan's row.
    TransactionGuard transaction(db);
    if (!transaction.started()) return StatementFailed(db, QStringLiteral("the scan could not begin"));
    const Result<Record> record = FindOpen(db, id);
    if (!record) return record.failure();
    const Scope& scope = record->scope;

    // The copy, where it stands against the scope, and its first scan in this stock-taking: one look-up
    // of the copy's key and one of the scans' index.
    QVariantList values;
    // Appends a value only when its test is used, keeping the values aligned with the
    // placeholders; an unused test becomes the constant 1, read as inside.
    const auto within = [&](bool limited, const QString& test, const QVariant& value) {
        if (!limited) return QStringLiteral("1");
        values << value;
        return test;
    };
    QString sql = QStringLiteral("SELECT t.tsid, t.sm, t.lx, t.wz, t.cjh, ");
    sql += within(!scope.shelf.isEmpty(), QStringLiteral("t.wz = ?"), scope.shelf) + QStringLiteral(", ");
    sql += within(!scope.type.isEmpty(), QStringLiteral("t.lx = ?"), scope.type) + QStringLiteral(", ");
    sql += within(!scope.firstNumber.isEmpty(), QStringLiteral("t.tsid >= ?"), scope.firstNumber) +
           QStringLiteral(" AND ");
    // The two range tests share one column (field 8), so a copy is out of range if either end
    // fails.
    sql += within(!scope.lastNumber.isEmpty(), QStringLiteral("t.tsid <= ?"), RangeTop(scope.lastNumber));
    sql += QStringLiteral(
               ", f.sj, f.jg FROM tsk t LEFT JOIN pdjl f ON f.id = (SELECT id FROM pdjl WHERE pdid = ? AND "
               "tsid = t.tsid AND jg NOT IN ") +
           kNoScanWords + QStringLiteral(" ORDER BY id LIMIT 1) WHERE t.tsid = ?");
    // These follow the scope values because the subquery and WHERE placeholders come after the
    // SELECT list in the text.
    values << id << NoScanWords() << number;
    const ResultSet copy = db.Query(sql, values);
    if (!copy.ok()) return StatementFailed(db, QStringLiteral("copy %1 could not be looked up").arg(number));

    ScanAnswer answer;
    answer.scanned = now;
    answer.number = number;
    if (copy.AtEnd()) {
        answer.result = ScanResult::Unknown;
    } else {
        // The stored number replaces the cleaned one, so the scan row and the rental lookup use
        // the copy's key as stored.
        answer.number = copy.FieldText(1);
        answer.title = copy.FieldText(2);
        answer.type = copy.FieldText(3);
        answer.shelf = copy.FieldText(4);
        answer.state = copy.FieldText(5);
        // NULL (a copy without a location or type) is outside a scope that names one.
        if (copy.ReadField(6).toInt() == 0)
            answer.outside = Outside::Shelf;
        else if (copy.ReadField(7).toInt() == 0)
            answer.outside = Outside::Type;
        else if (copy.ReadField(8).toInt() == 0)
            answer.outside = Outside::Range;
        // A joined earliest non-NoScanWords row means the copy was already scanned in this
        // stock-taking; that takes precedence over its current state.
        if (copy.ReadField(9).isValid()) {
            answer.result = ScanResult::Repeated;
            answer.firstScan = TimeOf(copy.ReadField(9));
            answer.firstWord = copy.FieldText(10);
        } else if (answer.state == Words::Lent) {
            answer.result = ScanResult::ShouldBeOut;
        } else if (answer.state == Words::Lost) {
            answer.result = ScanResult::FoundLost;
        } else {
            // Only an in-stock copy is judged by place; lent and lost copies were handled above
            // regardless of `outside`.
            answer.result = answer.outside == Outside::None ? ScanResult::OnShelf : ScanResult::Misplaced;
        }
    }
    // Taken for a found copy whose state is lent; the latest not-returned rental by id is used,
    // and none found leaves the fields empty.
    if (answer.result == ScanResult::ShouldBeOut) {
        const ResultSet rental = db.Query(
            QStringLiteral("SELECT z.hyid, h.hyxm, z.jsrq FROM zjk z LEFT JOIN hyk h ON h.hyid = z.hyid "
                           "WHERE z.tsid = ? AND z.hf = ? ORDER BY z.id DESC LIMIT 1"),
            {answer.number, Words::text(Words::NotReturned)});
        if (!rental.ok())
            return StatementFailed(db, QStringLiteral("the rental of copy %1 could not be read").arg(number));
        answer.memberNumber = rental.FieldText(1);
        answer.memberName = rental.FieldText(2);
        answer.lentOn = rental.ReadField(3).toDate();
    }
    answer.word = ResultWord(answer.result);
    // Every outcome, Unknown and Repeated included, is written, which is what lets
    // CountStockTaking count repeats and unknowns afterwards.
    if (!db.Execute(QStringLiteral("INSERT INTO pdjl (pdid, tsid, sj, jg, bz) VALUES (?, ?, ?, ?, ?)"),
                    {id, answer.number, TimeText(now), answer.word, Part(Detail(answer))}))
        return StatementFailed(db, QStringLiteral("the scan of %1 could not be written").arg(answer.number));
    if (!transaction.commit())
        return StatementFailed(db,
                               QStringLiteral("the scan of %1 could not be committed").arg(answer.number));
    return answer;
}

Result<QVector<MissingCopy>> MissingCopies(Database& db, qint64 id) {
    const Result<Record> record = FindStockTaking(db, id);
    if (!record) return record.failure();
    QVector<MissingCopy> copies;
    const Result<> read =
        ReadMissing(db, record.value(), [&](MissingCopy&& copy) { copies << std::move(copy); });
    if (!read) return read.failure();
    return copies;
}

Result<int> MarkLost(Database& db, qint64 id, const QStringList& numbers, const QString& operatorName,
                     const QDateTime& now) {
    TransactionGuard transaction(db);
    if (!transaction.started())
        return StatementFailed(db, QStringLiteral("marking copies lost could not begin"));
    const Result<Record> record = FindOpen(db, id);
    if (!record) return record.failure();
    // A copy chosen twice is marked once; numbers match without regard to letter case.
    QSet<QString> seen;
    int marked = 0;
    for (const QString& number : numbers) {
        // Duplicates are detected by case-folded key, so "a1" after "A1" is skipped rather than
        // failing the changes() check below.
        const QString key = number.toCaseFolded();
        if (seen.contains(key)) continue;
        seen.insert(key);
        // Values follow the placeholders: new state, number, required current state, stock-taking
        // id, then the three words of the subquery.
        QVariantList values{Words::text(Words::Lost), number, Words::text(Words::InStock), id};
        values << NoScanWords();
        if (!db.Execute(
                QStringLiteral("UPDATE tsk SET cjh = ? WHERE tsid = ? AND cjh = ? AND NOT EXISTS "
                               "(SELECT 1 FROM pdjl WHERE pdid = ? AND tsid = tsk.tsid AND jg NOT IN ") +
                    kNoScanWords + QLatin1Char(')'),
                values))
            return StatementFailed(db, QStringLiteral("copy %1 could not be marked lost").arg(number));
        // No row changed means the copy is missing, not in stock, or already scanned. Returning
        // here, before commit, leaves the transaction uncommitted.
        if (db.changes() == 0)
            return Failure::Of(FailureKind::Stale, StockTakingCase::NotInStock,
                               QStringLiteral("copy %1 is no longer in stock or was scanned").arg(number),
                               {number});
        // The 记丢失 word is one of NoScanWords, so this row is not taken as a scan of the copy.
        if (!db.Execute(QStringLiteral("INSERT INTO pdjl (pdid, tsid, sj, jg, czy) VALUES (?, ?, ?, ?, ?)"),
                        {id, number, TimeText(now), kMarkedLost, operatorName}))
            return StatementFailed(db,
                                   QStringLiteral("the loss of copy %1 could not be recorded").arg(number));
        ++marked;
    }
    if (!transaction.commit())
        return StatementFailed(db, QStringLiteral("the copies marked lost could not be committed"));
    return marked;
}

Result<> PutBackInStock(Database& db, const QString& number) {
    if (!db.Execute(QStringLiteral("UPDATE tsk SET cjh = ? WHERE tsid = ? AND cjh = ?"),
                    {Words::text(Words::InStock), number, Words::text(Words::Lost)}))
        return StatementFailed(db, QStringLiteral("copy %1 could not be put back in stock").arg(number));
    // Success as soon as a row changed; the lookup below only chooses which failure to report.
    if (db.changes() > 0) return Done{};
    const ResultSet there = db.Query(QStringLiteral("SELECT COUNT(*) FROM tsk WHERE tsid = ?"), {number});
    if (!there.ok()) return StatementFailed(db, QStringLiteral("copy %1 could not be looked up").arg(number));
    // A copy that exists but was not changed is no longer in the lost state.
    if (there.Number() == 0)
        return Failure::Of(FailureKind::NotFound, StockTakingCase::NoSuchCopy,
                           QStringLiteral("no copy has the number %1").arg(number), {number});
    return Failure::Of(FailureKind::Stale, StockTakingCase::NotLost,
                       QStringLiteral("copy %1 is no longer marked lost").arg(number), {number});
}

Result<> FinishStockTaking(Database& db, qint64 id, const QDateTime& now) {
    TransactionGuard transaction(db);
    if (!transaction.started())
        return StatementFailed(db, QStringLiteral("finishing the stock-taking could not begin"));
    const Result<Record> record = FindOpen(db, id);
    if (!record) return record.failure();
    const Condition missing = MissingCondition(record.value());
    // The three SELECT-list placeholders come first in the text, then those of the missing
    // condition.
    QVariantList values{id, TimeText(now), kNotFound};
    values << missing.values;
    // The missing rows are written before jssj is set, in the same transaction, so a finished
    // stock-taking is never seen without its 未找到 rows.
    if (!db.Execute(QStringLiteral("INSERT INTO pdjl (pdid, tsid, sj, jg) SELECT ?, t.tsid, ?, ? FROM tsk t "
                                   "WHERE ") +
                        missing.sql + QStringLiteral(" ORDER BY t.tsid"),
                    values))
        return StatementFailed(db, QStringLiteral("the missing copies could not be kept"));
    // The jssj IS NULL guard leaves an earlier closing time in place.
    if (!db.Execute(QStringLiteral("UPDATE pd SET jssj = ? WHERE id = ? AND jssj IS NULL"),
                    {TimeText(now), id}))
        return StatementFailed(db, QStringLiteral("the stock-taking could not be closed"));
    if (!transaction.commit())
        return StatementFailed(db, QStringLiteral("finishing the stock-taking could not be committed"));
    return Done{};
}

Result<Counts> CountStockTaking(Database& db, qint64 id) {
    const Result<Record> record = FindStockTaking(db, id);
    if (!record) return record.failure();
    ResultSet rows =
        db.Query(QStringLiteral("SELECT jg, COUNT(*) FROM pdjl WHERE pdid = ? GROUP BY jg"), {id});
    if (!rows.ok()) return StatementFailed(db, QStringLiteral("the scans could not be counted"));
    Counts counts;
    // For a finished stock-taking, the 未找到 rows set `missing`; an open one has none yet, so it is
    // filled in below.
    for (; !rows.AtEnd(); rows.MoveNext()) Count(counts, rows.FieldText(1), rows.ReadField(2).toLongLong());
    if (!record->isFinished()) {
        const Result<qint64> missing = CountMissingNow(db, record.value());
        if (!missing) return missing.failure();
        counts.missing = missing.value();
    }
    return counts;
}

Result<QVector<Summary>> PastStockTakings(Database& db) {
    ResultSet rows =
        db.Query(QStringLiteral("SELECT %1 FROM pd WHERE jssj IS NOT NULL ORDER BY jssj DESC, id DESC")
                     .arg(kRecordColumns));
    if (!rows.ok()) return StatementFailed(db, QStringLiteral("the past stock-takings could not be read"));
    QVector<Summary> past;
    QHash<qint64, qsizetype> at;
    for (; !rows.AtEnd(); rows.MoveNext()) {
        // Maps each id to its index in `past`, so the grouped counts of the second query can be
        // placed without a search.
        at.insert(rows.ReadField(1).toLongLong(), past.size());
        past << Summary{RecordOf(rows), {}};
    }
    ResultSet counted =
        db.Query(QStringLiteral("SELECT r.pdid, r.jg, COUNT(*) FROM pd p JOIN pdjl r ON r.pdid = p.id "
                                "WHERE p.jssj IS NOT NULL GROUP BY r.pdid, r.jg"));
    if (!counted.ok())
        return StatementFailed(db, QStringLiteral("the past stock-takings could not be counted"));
    for (; !counted.AtEnd(); counted.MoveNext()) {
        // Counts for an id not in the map, such as one finished between the two queries, are
        // skipped.
        const auto found = at.constFind(counted.ReadField(1).toLongLong());
        if (found != at.constEnd())
            Count(past[found.value()].counts, counted.FieldText(2), counted.ReadField(3).toLongLong());
    }
    return past;
}

Result<Table> ScanTable(Database& db, qint64 id) {
    const Result<Record> record = FindStockTaking(db, id);
    if (!record) return record.failure();
    ResultSet rows = db.Query(
        QStringLiteral("SELECT r.tsid, t.sm, t.lx, t.wz, r.jg, r.bz, r.sj, r.czy FROM pdjl r "
                       "LEFT JOIN tsk t ON t.tsid = r.tsid WHERE r.pdid = ? AND r.jg <> ? ORDER BY r.id"),
        {id, kNotFound});
    if (!rows.ok()) return StatementFailed(db, QStringLiteral("the scans could not be read"));
    Table table;
    table.header =
        QStringList{QStringLiteral("图书编号"), QStringLiteral("书名"),  QStringLiteral("图书类型"),
                    QStringLiteral("书架位置"), QStringLiteral("结果"),  QStringLiteral("说明"),
                    QStringLiteral("时间"),     QStringLiteral("操作员")};
    // Sizes the vector from the row count before the read.
    table.rows.reserve(rows.rowCount());
    for (; !rows.AtEnd(); rows.MoveNext())
        table.rows << QVariantList{rows.FieldText(1),         rows.FieldText(2), rows.FieldText(3),
                                   rows.FieldText(4),         rows.FieldText(5), rows.FieldText(6),
                                   TimeOf(rows.ReadField(7)), rows.FieldText(8)};
    return table;
}

Result<Table> MissingTable(Database& db, qint64 id) {
    const Result<Record> record = FindStockTaking(db, id);
    if (!record) return record.failure();
    Table table;
    table.header =
        QStringList{QStringLiteral("图书编号"), QStringLiteral("书名"),         QStringLiteral("图书类型"),
                    QStringLiteral("书架位置"), QStringLiteral("最后借出日期"), QStringLiteral("会员编号"),
                    QStringLiteral("会员姓名")};
    const Result<> read = ReadMissing(db, record.value(), [&](MissingCopy&& copy) {
        table.rows << QVariantList{copy.number,        copy.title,    copy.type,
                                   copy.shelf,         copy.lastLent, copy.lastMemberNumber,
                                   copy.lastMemberName};
    });
    if (!read) return read.failure();
    return table;
}

TableWriter::RowSource Rows(const Table& table) {
    qsizetype next = 0;
    // `next` is copied into the mutable lambda, so each call resumes where the last stopped;
    // `table` is held by reference, so it must outlive the writer.
    return [&table, next](QVector<TableWriter::Row>& chunk) mutable -> Result<> {
        constexpr qsizetype kChunk = 1000;
        // Tops `chunk` up to 1000 rows, counting any rows it already holds; once `next` reaches
        // the end, a call adds nothing.
        for (; next < table.rows.size() && chunk.size() < kChunk; ++next) chunk << table.rows[next];
        return Done{};
    };
}

}  // namespace StockTaking
