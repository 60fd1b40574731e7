#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include "data/Failure.h"
#include "data/TableWriter.h"

class Database;

// Stock-taking (盘点) with the scanner: the operator starts one, limited or not to a book type, a shelf
// location or a range of book numbers, and scans every copy on the shelves; each scan is written at once
// (table pdjl) and answered with one result. Meanwhile and afterwards the missing list gives the copies
// recorded in stock (在库) in the counted range that were not scanned; chosen ones can be marked lost.
// A stock-taking is kept as it goes (table pd): a crash or a closed window loses no scan, it can be
// continued another day, and once finished it stays readable with its counts, its scans and the copies
// it missed.
//
// Every call is one operation and reports through Result: nothing is shown here. Times come from the
// caller's clock (`now`); numbers match without regard to letter case, as the copies' key does.
namespace StockTaking {

// What a stock-taking counts. An empty part does not limit it. The range runs over copy numbers as text
// (the order of the lists), both ends included, with every copy of the book at its end: from 0098 to 0120
// holds 0098-1 … 0120-9 (and 0099, 0100-3 …); the ends are book numbers, or copy numbers to start or stop
// within a book. Parts are stored trimmed of blanks at their ends.
struct Scope {
    QString type;         // tsk.lx
    QString shelf;        // tsk.wz
    QString firstNumber;  // the range's first book number
    QString lastNumber;   // the range's last book number

    bool limited() const {
        return !type.isEmpty() || !shelf.isEmpty() || !firstNumber.isEmpty() || !lastNumber.isEmpty();
    }
    bool operator==(const Scope&) const = default;
};

// The scope in words, for a window's title and the head of a print: 全部图书, or 类型：小说，书架：A-01，
// 编号：0098 至 0120 (an open end reads 起 / 止).
QString ScopeText(const Scope& scope);

// One stock-taking as stored.
struct Record {
    qint64 id = -1;
    Scope scope;
    QString operatorName;  // who started it
    QDateTime started;
    QDateTime finished;  // invalid while it is open

    bool isFinished() const { return finished.isValid(); }
};

// Why a stock-taking call did nothing: the case of its Failure. Nothing is written in any case.
enum class StockTakingCase {
    RangeInverted = 1,  // Refused (start): the range's last number comes before its first
    NoNumber,           // Refused (scan): nothing but blanks was typed
    NoSuchStockTaking,  // NotFound: no stock-taking has this id
    Finished,           // Stale (scan, mark lost, finish): it was finished meanwhile (another window)
    NotInStock,         // Stale (mark lost): a chosen copy is no longer in stock (lent, lost, deleted) or was
                        // scanned meanwhile; values: its number. None of the chosen copies is marked.
    NoSuchCopy,         // NotFound (put back in stock): no copy has this number; values: the number
    NotLost,            // Stale (put back in stock): the copy is no longer marked lost; values: the number
    Statement,  // a statement failed; its kind from the database (full disk, read-only file, busy …)
};

// The shelf locations the copies have (tsk.wz, blanks left out), in order: what a shelf can be chosen from.
Result<QStringList> Shelves(Database& db);

// Starts a stock-taking of `scope` by `operatorName`: its id.
Result<qint64> StartStockTaking(Database& db, const Scope& scope, const QString& operatorName,
                                const QDateTime& now);

// The stock-taking `id` (NotFound: NoSuchStockTaking).
Result<Record> FindStockTaking(Database& db, qint64 id);

// Those still open (to continue), the earliest first.
Result<QVector<Record>> OpenStockTakings(Database& db);

// What one scan answered (pdjl.jg holds its word).
enum class ScanResult {
    OnShelf,      // 在架: in stock and within what is counted, as expected
    ShouldBeOut,  // 应在外: recorded as lent: a return was probably not entered (member and date below)
    FoundLost,    // 已丢失: marked lost but here: PutBackInStock puts it back
    Misplaced,    // 位置不对: in stock but outside what is counted (`outside` says which part)
    Repeated,     // 重复扫描: already scanned in this stock-taking (`firstScan` says when)
    Unknown,      // 无此书: no copy has this number (`number` is the number as typed, blanks taken out)
};

// The word a result is stored and shown with: 在架, 应在外, 已丢失, 位置不对, 重复扫描, 无此书.
QString ResultWord(ScanResult result);

// Which part of the scope a copy is outside, checked in this order.
enum class Outside {
    None,
    Shelf,  // 不在此书架: its location is not the shelf counted (or it has none)
    Type,   // 不是此类型: its type is not the type counted
    Range,  // 不在编号范围: its number is outside the range counted
};

// The words of Outside: empty, 不在此书架, 不是此类型, 不在编号范围.
QString OutsideText(Outside outside);

// The answer to one scan. A copy's state comes before its place: a copy recorded as lent or lost answers
// 应在外 or 已丢失 wherever it stands (its record is what is wrong; `outside` still tells when it is also
// outside what is counted), an in-stock copy outside what is counted answers 位置不对, an in-stock copy
// within it 在架. A copy scanned before in this stock-taking answers 重复扫描, whatever it is now.
struct ScanAnswer {
    ScanResult result = ScanResult::Unknown;
    QString word;       // ResultWord(result)
    QDateTime scanned;  // the time of this scan (now)

    // The copy: its number as stored (as typed for 无此书), title, type, location and state (tsk.cjh).
    QString number;
    QString title;
    QString type;
    QString shelf;
    QString state;
    Outside outside = Outside::None;

    // 应在外: the rental still out (zjk, hf 未还) and its member; empty when the records hold none.
    QString memberNumber;  // zjk.hyid
    QString memberName;    // hyk.hyxm
    QDate lentOn;          // zjk.jsrq

    // 重复扫描: the first scan of the copy in this stock-taking, and what it answered.
    QDateTime firstScan;
    QString firstWord;
};

// Scans the copy `typedNumber` (blanks anywhere in it are taken out, as at the counter) in the open
// stock-taking `id`: one transaction that writes the scan's row and nothing else (the copy is not
// changed), then the answer. Refused (NoNumber) when nothing is left of what was typed; Stale (Finished)
// when the stock-taking is finished.
Result<ScanAnswer> Scan(Database& db, qint64 id, const QString& typedNumber, const QDateTime& now);

// A copy of the missing list: recorded in stock within what is counted and not scanned, with its last
// rental: the copy's latest rental among the rentals and the settled rentals kept in the archive (zjkls),
// lent up to the stock-taking's end when it is finished; empty when it was never lent. Latest is the
// highest record id: the counter writes a rental as the copy goes out, so it is the latest lending date.
struct MissingCopy {
    QString number;  // tsk.tsid
    QString title;   // sm
    QString type;    // lx
    QString shelf;   // wz
    QDate lastLent;
    QString lastMemberNumber;
    QString lastMemberName;
};

// The missing list of `id`, by copy number. While it is open: the copies in stock now within its scope
// and not scanned in it (those marked lost by MarkLost are no longer in stock, so no longer listed). Once
// finished: the copies that were missing when it was finished (their title, type and location as they are
// now; a copy deleted since keeps only its number).
Result<QVector<MissingCopy>> MissingCopies(Database& db, qint64 id);

// Marks the copies `numbers` (from the missing list) lost (丢失) in one transaction, each with a row of
// the stock-taking (记丢失) holding `operatorName` and `now`. Their rentals stay as they are. A copy that
// is no longer in stock, or was scanned in this stock-taking meanwhile, fails the whole step (Stale,
// NotInStock, its number as value): none is marked. The copies marked.
Result<int> MarkLost(Database& db, qint64 id, const QStringList& numbers, const QString& operatorName,
                     const QDateTime& now);

// Puts the copy `number` (as stored; a scan's answer holds it) back in stock (在库): one statement, only
// while it is still marked lost (Stale, NotLost, otherwise; NotFound, NoSuchCopy, when there is no copy).
Result<> PutBackInStock(Database& db, const QString& number);

// Finishes `id` in one transaction: the copies missing now are kept with it (未找到), and it is closed at
// `now`. Stale (Finished) when it was finished already.
Result<> FinishStockTaking(Database& db, qint64 id, const QDateTime& now);

// What a stock-taking found. Each copy counts once: `scanned` is the copies scanned (the first scan of
// each: onShelf + lent + found + misplaced); repeated scans and unknown numbers are counted apart.
struct Counts {
    qint64 scanned = 0;
    qint64 onShelf = 0;     // 在架
    qint64 lent = 0;        // 应在外
    qint64 found = 0;       // 已丢失 (found again)
    qint64 misplaced = 0;   // 位置不对
    qint64 repeated = 0;    // 重复扫描
    qint64 unknown = 0;     // 无此书
    qint64 missing = 0;     // the missing list: now while open, at its end once finished
    qint64 markedLost = 0;  // marked lost from the missing list (记丢失)

    bool operator==(const Counts&) const = default;
};

// The counts of `id`. While it is open the missing count is counted anew (about 0.4 s for the whole large
// demo shop of 200,000 copies): ask for it when it is shown, not after every scan; a window keeps its own
// tally of the answers meanwhile.
Result<Counts> CountStockTaking(Database& db, qint64 id);

// A finished stock-taking with what it found.
struct Summary {
    Record record;
    Counts counts;
};

// The finished stock-takings with their counts, the latest finished first.
Result<QVector<Summary>> PastStockTakings(Database& db);

// Rows to export or print (TableWriter): the column titles and the values, as the database gives them.
struct Table {
    QStringList header;
    QVector<QVariantList> rows;
};

// Every row of the stock-taking in the order written: each scan and each copy marked lost, with the copy's
// title, type and location, its result word, what the answer said besides (说明), the time and the operator
// (of a copy marked lost).
Result<Table> ScanTable(Database& db, qint64 id);

// The missing list as rows: number, title, type, location, the last rental's date, member and name.
Result<Table> MissingTable(Database& db, qint64 id);

// The rows of `table` for TableWriter::Write (with table.header and table.rows.size() as the total); the
// table must outlive the write.
TableWriter::RowSource Rows(const Table& table);

}  // namespace StockTaking
