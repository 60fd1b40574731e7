/*
 * Checks the CSV export end to end: how single values become quoted fields, how the writer drains
 * a chunked row source into a file with progress and cancel, how file errors are classed, how list
 * statements are exported, and how each window's export command asks for a file and reports. Files
 * are read back with a strict parser that expects a UTF-8 byte order mark, quoted fields and CRLF
 * rows. GUI tests queue the expected file-dialog answers and message boxes on TestShop before
 * triggering a command, then require shop.seamsSatisfied(), so an unexpected or missing dialog
 * fails. Files seeded with "earlier" show that a failed or cancelled write leaves them as they
 * were.
 */
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "data/CsvWriter.h"
#include "data/Dates.h"
#include "data/FileFailure.h"
#include "gui/CsvExportRunner.h"
#include "lists/ListColumns.h"
#include "lists/ListExport.h"
#include "lists/ListPageReader.h"
#include "lists/ListStatements.h"
#include "lists/gui/ListExporter.h"
#include "lists/gui/ListModes.h"
#include "lists/gui/MainList.h"
#include "members/gui/AccountTrailWindow.h"
#include "members/gui/SearchWindow.h"
#include "rentals/Overdue.h"
#include "rentals/gui/ReminderWindow.h"
#include "support/FileSizeLimit.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

// A small reader of the files the writer makes, as a spreadsheet reads them: fields in quotes with ""
// for a quote, commas and line breaks inside quotes kept, rows ended by CRLF. It accepts only quoted
// fields, so an unquoted one fails the test.
QVector<QStringList> ParseCsv(const QString& text, bool* ok) {
    // Walks the text with one index. Each field must open with a quote; a doubled quote inside
    // gives one quote, and a single quote closes the field. After that, a comma starts the next
    // field or CRLF ends the row. For example "a""b","x" followed by CRLF gives the row {a"b, x}.
    QVector<QStringList> rows;
    QStringList row;
    qsizetype i = 0;
    *ok = false;
    while (i < text.size()) {
        // An unquoted field, or any character between fields other than a quote, stops parsing.
        // Empty text never enters the loop and parses as zero rows with ok true.
        if (text.at(i) != u'"') return rows;
        ++i;
        QString field;
        for (;;) {
            // The text ended inside an open quote.
            if (i >= text.size()) return rows;
            if (text.at(i) == u'"') {
                // Two quotes in a row stand for one quote and do not close the field.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            // Commas, CR and LF inside quotes are kept as field text.
            field += text.at(i++);
        }
        row << field;
        // After the comma the loop expects another quoted field; text ending right after a comma
        // leaves a half-built row, which fails the final check.
        if (i < text.size() && text.at(i) == u',') {
            ++i;
            continue;
        }
        // Only CRLF ends a row, so a bare LF between rows fails, while the LF inside 末尾换行 in
        // roundTrip survives because it is quoted.
        if (text.mid(i, 2) != u"\r\n"_s) return rows;
        i += 2;
        rows << row;
        row.clear();
    }
    *ok = row.isEmpty();
    return rows;
}

// A row source handing out `rows` in chunks of `chunkSize`.
CsvWriter::RowSource ChunksOf(const QVector<CsvWriter::Row>& rows, int chunkSize, int* calls = nullptr) {
    // The cursor lives in shared storage so every copy of the returned function advances the same
    // position; the lambda captures by value and may be copied.
    auto position = std::make_shared<qsizetype>(0);
    // Each call appends up to chunkSize rows to the caller's chunk and reports success; once the
    // rows are used up it appends nothing. With 10 rows and chunkSize 3 the calls give 3, 3, 3, 1
    // and then 0 rows.
    return [rows, chunkSize, position, calls](QVector<CsvWriter::Row>& chunk) -> Result<> {
        // Counting calls lets a test prove the writer stopped asking for rows after a cancel.
        if (calls) ++*calls;
        for (int n = 0; n < chunkSize && *position < rows.size(); ++n) chunk << rows.at((*position)++);
        return Done{};
    };
}

// How a write ended: the file written, the operator cancelling, or another failure.
enum class Ended { Written, Cancelled, Failed };

// A success is Written; a failure counts as Cancelled only when its case is
// CsvWriter::Case::Cancelled, whatever its kind, and anything else is Failed.
Ended EndOf(const Result<qint64>& written) {
    if (written.ok()) return Ended::Written;
    return written.failedWith(CsvWriter::Case::Cancelled) ? Ended::Cancelled : Ended::Failed;
}

// An unopenable file reads as an empty array, which fails the byte order mark checks and content
// comparisons that follow.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The rows of an exported file, which must start with the byte order mark and parse whole.
QVector<QStringList> ReadExport(const QString& path) {
    const QByteArray bytes = ReadAll(path);
    // The first three bytes must be the UTF-8 byte order mark. A missing mark or a parse failure
    // gives no rows, so the caller's comparison fails rather than passing on partial data.
    if (!bytes.startsWith("\xEF\xBB\xBF")) return {};
    bool ok = false;
    const QVector<QStringList> rows = ParseCsv(QString::fromUtf8(bytes.mid(3)), &ok);
    return ok ? rows : QVector<QStringList>{};
}

// Presses a window's 导出按钮, which must carry Ctrl+E.
void PressExport(QWidget* window) {
    // The button is found by object name. A failed check here returns from this helper only; the
    // test is already marked failed but goes on.
    auto* button = window->findChild<QPushButton*>(u"导出按钮"_s);
    QVERIFY(button);
    QCOMPARE(button->shortcut(), QKeySequence(u"Ctrl+E"_s));
    button->click();
}

}  // namespace

// The CSV writer of the list exports: the file a spreadsheet opens, and whole or nothing.
class TestCsvExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs these slots in declaration order, and each _data slot supplies the rows for the
    // slot of the same name.
    void field_data();
    void field();
    void roundTrip();
    void progressAndCancel();
    void failedSourceLeavesEarlierFile();
    void unwritableFolder();
    void fileFailureKinds_data();
    void fileFailureKinds();
    void fileFailuresOfRealFiles();
    void exportOnAFullDiskSaysSo();
    void listExport_data();
    void listExport();
    void listExportCancelled();
    void exportCommand();
    void exportCancelledInProgressDialog();
    void runnerCancelKeepsEarlierFile();
    void reminderExport();
    void searchExport_data();
    void searchExport();
    void accountTrailExport();
};

void TestCsvExport::field_data() {
    // Each row pairs a value with the exact text Field must return. Every expected text is wrapped
    // in quotes, with inner quotes doubled. Dates are yyyy-MM-dd, invalid dates and times are
    // empty, and numbers are in plain notation. Text whose first character is =, +, -, @ or a tab
    // gets a leading apostrophe.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("中文") << QVariant(u"青岚阁"_s) << u"\"青岚阁\""_s;
    QTest::newRow("引号加倍") << QVariant(u"他说\"好\""_s) << u"\"他说\"\"好\"\"\""_s;
    QTest::newRow("空文字") << QVariant(QString()) << u"\"\""_s;
    QTest::newRow("日期") << QVariant(QDate(2005, 3, 7)) << u"\"2005-03-07\""_s;
    QTest::newRow("无效日期为空") << QVariant(QDate()) << u"\"\""_s;
    QTest::newRow("整数") << QVariant(42) << u"\"42\""_s;
    // A negative number stays as it is; only text starting with a minus, as in the 文字负号 row, gets
    // the apostrophe.
    QTest::newRow("负数仍是数") << QVariant(-3.5) << u"\"-3.5\""_s;
    // A value above a million must still come out digit by digit, with no exponent.
    QTest::newRow("大额无指数") << QVariant(1234567.89) << u"\"1234567.89\""_s;
    QTest::newRow("长整数") << QVariant(qlonglong(10000000000LL)) << u"\"10000000000\""_s;
    QTest::newRow("公式等号") << QVariant(u"=1+1"_s) << u"\"'=1+1\""_s;
    QTest::newRow("公式加号") << QVariant(u"+86"_s) << u"\"'+86\""_s;
    QTest::newRow("文字负号") << QVariant(u"-2"_s) << u"\"'-2\""_s;
    QTest::newRow("公式at") << QVariant(u"@SUM(A1)"_s) << u"\"'@SUM(A1)\""_s;
    QTest::newRow("制表符开头") << QVariant(u"\tx"_s) << u"\"'\tx\""_s;
    // Only the first character decides the prefix; an equals sign later in the text is left alone.
    QTest::newRow("中间等号不动") << QVariant(u"a=b"_s) << u"\"a=b\""_s;
    QTest::newRow("时间") << QVariant(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)))
                          << u"\"2026-12-13 09:05:07\""_s;
    QTest::newRow("无效时间为空") << QVariant(QDateTime()) << u"\"\""_s;
}

void TestCsvExport::field() {
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(CsvWriter::Field(value), expected);
}

void TestCsvExport::roundTrip() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"导出.csv"_s);
    // The rows cover a comma inside a field, a quote, an embedded CRLF, a trailing LF, an empty
    // string, an invalid date, zero and a negative number.
    const QVector<CsvWriter::Row> rows = {
        {u"三国演义"_s, u"罗贯中, 明"_s, QDate(2026, 12, 13), 1.5},
        {u"引\"号\""_s, u"两行\r\n第二行"_s, QDate(), 0},
        {u"末尾换行\n"_s, QString(), QDate(1999, 1, 2), -20},
    };
    // Arguments: the target path, the header titles, a source handing out two rows per call, an
    // expected total of 3, and no progress callback.
    const Result<qint64> written =
        CsvWriter::Write(path, {u"书名"_s, u"作者"_s, u"日期"_s, u"金额"_s}, ChunksOf(rows, 2), 3, {});
    QVERIFY(written.ok());
    // The returned count is the data rows written; the header line is not included.
    QCOMPARE(written.value(), 3);

    const QByteArray bytes = ReadAll(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    bool ok = false;
    const QVector<QStringList> parsed = ParseCsv(QString::fromUtf8(bytes.mid(3)), &ok);
    QVERIFY(ok);
    // The invalid date comes back empty, and the numbers come back in their shortest form, 1.5 and
    // -20.
    const QVector<QStringList> expected = {
        {u"书名"_s, u"作者"_s, u"日期"_s, u"金额"_s},
        {u"三国演义"_s, u"罗贯中, 明"_s, u"2026-12-13"_s, u"1.5"_s},
        {u"引\"号\""_s, u"两行\r\n第二行"_s, QString(), u"0"_s},
        {u"末尾换行\n"_s, QString(), u"1999-01-02"_s, u"-20"_s},
    };
    QCOMPARE(parsed, expected);
}

void TestCsvExport::progressAndCancel() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"list.csv"_s);
    // The file seeded before the write is what the cancel must leave untouched.
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    QVector<CsvWriter::Row> rows;
    for (int i = 0; i < 10; ++i) rows << CsvWriter::Row{i, u"第%1行"_s.arg(i)};

    // Cancelled after the second chunk: the source is not asked again, the earlier file stays.
    QVector<std::pair<qint64, qint64>> reports;
    int calls = 0;
    // The callback receives the rows written so far and the total given to Write, and returns
    // whether to go on. It gets (3,10) after the first chunk. At (6,10), after the second, done <
    // 6 turns false and the write stops.
    auto cancelAtSix = [&reports](qint64 done, qint64 total) {
        reports << std::pair{done, total};
        return done < 6;
    };
    const Result<qint64> cancelled = CsvWriter::Write(path, {}, ChunksOf(rows, 3, &calls), 10, cancelAtSix);
    QCOMPARE(EndOf(cancelled), Ended::Cancelled);
    // A cancel is reported with kind Refused.
    QCOMPARE(cancelled.kind(), FailureKind::Refused);
    QCOMPARE(reports, (QVector<std::pair<qint64, qint64>>{{3, 10}, {6, 10}}));
    // Two calls: the source is not asked for a third chunk after the stop.
    QCOMPARE(calls, 2);
    QCOMPARE(ReadAll(path), QByteArray("earlier"));
    // Only list.csv remains in the folder, so no partial or temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"list.csv"_s});

    // Cancelled where there was no file: none is made.
    const QString fresh = dir.filePath(u"新.csv"_s);
    // A total of -1 passes an unknown count, and the callback refuses at its first report.
    QCOMPARE(EndOf(CsvWriter::Write(fresh, {u"号"_s}, ChunksOf(rows, 4), -1,
                                    [](qint64, qint64) { return false; })),
             Ended::Cancelled);
    QVERIFY(!QFile::exists(fresh));

    // Not cancelled: every chunk reported, the earlier file replaced, no header line when none is given.
    reports.clear();
    // Ten rows in chunks of four give reports at 4, 8 and 10, and the unknown total -1 is passed
    // back unchanged.
    QCOMPARE(EndOf(CsvWriter::Write(path, {}, ChunksOf(rows, 4), -1,
                                    [&reports](qint64 done, qint64 total) {
                                        reports << std::pair{done, total};
                                        return true;
                                    })),
             Ended::Written);
    QCOMPARE(reports, (QVector<std::pair<qint64, qint64>>{{4, -1}, {8, -1}, {10, -1}}));
    bool ok = false;
    // The three bytes skipped are the byte order mark; with no header, exactly the ten data lines
    // remain.
    const QVector<QStringList> parsed = ParseCsv(QString::fromUtf8(ReadAll(path).mid(3)), &ok);
    QVERIFY(ok);
    QCOMPARE(parsed.size(), 10);
    QCOMPARE(parsed.last(), (QStringList{u"9"_s, u"第9行"_s}));
}

void TestCsvExport::failedSourceLeavesEarlierFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"list.csv"_s);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    int calls = 0;
    // The first call yields one row; the second fails with kind Conflict and case RowsNotRead.
    auto failsSecondTime = [&calls](QVector<CsvWriter::Row>& chunk) -> Result<> {
        if (++calls == 2)
            return Failure::Of(FailureKind::Conflict, CsvWriter::Case::RowsNotRead, u"database is locked"_s);
        chunk << CsvWriter::Row{1};
        return Done{};
    };
    const Result<qint64> failed = CsvWriter::Write(path, {}, failsSecondTime, -1, {});
    QCOMPARE(EndOf(failed), Ended::Failed);
    // The result keeps the source's case and, below, its reason text unchanged.
    QVERIFY(failed.failedWith(CsvWriter::Case::RowsNotRead));
    QCOMPARE(failed.kind(), FailureKind::Conflict);  // the source's kind
    QCOMPARE(failed.failure().reason, u"database is locked"_s);
    QCOMPARE(ReadAll(path), QByteArray("earlier"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"list.csv"_s});
}

void TestCsvExport::unwritableFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The parent folder does not exist, so the file cannot be opened; the source is empty and the
    // total is 0.
    const Result<qint64> failed =
        CsvWriter::Write(dir.filePath(u"无此目录/list.csv"_s), {}, ChunksOf({}, 1), 0, {});
    QCOMPARE(EndOf(failed), Ended::Failed);
    QVERIFY(failed.failedWith(CsvWriter::Case::NotOpened));
    QCOMPARE(failed.kind(), FailureKind::NotFound);
    // The failure's first value must hold some text.
    QVERIFY(!failed.failure().values.value(0).toString().isEmpty());
}

void TestCsvExport::fileFailureKinds_data() {
    // Each system error number maps to one failure kind, and several numbers share a kind. For
    // example ENOSPC, EDQUOT and EFBIG all count as DiskFull, and EIO counts as Database.
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("kind");
    QTest::newRow("ENOSPC") << ENOSPC << int(FailureKind::DiskFull);
    QTest::newRow("EDQUOT") << EDQUOT << int(FailureKind::DiskFull);
    QTest::newRow("EFBIG") << EFBIG << int(FailureKind::DiskFull);
    QTest::newRow("EROFS") << EROFS << int(FailureKind::ReadOnly);
    QTest::newRow("EACCES") << EACCES << int(FailureKind::ReadOnly);
    QTest::newRow("EPERM") << EPERM << int(FailureKind::ReadOnly);
    QTest::newRow("ENOENT") << ENOENT << int(FailureKind::NotFound);
    QTest::newRow("EIO") << EIO << int(FailureKind::Database);
}

// The kind of a file's failure, from the system's error number.
void TestCsvExport::fileFailureKinds() {
    QFETCH(int, error);
    QFETCH(int, kind);
    // Here FileFailureKind takes the raw error number.
    QCOMPARE(int(FileFailureKind(error)), kind);
}

// ... and from what Qt's file says of it.
void TestCsvExport::fileFailuresOfRealFiles() {
    // A real full disk: /dev/full takes no byte.
    QFile full(u"/dev/full"_s);
    // Unbuffered makes each write reach the device at once, so the failure shows on this call and
    // not at a later flush.
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(full.write("x", 1), qint64(-1));
    // The same function also accepts a QFile and classes the error its failed write left.
    QCOMPARE(FileFailureKind(full), FailureKind::DiskFull);
    // A file that would grow past what it may: no room either.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile big(dir.filePath(u"big"_s));
        QVERIFY(big.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // The inner block keeps limit alive only while big is written and checked.
        const FileSizeLimit limit(1024);
        QVERIFY(limit.set());
        // The first write stops at the 1024-byte limit and returns the bytes that fit; only the
        // next write fails outright, and that failure also counts as DiskFull.
        QCOMPARE(big.write(QByteArray(4096, 'x')), qint64(1024));  // as much as fits
        QCOMPARE(big.write(QByteArray(4096, 'x')), qint64(-1));
        QCOMPARE(FileFailureKind(big), FailureKind::DiskFull);
    }
    QFile nowhere(dir.filePath(u"无此目录/x"_s));
    // Opening inside a missing folder fails, and that open error classes as NotFound.
    QVERIFY(!nowhere.open(QIODevice::WriteOnly));
    QCOMPARE(FileFailureKind(nowhere), FailureKind::NotFound);
}

// An export that fills the disk says so in its own words: no file is left, the runner's answer says why.
void TestCsvExport::exportOnAFullDiskSaysSo() {
    TestShop shop;
    QWidget parent;
    CsvExportRunner runner(shop.context(), &parent);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVector<CsvWriter::Row> rows;
    // 5000 rows of this text come to well over the 32 KiB limit set below, so the write runs into
    // it partway.
    for (int n = 0; n < 5000; ++n) rows << CsvWriter::Row{n, u"第%1行，写满磁盘为止"_s.arg(n)};
    // The scripted save dialog answers with 满.csv, and the only message allowed is the critical
    // one queued next.
    shop.fileDialogs().expectExport(dir.filePath(u"满.csv"_s));
    shop.messages().expect(QMessageBox::Critical,
                           u"导出失败，文件没有写入：磁盘已满。请腾出磁盘空间后再试一次！"_s, QMessageBox::Ok,
                           u"提示信息："_s);
    // Initialised with a value so it can be assigned inside the block.
    Result<qint64> written = qint64(0);
    {
        const FileSizeLimit limit(32 * 1024);
        QVERIFY(limit.set());
        // The first argument starts the proposed file name, as runnerCancelKeepsEarlierFile checks
        // with 行.
        written = runner.runRows(u"满"_s, u"行"_s, {u"号"_s, u"内容"_s}, rows);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QVERIFY(written.failedWith(CsvWriter::Case::NotWritten));
    QCOMPARE(written.kind(), FailureKind::DiskFull);
    // Hidden files are listed too, so a leftover dot-named temporary file would fail this.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

namespace {

// Seven books, five members and eight rentals (two of a member who is gone), some returned.
void FillShop(TestShop& shop) {
    // Seven books priced 0.5 to 3.5. B3's title starts with = and holds a comma and quotes, so
    // list exports must apply both the apostrophe prefix and quote doubling.
    for (int n = 1; n <= 7; ++n)
        QVERIFY(shop.addBook(u"B%1"_s.arg(n), n == 3 ? u"=危险, \"书\""_s : u"书%1"_s.arg(n), 0.5 * n,
                             QDate(2026, 1, n)) > 0);
    for (int n = 1; n <= 5; ++n) QVERIFY(shop.addMember(u"M%1"_s.arg(n), u"会员%1"_s.arg(n)) > 0);
    // Rental n is dated day n. For n up to 6 its member is M(n%5+1); for 7 and 8 it is M9, who has
    // no record. Its book is B(n%7+1). For example, n=5 gives M1 and B6, and n=7 gives M9 and B1.
    for (int n = 1; n <= 8; ++n)
        QVERIFY(shop.addRental(n > 6 ? u"M9"_s : u"M%1"_s.arg(n % 5 + 1), u"B%1"_s.arg(n % 7 + 1),
                               QDate(2026, 2, n)) > 0);
    // Marks the rentals of the first three days as 已还, so the filters on return state split the
    // rentals.
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还' WHERE jsrq <= '2026-02-03'"_s));
}

}  // namespace

void TestCsvExport::listExport_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("box");  // 0: the whole mode, -1: a search of the titles for 书
    QTest::newRow("全部图书") << int(ListKind::Books) << 0;
    // A positive box is a filter number passed to FilterSource; 2 is used for both books and
    // rentals.
    QTest::newRow("出借图书") << int(ListKind::Books) << 2;
    QTest::newRow("全部会员") << int(ListKind::Members) << 0;
    QTest::newRow("全部租借(按键分段)") << int(ListKind::Rentals) << 0;
    QTest::newRow("未还租借(按键分段)") << int(ListKind::Rentals) << 2;
    QTest::newRow("搜索") << int(ListKind::Books) << -1;
}

// Every row of the list, in the list's order, with the fields its shown columns show: the same as the
// list's pages read whole, dates in yyyy-mm-dd, whichever way the rows are read and however many per read.
void TestCsvExport::listExport() {
    QFETCH(int, kind);
    QFETCH(int, box);
    TestShop shop;
    FillShop(shop);
    const ListKind listKind = ListKind(kind);
    ListSource source;
    // Picks the source as the box column says: the mode's whole list, one filter, or a search,
    // with 3 passed to SearchSource as it stands.
    if (box == 0)
        source = ListStatements::ModeSource(listKind);
    else if (box > 0)
        source = ListStatements::FilterSource(listKind, box, QDate());
    else
        source = ListStatements::SearchSource(3, u"书"_s);
    QVERIFY(!source.isEmpty());
    // The columns come from the shop's saved settings. At least three are needed, so one can be
    // hidden and the others stay.
    QVector<ListColumn> columns = ListColumns::Read(shop.db(), listKind);
    QVERIFY(columns.size() > 2);
    columns[1].width = 0;  // a hidden column is not written

    // The expected rows come from the list's own page reader, so the export is checked against
    // what the list reads rather than a second query.
    const QVector<ListRow> shown = ListPageReader::Read(shop.db(), source, 1, 0).value();
    QVERIFY(shown.size() > 1);
    QStringList header;
    // ShownColumns decides both the header and each row's fields, so the zero-width column 1 drops
    // out of both.
    for (const ListColumn& column : ListExport::ShownColumns(columns)) header << column.title;
    QVector<QStringList> expected = {header};
    for (const ListRow& row : shown) {
        QStringList fields;
        for (const ListColumn& column : ListExport::ShownColumns(columns)) {
            // column.field is 1-based; value() gives an empty string for a field the row lacks.
            QString text = row.fields.value(column.field - 1);
            // Mirrors the writer's apostrophe for text starting with =, which here is B3's title.
            if (text.startsWith(u'=')) text.prepend(u'\'');
            fields << text;
        }
        expected << fields;
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"列表.csv"_s);
    // The same export runs three times: one row per read, three per read, and all at once. Each
    // pass overwrites the file, and every pass must give the same rows.
    for (int perRead : {1, 3, 1000}) {
        QVector<qint64> totals;
        QCOMPARE(EndOf(ListExport::Write(
                     shop.db(), source, columns, path,
                     [&totals](qint64, qint64 total) {
                         totals << total;
                         return true;
                     },
                     perRead)),
                 Ended::Written);
        bool ok = false;
        QVector<QStringList> parsed = ParseCsv(QString::fromUtf8(ReadAll(path).mid(3)), &ok);
        QVERIFY(ok);
        // Dates come back as the list shows them, to compare.
        static const QRegularExpression isoDate(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
        bool sawDate = false;
        for (QStringList& row : parsed) {
            for (QString& field : row) {
                if (isoDate.match(field).hasMatch()) {
                    field = DisplayDateText(QDate::fromString(field, Qt::ISODate));
                    sawDate = true;
                }
            }
        }
        QVERIFY(sawDate);
        QCOMPARE(parsed, expected);
        QVERIFY(!totals.isEmpty());
        // The first report carries the row count for mode and filter sources, and -1 for the
        // search.
        QCOMPARE(totals.first(), box < 0 ? qint64(-1) : qint64(shown.size()));
    }
}

// A cancelled export leaves the earlier file; a failing statement fails it without a file.
void TestCsvExport::listExportCancelled() {
    TestShop shop;
    FillShop(shop);
    const ListSource source = ListStatements::ModeSource(ListKind::Rentals);
    const QVector<ListColumn> columns = ListColumns::Read(shop.db(), ListKind::Rentals);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"租借.csv"_s);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QVector<qint64> done;
    // Two rows per read: the callback sees 2 and then 4, returns false at 4, and the write stops
    // with the earlier file intact.
    QCOMPARE(EndOf(ListExport::Write(
                 shop.db(), source, columns, path,
                 [&done](qint64 rows, qint64) {
                     done << rows;
                     return rows < 4;
                 },
                 2)),
             Ended::Cancelled);
    QCOMPARE(done, (QVector<qint64>{2, 4}));
    QCOMPARE(ReadAll(path), QByteArray("earlier"));

    ListSource broken = source;
    // Only the copy's rows statement changes: a condition on a column that does not exist makes it
    // fail when run.
    broken.rows.sql += u" AND no_such_column = 1"_s;
    const QString fresh = dir.filePath(u"坏.csv"_s);
    // No progress callback and two rows per read. The failure must carry RowsNotRead with a
    // reason, and no file may appear at fresh.
    const Result<qint64> failed = ListExport::Write(shop.db(), broken, columns, fresh, {}, 2);
    QCOMPARE(EndOf(failed), Ended::Failed);
    QVERIFY(failed.failedWith(CsvWriter::Case::RowsNotRead));
    QVERIFY(!failed.failure().reason.isEmpty());
    QVERIFY(!QFile::exists(fresh));
}

// "导出…" in the data menu (Ctrl+E) writes every row of the filter the main list shows, not its page, to
// the file chosen in the save dialog; with no list open it says so and asks for no file.
void TestCsvExport::exportCommand() {
    TestShop shop;
    FillShop(shop);
    // 53 more rentals of M1 and B1, so the rental list's small page cannot hold them all.
    for (int n = 8; n <= 60; ++n) QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, QDate(2026, 2, 10)) > 0);
    MainWindow window(shop.context());
    window.show();
    window.resize(800, 300);  // a page of a few rows
    QAction* entry = window.commands()->menuEntry(u"导出…(&D)"_s);
    QVERIFY(entry);
    QCOMPARE(entry->shortcut(), QKeySequence(u"Ctrl+E"_s));

    // With no list open, the command only shows this note. No file-dialog answer is queued, so
    // asking for a file would fail the seams check.
    shop.messages().expect(QMessageBox::Information, u"请先打开图书、会员或租借列表，再导出。"_s);
    entry->trigger();
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    window.commands()->menuEntry(u"租借列表(&Z)"_s)->trigger();
    window.lists()->ApplyFilter(2);  // not returned
    // The inner join with tsk and hyk counts only rentals whose book and member both have records,
    // leaving out M9's.
    const qint64 notReturned =
        shop.db()
            .Query(
                u"SELECT COUNT(*) FROM zjk, tsk, hyk WHERE hyk.hyid = zjk.hyid AND zjk.tsid = tsk.tsid "
                u"AND hf = '未还'"_s)
            .ReadField(1)
            .toLongLong();
    auto* list = window.findChild<MainList*>();
    QVERIFY(list);
    QVERIFY(list->topLevelItemCount() > 0);
    // The page shows fewer rows than exist, so the export is seen to go past the page.
    QVERIFY(list->topLevelItemCount() < notReturned);  // the export is more than the page
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"未还.csv"_s);
    // The dialog answers without an extension; the expected message has the path with .csv added.
    shop.fileDialogs().expectExport(dir.filePath(u"未还"_s));
    shop.messages().expect(QMessageBox::Information, u"已导出 %1 行到 %2。"_s.arg(notReturned).arg(path));
    entry->trigger();
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    // The proposed name is the list's name, a date and .csv.
    QCOMPARE(shop.fileDialogs().calls().last().proposedName, u"租借列表-2026-03-10.csv"_s);

    bool ok = false;
    const QVector<QStringList> parsed = ParseCsv(QString::fromUtf8(ReadAll(path).mid(3)), &ok);
    QVERIFY(ok);
    QCOMPARE(parsed.size(), notReturned + 1);  // and the titles
    // The header's first title is the first column's title from the saved settings.
    QCOMPARE(parsed.first().first(), ListColumns::Read(shop.db(), ListKind::Rentals).first().title);

    // The file dialog cancelled: nothing more happens.
    shop.fileDialogs().expectExport(QString());
    entry->trigger();
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The cancel button of the progress dialog stops the export: no file, and no message.
void TestCsvExport::exportCancelledInProgressDialog() {
    TestShop shop;
    FillShop(shop);
    QWidget parent;
    ListExporter exporter(shop.context(), &parent);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"books.csv"_s);
    shop.fileDialogs().expectExport(path);
    int reports = 0;
    // The slot runs inside run(), and the locals captured by reference outlive it. All seven books
    // arrive in one report (7 of 7). Cancelling the dialog there turns the whole export into a
    // cancel.
    connect(&exporter, &ListExporter::progressed, this, [&](qint64 done, qint64 total) {
        ++reports;
        QCOMPARE(total, 7);
        QCOMPARE(done, 7);
        QVERIFY(exporter.progressDialog());
        exporter.progressDialog()->cancel();
    });
    // Only the save-dialog answer is queued: a cancel shows no message, and the progress dialog is
    // gone afterwards.
    QCOMPARE(EndOf(exporter.run(ListKind::Books, ListStatements::ModeSource(ListKind::Books))),
             Ended::Cancelled);
    QCOMPARE(reports, 1);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!exporter.progressDialog());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The shared runner writes rows at hand in chunks; the progress dialog's cancel leaves an earlier file of
// that name as it was, and says nothing.
void TestCsvExport::runnerCancelKeepsEarlierFile() {
    TestShop shop;
    QWidget parent;
    CsvExportRunner runner(shop.context(), &parent);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"rows.csv"_s);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    QVector<CsvWriter::Row> rows;
    // The expected reports at 1000 and 2000 show the runner writing these 2500 rows 1000 at a
    // time; cancelling at 2000 stops it before the last 500.
    for (int n = 0; n < 2500; ++n) rows << CsvWriter::Row{n};
    QVector<std::pair<qint64, qint64>> reports;
    connect(&runner, &CsvExportRunner::progressed, this, [&](qint64 done, qint64 total) {
        reports << std::pair{done, total};
        QVERIFY(runner.progressDialog());
        if (done >= 2000) runner.progressDialog()->cancel();
    });
    shop.fileDialogs().expectExport(path);
    QCOMPARE(EndOf(runner.runRows(u"行"_s, u"行"_s, {u"号"_s}, rows)), Ended::Cancelled);
    QCOMPARE(reports, (QVector<std::pair<qint64, qint64>>{{1000, 2500}, {2000, 2500}}));
    QCOMPARE(ReadAll(path), QByteArray("earlier"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"rows.csv"_s});
    QVERIFY(!runner.progressDialog());
    // The first argument 行 starts the proposed name.
    QCOMPARE(shop.fileDialogs().calls().last().proposedName, u"行-2026-03-10.csv"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The reminder's 导出… writes every overdue row with the list's columns: the rental's date as a date, the
// deposit as a number, the names as stored.
void TestCsvExport::reminderExport() {
    TestShop shop;
    FillShop(shop);
    // A member whose name holds quotes, given a rental dated before all of FillShop's, with 12.5
    // as the value later expected in the 押金 column.
    QVERIFY(shop.addMember(u"M6"_s, u"欧阳\"小\"明"_s) > 0);
    const qint64 last = shop.addRental(u"M6"_s, u"B2"_s, QDate(2026, 1, 31), 0.5, 12.5);
    QVERIFY(last > 0);
    const Result<ResultSet> overdue = Rentals::OverdueRentals(shop.db(), QDate(2026, 2, 20));
    QVERIFY(overdue.ok());
    // More than two rentals are overdue at the check date, so the file has several rows to
    // compare.
    QVERIFY(overdue->rowCount() > 2);
    ReminderWindow window(shop.context(), QDate(2026, 2, 20));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"超期.csv"_s);
    // The count in the expected message comes from the window's own list.
    const int rows = window.list()->topLevelItemCount();
    shop.fileDialogs().expectExport(path);
    shop.messages().expect(QMessageBox::Information, u"已导出 %1 行到 %2。"_s.arg(rows).arg(path));
    PressExport(&window);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(shop.fileDialogs().calls().last().proposedName, u"超期未还-2026-03-10.csv"_s);

    const QVector<QStringList> parsed = ReadExport(path);
    QCOMPARE(parsed.size(), rows + 1);
    QCOMPARE(parsed.first(),
             (QStringList{u"记录号"_s, u"编号"_s, u"会员姓名"_s, u"图书名称"_s, u"借书日期"_s, u"押金"_s}));
    // Longest out first: the rental of 1 月 31 日.
    QCOMPARE(parsed.at(1), (QStringList{QString::number(last), u"M6"_s, u"欧阳\"小\"明"_s, u"书2"_s,
                                        u"2026-01-31"_s, u"12.5"_s}));
    // Each file row's record number must match the list's first column in the same order; the list
    // shows that column with two leading spaces the file does not carry.
    for (int r = 0; r < rows; ++r)
        QCOMPARE(u"  "_s + parsed.at(r + 1).first(), window.list()->topLevelItem(r)->text(0));
}

void TestCsvExport::searchExport_data() {
    QTest::addColumn<bool>("books");  // the counter's book search; else its member search
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("listName");
    // countSql counts what the search should find. For members, that is names containing 会员; for
    // books, titles containing 书 whose cjh is 在库.
    QTest::addColumn<QString>("countSql");
    QTest::newRow("会员") << false << QStringList{u"记录号"_s,   u"会员编号"_s, u"会员名称"_s,
                                                  u"会员类型"_s, u"帐户余额"_s, u"联系号码"_s}
                          << u"查找会员"_s << u"SELECT COUNT(*) FROM hyk WHERE hyxm LIKE '%会员%'"_s;
    QTest::newRow("图书") << true
                          << QStringList{u"记录号"_s, u"图书编号"_s, u"书名"_s, u"图书类型"_s, u"书架位置"_s}
                          << u"查找图书"_s
                          << u"SELECT COUNT(*) FROM tsk WHERE sm LIKE '%书%' AND cjh = '在库'"_s;
}

// The search window's 导出… writes every row the last search found; before any search there is nothing
// to write, and it asks for no file.
void TestCsvExport::searchExport() {
    QFETCH(bool, books);
    QFETCH(QStringList, header);
    QFETCH(QString, listName);
    QFETCH(QString, countSql);
    TestShop shop;
    FillShop(shop);
    // Thirty more members and books, numbered 10 to 39. Member n gets balance n + 0.25, so M39 has
    // 39.25.
    for (int n = 10; n < 40; ++n) {
        QVERIFY(shop.addMember(u"M%1"_s.arg(n), u"会员%1"_s.arg(n), u"初级会员"_s, n + 0.25) > 0);
        QVERIFY(shop.addBook(u"B%1"_s.arg(n), u"书%1"_s.arg(n)) > 0);
    }
    const qint64 expected = shop.db().Query(countSql).ReadField(1).toLongLong();
    // At least the thirty added records must match, so the export spans many rows.
    QVERIFY(expected >= 30);
    SearchWindow window(shop.context(),
                        books ? SearchWindow::Mode::CounterBook : SearchWindow::Mode::CounterMember);
    // Before any search, the export only says there is nothing to export and asks for no file.
    shop.messages().expect(QMessageBox::Information, u"没有可导出的查找结果。"_s);
    PressExport(&window);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    window.findChild<QComboBox*>(u"组合框1"_s)->setCurrentIndex(1);  // by name
    // Searches for the same text the count query uses.
    window.findChild<QLineEdit*>(u"编辑框1"_s)->setText(books ? u"书"_s : u"会员"_s);
    window.findChild<QPushButton*>(u"查找"_s)->click();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"查找.csv"_s);
    shop.fileDialogs().expectExport(path);
    shop.messages().expect(QMessageBox::Information, u"已导出 %1 行到 %2。"_s.arg(expected).arg(path));
    PressExport(&window);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(shop.fileDialogs().calls().last().proposedName, listName + u"-2026-03-10.csv"_s);

    const QVector<QStringList> parsed = ReadExport(path);
    QCOMPARE(parsed.size(), expected + 1);
    QCOMPARE(parsed.first(), header);
    // A row as stored: a balance as a number.
    const auto row39 = std::find_if(parsed.begin(), parsed.end(), [books](const QStringList& row) {
        return row.value(1) == (books ? u"B39"_s : u"M39"_s);
    });
    QVERIFY(row39 != parsed.end());
    QCOMPARE(row39->at(2), books ? u"书39"_s : u"会员39"_s);
    if (!books) QCOMPARE(row39->at(4), u"39.25"_s);
}

// The account trail's 导出… writes every change, newest first, with its time to the second and the sums
// as numbers; the file name proposed carries the member's number.
void TestCsvExport::accountTrailExport() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    // Four trail rows, one of them for M2; the window for M1 must export only the other three,
    // newest first.
    QVERIFY(
        shop.db().Execute(u"INSERT INTO zhmx (sj, hyid, czy, lb, je, ye) VALUES "
                          "('2026-03-01 09:00:00', 'M1', '书店老板', '开户', 100, 100), "
                          "('2026-03-02 10:30:00', 'M1', '书店员工', '充值', 50, 150), "
                          "('2026-03-03 11:00:00', 'M2', '书店员工', '充值', 9, 9), "
                          "('2026-03-04 12:00:05', 'M1', '书店员工', '扣租', -2.5, 147.5)"_s));
    AccountTrailWindow window(shop.context(), u"M1"_s);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"明细.csv"_s);
    shop.fileDialogs().expectExport(path);
    shop.messages().expect(QMessageBox::Information, u"已导出 3 行到 %1。"_s.arg(path));
    // From the keyboard this time.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keySequence(&window, QKeySequence(u"Ctrl+E"_s));
    QTRY_VERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    // The proposed name puts the member's number M1 between the trail's name and a date.
    QCOMPARE(shop.fileDialogs().calls().last().proposedName, u"帐户明细-M1-2026-03-10.csv"_s);
    const QVector<QVector<QString>> expected = {
        {u"时间"_s, u"类别"_s, u"金额"_s, u"余额"_s, u"操作员"_s},
        {u"2026-03-04 12:00:05"_s, u"扣租"_s, u"-2.5"_s, u"147.5"_s, u"书店员工"_s},
        {u"2026-03-02 10:30:00"_s, u"充值"_s, u"50"_s, u"150"_s, u"书店员工"_s},
        {u"2026-03-01 09:00:00"_s, u"开户"_s, u"100"_s, u"100"_s, u"书店老板"_s},
    };
    // Amounts such as -2.5 and balances such as 147.5 come out as plain numbers, and each time
    // keeps its seconds.
    QCOMPARE(ReadExport(path), expected);
}

// QTEST_MAIN builds a full application object, which the window tests need, then runs every slot.
QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
