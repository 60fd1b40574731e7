/*
 * Tests the sheet import from end to end. ReadSheet turns a file into a SheetTable, and
 * GuessMapping ties its columns to ImportFields. PlanImport checks each row against the database
 * and builds an ImportPlan. WriteImport then writes that plan under some ImportChoices and returns
 * an ImportSummary that must equal the plan's preview for the same choices. Each test builds its
 * own TestShop at the fixed day kToday, so default dates and trail times can be compared as
 * literal text. The helpers dump tables as '|'-joined lines, and Everything snapshots every table
 * an import writes, so a refused, cancelled or failing write can be shown to change nothing.
 */
#include <xlsxwriter.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include "app/SheetImport.h"
#include "data/Settings.h"
#include "data/sheets/SheetReader.h"
#include "data/sheets/TextSheet.h"
#include "demo-shop/DemoShop.h"
#include "lists/ListColumns.h"
#include "lists/ListExport.h"
#include "lists/ListStatements.h"
#include "members/Accounts.h"
#include "support/StorageFaults.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

// Registers the enums with the meta-type system so they can be used as QTest data columns and read
// back with QFETCH.
Q_DECLARE_METATYPE(ImportKind)
Q_DECLARE_METATYPE(StorageFaults::Fault)
Q_DECLARE_METATYPE(FailureKind)

namespace {

// A fixed day, so that an empty stock or registration date, which the import fills with this day,
// gives a known expected text.
const QDate kToday(2026, 3, 10);
// Trail rows record this moment, so their time column can be compared as a fixed text.
const QDateTime kNow(kToday, QTime(9, 30));
// The operator name written into the czy column of every trail row the import adds.
const QString kOperator = u"书店老板"_s;

// The rows of a query, a row a line and its fields between "|".
QString Rows(Database& db, const QString& sql) {
    // A failed query returns its error text instead of rows, so a QCOMPARE against expected rows
    // shows the database error rather than a puzzling mismatch.
    ResultSet rows = db.Query(sql);
    if (!rows.ok()) return u"failed: "_s + db.lastError();
    QStringList lines;
    for (; !rows.AtEnd(); rows.MoveNext()) {
        QStringList fields;
        // Fields are read from 1 up to fieldCount, so the reader's field index starts at 1, not 0.
        for (int f = 1; f <= rows.fieldCount(); ++f) fields << ResultSet::ValueText(rows.ReadField(f));
        lines << fields.join(u'|');
    }
    // No trailing newline is added, so a result of n rows has n-1 newlines, which filesToDatabase
    // uses to count copies; an empty table gives an empty string.
    return lines.join(u'\n');
}

QString StoredBooks(Database& db) {
    // The column order here must match the expected strings in the data tables, for example
    // tsid|sm|smpy|lx|zz|dj|zj|rkrq|…|cjh|bjcs.
    return Rows(
        db, u"SELECT tsid, sm, smpy, lx, zz, dj, zj, rkrq, wz, bb, bz, cjh, bjcs FROM tsk ORDER BY tsid"_s);
}

QString StoredMembers(Database& db) {
    return Rows(db,
                u"SELECT hyid, hyxm, xmpy, hyxb, lxhm, yxzj, lxdz, hylx, zfje, djrq, jsbs FROM hyk "
                "ORDER BY hyid"_s);
}

QString Trail(Database& db) {
    // Ordered by id, so the rows come in the order they were inserted and a new trail row shows up
    // at the end.
    return Rows(db, u"SELECT hyid, lb, je, ye, czy, sj FROM zhmx ORDER BY id"_s);
}

// Everything an import may write, to see that a failed one left nothing.
QString Everything(Database& db) {
    // Five tables joined with "--" lines: books, members, trail, book types and rentals. Comparing
    // a snapshot taken before a write with one taken after catches any row added, changed or
    // removed in any of them.
    return StoredBooks(db) + u"\n--\n"_s + StoredMembers(db) + u"\n--\n"_s + Trail(db) + u"\n--\n"_s +
           Rows(db, u"SELECT bh, mc FROM tslx ORDER BY id"_s) + u"\n--\n"_s +
           Rows(db, u"SELECT hyid, tsid, hf, qf, hjzj FROM zjk ORDER BY id"_s);
}

// Why a result failed, for QVERIFY2 (which reads its message whether the result failed or not).
template <typename T>
const char* Why(const Result<T>& result) {
    // The buffer is static so the returned pointer still points to live memory once the function
    // returns; each call overwrites it, so only one message can be held at a time. A result that
    // is ok gives an empty text.
    static QByteArray text;
    text = result.ok() ? QByteArray() : result.failure().describe().toUtf8();
    return text.constData();
}

// A sheet from CSV lines (comma-separated).
SheetTable Sheet(const QStringList& lines) {
    // A sheet that does not parse means the test data itself is wrong, not that the import failed,
    // so qFatal stops the whole run instead of failing one case.
    const Result<SheetTable> table = ParseCsv(lines.join(u'\n'), u',');
    if (!table) qFatal("the test's sheet does not parse: %s", qPrintable(table.failure().reason));
    return table.value();
}

QByteArray Encoded(const QString& text, const char* encoding) {
    // The Default flags do not include WriteBom, so no byte order mark is written; the UTF-16 case
    // adds its own mark before the bytes.
    QStringEncoder encoder(encoding, QStringConverter::Flag::Default);
    return encoder(text);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // False when the file cannot be opened or when fewer bytes than given were written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A workbook of books: shared strings, a price as a number in a money format, a date cell, a rent as a
// formula with its cached value, a count of copies as a number.
bool WriteBooksWorkbook(const QString& path) {
    // encodeName gives the path in the local 8-bit form that the C library expects; a null
    // workbook means the file could not be created.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book) return false;
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* money = workbook_add_format(book);
    // The price cell carries a display format with a unit after the number; the expected row still
    // reads 36.5, so the reader must take the stored number and ignore the format.
    format_set_num_format(money, "0.00\"元\"");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "图书");
    const char* header[] = {"Book No", "Title", "Category", "Price", "Rent", "Date", "Copies"};
    // Row 0 holds the seven headers that GuessMapping matches to book fields.
    for (int c = 0; c < 7; ++c) worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    // Written as a string so the leading zero survives; the expected copies are 0300-1 and 0300-2.
    worksheet_write_string(sheet, 1, 0, "0300", nullptr);
    worksheet_write_string(sheet, 1, 1, "天龙八部", nullptr);
    worksheet_write_string(sheet, 1, 2, "小说", nullptr);
    worksheet_write_number(sheet, 1, 3, 36.5, money);
    // A formula with the cached result 0.73; the expected rent is 0.73, so the reader uses the
    // cached value and does not compute the formula.
    worksheet_write_formula_num(sheet, 1, 4, "=D2/50", nullptr, 0.73);
    // The lxw_datetime fields are year, month, day, hour, minute and second; the cell is a date
    // with no time part.
    lxw_datetime day = {2024, 3, 5, 0, 0, 0};
    worksheet_write_datetime(sheet, 1, 5, &day, date);
    // A count of 2 expands into the two copies -1 and -2.
    worksheet_write_number(sheet, 1, 6, 2, nullptr);
    // A whole number cell in the number column reads as "301", with no decimal part, giving the
    // copy 301-1.
    worksheet_write_number(sheet, 2, 0, 301, nullptr);
    worksheet_write_string(sheet, 2, 1, "小说", nullptr);  // the same shared string as a type above
    worksheet_write_string(sheet, 2, 2, "小说", nullptr);
    // This row has no date cell, so its stock date becomes kToday, and its count is left empty,
    // giving one copy.
    worksheet_write_number(sheet, 2, 3, 20, nullptr);
    worksheet_write_number(sheet, 2, 4, 0.5, nullptr);
    // The file is only written out when the workbook is closed, so the close result tells whether
    // the workbook exists.
    return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name.
class ImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filesToDatabase_data();
    void filesToDatabase();
    void bookRows_data();
    void bookRows();
    void memberRows_data();
    void memberRows();
    void requiredFieldMissing();
    void takenAndTwiceInFile();
    void updateKeepsBalancesAndRentals();
    void updateMembersOfDemoShop();
    void newTypes();
    void cancelLeavesNothing_data();
    void cancelLeavesNothing();
    void failingStatementLeavesNothing_data();
    void failingStatementLeavesNothing();
    void changedSincePlan();
    void refusedRowsFile_data();
    void refusedRowsFile();
    void mappingRemembered();
    void exportedListsComeBack_data();
    void exportedListsComeBack();
    void hundredThousandBooks();
};

// ---- Files through the readers into the database ----

void ImportTest::filesToDatabase_data() {
    QTest::addColumn<QString>("fileName");
    // The column ends with "bytes". For .xlsx the test writes the workbook itself, and for
    // members.xls it uses a fixture, so those rows pass empty bytes.
    QTest::addColumn<QByteArray>("bytes");  // empty: made by the test itself
    QTest::addColumn<ImportKind>("kind");
    QTest::addColumn<int>("failedWith");  // SheetCase of the reader, 0 when it reads
    QTest::addColumn<QString>("stored");  // the stored rows (StoredBooks or StoredMembers)
    QTest::addColumn<QString>("trail");

    // Data rows with a leading zero in the number, currency marks, a slash date, a packed
    // eight-digit date, an empty count and a number that carries its own copy suffix.
    const QString books =
        u"图书编号,书名,类型,作者,单价,租金,入库日期,册数\n"
        "0012,天龙八部,小说,金庸,￥36.50,1元,2024/3/5,2\n"
        "0013-4,射雕英雄传,小说,金庸,28,0.8,20240102,\n"_s;
    // The count 2 becomes two copies, and "0013-4" keeps its copy number. Dates from different
    // input forms come out in one written form, pinyin initials are added, and every copy is in
    // stock with no loans.
    const QString booksStored =
        u"0012-1|天龙八部|TLBB|小说|金庸|36.5|1|2024年3月5日||||在库|0\n"
        "0012-2|天龙八部|TLBB|小说|金庸|36.5|1|2024年3月5日||||在库|0\n"
        "0013-4|射雕英雄传|SDYXC|小说|金庸|28|0.8|2024年1月2日||||在库|0"_s;
    // GBK bytes with no byte order mark, so the reader must detect the encoding from the content.
    QTest::newRow("GBK CSV without BOM")
        << u"books.csv"_s << Encoded(books, "GBK") << ImportKind::Books << 0 << booksStored << QString();
    QTest::newRow("UTF-8 without BOM")
        << u"books.csv"_s << books.toUtf8() << ImportKind::Books << 0 << booksStored << QString();
    // QString(books) takes a copy, because replace changes the string it is called on; the same
    // rows separated by tabs must give the same books.
    QTest::newRow("tab-separated") << u"books.txt"_s << QString(books).replace(u',', u'\t').toUtf8()
                                   << ImportKind::Books << 0 << booksStored << QString();

    // The first member's address is quoted and contains a line break. The second member gives the
    // sex as F, the level as VIP and leaves most fields empty.
    const QString members =
        u"会员编号,姓名,性别,电话,身份证,地址,级别,余额,登记日期\n"
        "HY001,张三丰,男,13800138000,110101195001011234,\"武当山\n紫霄宫\",普通,¥50,2023.3.7\n"
        "HY002,李四,F,,,,VIP,0,\n"_s;
    // 普通 maps to 初级会员 and F to 女. The address keeps its line break, and the empty registration
    // date becomes kToday.
    const QString membersStored =
        u"HY001|张三丰|ZSF|男|13800138000|110101195001011234|武当山\n紫霄宫|初级会员|50|2023年3月7日|0\n"
        "HY002|李四|LS|女||||VIP会员|0|2026年3月10日|0"_s;
    // Each new member gets one 开户 trail row whose amount and balance both equal the imported
    // balance, a zero balance included.
    const QString membersTrail =
        u"HY001|开户|50|50|书店老板|2026-03-10 09:30:00\n"
        "HY002|开户|0|0|书店老板|2026-03-10 09:30:00"_s;
    // The three bytes are the UTF-8 byte order mark.
    QTest::newRow("UTF-8 with BOM, quoted line break")
        << u"members.csv"_s << QByteArray("\xEF\xBB\xBF") + members.toUtf8() << ImportKind::Members << 0
        << membersStored << membersTrail;
    // UTF-16LE bytes preceded by their byte order mark, which the encoder does not write.
    QTest::newRow("UTF-16") << u"members.csv"_s << Encoded(members, "UTF-16LE").prepend("\xFF\xFE")
                            << ImportKind::Members << 0 << membersStored << membersTrail;

    // The row of 301 has 小说 as its title, read through the same shared string as a type cell, and
    // every author is empty because the workbook has no author column.
    QTest::newRow(".xlsx: numbers, a date, a formula, shared strings")
        << u"books.xlsx"_s << QByteArray() << ImportKind::Books << 0
        << u"0300-1|天龙八部|TLBB|小说||36.5|0.73|2024年3月5日||||在库|0\n"
           "0300-2|天龙八部|TLBB|小说||36.5|0.73|2024年3月5日||||在库|0\n"
           "301-1|小说|XS|小说||20|0.5|2026年3月10日||||在库|0"_s
        << QString();
    // 编号, 姓名, 电话, 入会日期 are taken; 押金 and 备注 are not member fields; the row of 王五 has no
    // number.
    QTest::newRow("members.xls") << u"members.xls"_s << QByteArray() << ImportKind::Members << 0
                                 << u"HY00146|张三丰|ZSF||16645948959|||初级会员|0|2023年3月7日|0\n"
                                    "HY00147|李四|LS||13800138000|||初级会员|0|2024年2月29日|0"_s
                                 << u"HY00146|开户|0|0|书店老板|2026-03-10 09:30:00\n"
                                    "HY00147|开户|0|0|书店老板|2026-03-10 09:30:00"_s;
    // A file of zero bytes fails with SheetCase::Empty and never reaches planning.
    QTest::newRow("empty file") << u"empty.csv"_s << QByteArray("") << ImportKind::Books
                                << int(SheetCase::Empty) << QString() << QString();
    // The length 24 is given because the bytes contain NUL characters, which would end a C string
    // early. An image signature under a .csv name must fail as NotASpreadsheet, so the reader goes
    // by content, not by suffix.
    QTest::newRow("binary file") << u"picture.csv"_s
                                 << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 24)
                                 << ImportKind::Books << int(SheetCase::NotASpreadsheet) << QString()
                                 << QString();
}

void ImportTest::filesToDatabase() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(ImportKind, kind);
    QFETCH(int, failedWith);
    QFETCH(QString, stored);
    QFETCH(QString, trail);

    TestShop shop(kToday);
    // The type 小说 must be in the type list, because a type that is not listed refuses the row
    // under the default choices (see bookRows).
    QVERIFY(shop.db().Execute(u"INSERT INTO tslx (bh, mc) VALUES ('1', '小说')"_s));
    QTemporaryDir dir;
    QString path = dir.filePath(fileName);
    // Picks where the file comes from: a checked-in fixture for .xls, a workbook written here for
    // .xlsx, and the row's bytes for everything else.
    if (fileName == u"members.xls")
        path = QStringLiteral(SHEETS_FIXTURES "/members.xls");
    else if (fileName.endsWith(u".xlsx"))
        QVERIFY(WriteBooksWorkbook(path));
    else
        QVERIFY(WriteFile(path, bytes));
    // Taken before reading, so a failing read can be shown to have written nothing.
    const QString before = Everything(shop.db());

    const Result<SheetTable> table = ReadSheet(path);
    if (failedWith != 0) {
        QVERIFY(!table);
        QCOMPARE(table.failure().code, failedWith);
        QCOMPARE(Everything(shop.db()), before);
        return;
    }
    QVERIFY2(table.ok(), Why(table));
    // The mapping comes from the headers alone and the choices are the defaults {}, so these rows
    // test what happens without any input from the operator.
    const ImportMapping mapping = GuessMapping(kind, table.value());
    const Result<ImportPlan> plan = PlanImport(shop.db(), table.value(), mapping, kToday);
    QVERIFY2(plan.ok(), Why(plan));
    const Result<ImportSummary> written = WriteImport(shop.db(), plan.value(), {}, kOperator, kNow);
    QVERIFY2(written.ok(), Why(written));
    // The summary of the write must equal what the plan's preview would have shown for the same
    // choices.
    QCOMPARE(written.value(), plan->preview({}));
    if (kind == ImportKind::Books) {
        QCOMPARE(StoredBooks(shop.db()), stored);
        // The stored dump has one line per copy, so its newline count plus one is the number of
        // copies written.
        QCOMPARE(written->copies, int(stored.count(u'\n') + 1));
    } else {
        QCOMPARE(StoredMembers(shop.db()), stored);
        QCOMPARE(Trail(shop.db()), trail);
    }
}

// ---- What the plan makes of a row ----

void ImportTest::bookRows_data() {
    QTest::addColumn<QString>("line");     // 图书编号,书名,单价,租金,入库日期,册数,类型
    QTest::addColumn<QString>("refusal");  // RefusalText under the default choices
    QTest::addColumn<QString>("copies");   // the copies the row stands for, when it is not refused
    QTest::addColumn<QString>("numbers");  // price|rent|date as planned

    // priceText and rentText keep the text as the sheet gives it ("12.5"), and the date is planned
    // in ISO form.
    QTest::newRow("plain") << u"0012,书,12.5,0.5,2024-03-05,,"_s << QString() << u"0012-1..1"_s
                           << u"12.5|0.5|2024-03-05"_s;
    // Empty cells take defaults: price 0.00, rent 1.00 and kToday as the stock date.
    QTest::newRow("empty price, rent, date: as the book window starts")
        << u"0012,书,,,,,"_s << QString() << u"0012-1..1"_s << u"0.00|1.00|2026-03-10"_s;
    // The currency marks are stripped but the digits keep their form: "￥12.50" stays 12.50, "1元"
    // becomes 1.
    QTest::newRow("¥ and 元") << u"0012,书,￥12.50,1元,2024/3/5,,"_s << QString() << u"0012-1..1"_s
                              << u"12.50|1|2024-03-05"_s;
    QTest::newRow("dotted and packed dates")
        << u"0012,书,1,1,2024.3.5,,"_s << QString() << u"0012-1..1"_s << u"1|1|2024-03-05"_s;
    QTest::newRow("packed date") << u"0012,书,1,1,20240305,,"_s << QString() << u"0012-1..1"_s
                                 << u"1|1|2024-03-05"_s;
    QTest::newRow("date cell with its time")
        << u"0012,书,1,1,2024-03-05 14:30,,"_s << QString() << u"0012-1..1"_s << u"1|1|2024-03-05"_s;
    // A count of 3 with no copy number in the book number plans copies 1 to 3.
    QTest::newRow("a count of copies")
        << u"0012,书,1,1,,3,"_s << QString() << u"0012-1..3"_s << u"1|1|2026-03-10"_s;
    // A range "4-6" plans copies 4, 5 and 6.
    QTest::newRow("a range of copies")
        << u"0012,书,1,1,,4-6,"_s << QString() << u"0012-4..6"_s << u"1|1|2026-03-10"_s;
    // A number that already ends in -7 plans that single copy; a count of 1 agrees with it (the
    // next row), and a count of 3 is refused.
    QTest::newRow("a number with its copy")
        << u"0012-7,书,1,1,,,"_s << QString() << u"0012-7..7"_s << u"1|1|2026-03-10"_s;
    QTest::newRow("its copy and a count of 1")
        << u"0012-7,书,1,1,,1,"_s << QString() << u"0012-7..7"_s << u"1|1|2026-03-10"_s;
    // Spaces inside and around the number are removed, giving 0012.
    QTest::newRow("spaces in the number")
        << u" 00 12 ,书,1,1,,,"_s << QString() << u"0012-1..1"_s << u"1|1|2026-03-10"_s;
    QTest::newRow("no number") << u",书,1,1,,,"_s << u"图书编号是空的"_s << QString() << QString();
    QTest::newRow("no title") << u"0012,,1,1,,,"_s << u"书名是空的"_s << QString() << QString();
    QTest::newRow("price no number") << u"0012,书,十二,1,,,"_s << u"单价不是数字：十二"_s << QString()
                                     << QString();
    QTest::newRow("price with other text")
        << u"0012,书,12.5元整,1,,,"_s << u"单价不是数字：12.5元整"_s << QString() << QString();
    QTest::newRow("rent no number") << u"0012,书,1,1.2.3,,,"_s << u"租金不是数字：1.2.3"_s << QString()
                                    << QString();
    QTest::newRow("no such day") << u"0012,书,1,1,2024-02-30,,"_s << u"入库日期不是日期：2024-02-30"_s
                                 << QString() << QString();
    QTest::newRow("not a date") << u"0012,书,1,1,上个月,,"_s << u"入库日期不是日期：上个月"_s << QString()
                                << QString();
    QTest::newRow("mixed separators")
        << u"0012,书,1,1,2024-3/5,,"_s << u"入库日期不是日期：2024-3/5"_s << QString() << QString();
    // Zero, a backwards range and 10001 are all refused with the count echoed back in the reason.
    QTest::newRow("zero copies") << u"0012,书,1,1,,0,"_s << u"册数不对：0"_s << QString() << QString();
    QTest::newRow("range backwards") << u"0012,书,1,1,,5-3,"_s << u"册数不对：5-3"_s << QString()
                                     << QString();
    QTest::newRow("more than one run")
        << u"0012,书,1,1,,10001,"_s << u"册数不对：10001"_s << QString() << QString();
    QTest::newRow("its copy and a count")
        << u"0012-7,书,1,1,,3,"_s << u"册数不对：3"_s << QString() << QString();
    QTest::newRow("a copy in the database")
        << u"0500,书,1,1,,3,"_s << u"编号0500-2已在数据库中"_s << QString() << QString();
    QTest::newRow("a type not in the list")
        << u"0012,书,1,1,,,武侠"_s << u"类型“武侠”不在图书类型中"_s << QString() << QString();
    QTest::newRow("a type in the list, other letter case")
        << u"0012,书,1,1,,,sf"_s << QString() << u"0012-1..1"_s << u"1|1|2026-03-10"_s;
}

void ImportTest::bookRows() {
    QFETCH(QString, line);
    QFETCH(QString, refusal);
    QFETCH(QString, copies);
    QFETCH(QString, numbers);

    TestShop shop(kToday);
    // The taken copy used by the row "a copy in the database".
    QVERIFY(shop.addBook(u"0500-2"_s, u"旧书"_s) > 0);
    QVERIFY(shop.db().Execute(u"INSERT INTO tslx (bh, mc) VALUES ('1', '小说'), ('2', 'SF')"_s));
    const SheetTable table = Sheet({u"图书编号,书名,单价,租金,入库日期,册数,类型"_s, line});
    const Result<ImportPlan> plan =
        PlanImport(shop.db(), table, GuessMapping(ImportKind::Books, table), kToday);
    QVERIFY2(plan.ok(), Why(plan));
    QCOMPARE(plan->rows.size(), 1);
    const PlannedRow& row = plan->rows.first();
    // The header is row 0, so the first data row is row 1.
    QCOMPARE(row.row, 1);
    QCOMPARE(RefusalText(row, {}), refusal);
    // An empty refusal and the Import outcome must agree under the same choices.
    QCOMPARE(OutcomeOf(row, {}), refusal.isEmpty() ? RowOutcome::Import : RowOutcome::Refuse);
    if (!refusal.isEmpty()) return;
    QCOMPARE(u"%1-%2..%3"_s.arg(row.number).arg(row.firstCopy).arg(row.lastCopy), copies);
    QCOMPARE(u"%1|%2|%3"_s.arg(row.book.priceText, row.book.rentText, row.book.stocked.toString(Qt::ISODate)),
             numbers);
    // Every row's title is 书, so the pinyin initials are always "S".
    QCOMPARE(row.book.pinyin, u"S"_s);
}

void ImportTest::memberRows_data() {
    QTest::addColumn<QString>("line");  // 会员编号,姓名,会员类型,帐户金额,登记日期,性别
    QTest::addColumn<QString>("refusal");  // RefusalText under the default choices
    QTest::addColumn<QString>("planned");  // level|amount|date|sex, when it is not refused

    // The shop's own words map onto the four levels: 普通 to 初级会员, vip in any case to VIP会员, 金卡 to
    // 高级会员. The sex accepts English words and single letters.
    QTest::newRow("a level by its name")
        << u"A1,张三,高级会员,10,2024-01-02,男"_s << QString() << u"高级会员|10|2024-01-02|男"_s;
    QTest::newRow("empty level and amount") << u"A1,张三,,,,"_s << QString() << u"初级会员|0|2026-03-10|"_s;
    QTest::newRow("the shop's word 普通")
        << u"A1,张三,普通,¥50,,female"_s << QString() << u"初级会员|50|2026-03-10|女"_s;
    QTest::newRow("vip in small letters")
        << u"A1,张三,vip,50元,,M"_s << QString() << u"VIP会员|50|2026-03-10|男"_s;
    // A negative amount is accepted and kept as -20.
    QTest::newRow("the shop's word 金卡")
        << u"A1,张三,金卡,-20,,"_s << QString() << u"高级会员|-20|2026-03-10|"_s;
    QTest::newRow("a word of its own")
        << u"A1,张三,白金,0,,"_s << u"会员类型“白金”不是四种会员之一"_s << QString();
    QTest::newRow("amount in words") << u"A1,张三,,五十,,"_s << u"帐户金额不是金额：五十"_s << QString();
    // An amount finer than a cent is refused rather than rounded.
    QTest::newRow("amount below a cent")
        << u"A1,张三,,0.005,,"_s << u"帐户金额不是金额：0.005"_s << QString();
    QTest::newRow("no name") << u"A1,,,,,"_s << u"姓名是空的"_s << QString();
    QTest::newRow("no number") << u",张三,,,,"_s << u"会员编号是空的"_s << QString();
    // A date that puts the day and month before the year is refused.
    QTest::newRow("not a date") << u"A1,张三,,,3/5/2024,"_s << u"登记日期不是日期：3/5/2024"_s << QString();
    // "a9" finds the stored A9, and the reason gives the number in capitals.
    QTest::newRow("number in the database, other letter case")
        << u"a9,张三,,,,"_s << u"编号A9已在数据库中"_s << QString();
}

void ImportTest::memberRows() {
    QFETCH(QString, line);
    QFETCH(QString, refusal);
    QFETCH(QString, planned);

    TestShop shop(kToday);
    // The stored member that makes A9 taken.
    QVERIFY(shop.addMember(u"A9"_s, u"老会员"_s) > 0);
    const SheetTable table = Sheet({u"会员编号,姓名,会员类型,帐户金额,登记日期,性别"_s, line});
    const Result<ImportPlan> plan =
        PlanImport(shop.db(), table, GuessMapping(ImportKind::Members, table), kToday);
    QVERIFY2(plan.ok(), Why(plan));
    QCOMPARE(plan->rows.size(), 1);
    const PlannedRow& row = plan->rows.first();
    QCOMPARE(RefusalText(row, {}), refusal);
    if (!refusal.isEmpty()) return;
    const Members::MemberFields& m = row.member;
    QCOMPARE(u"%1|%2|%3|%4"_s.arg(m.level, m.balanceText, m.registered.toString(Qt::ISODate), m.sex),
             planned);
    QCOMPARE(m.pinyin, u"ZS"_s);
}

void ImportTest::requiredFieldMissing() {
    TestShop shop(kToday);
    // "编号" is mapped to the book number and "作者" to the author, but no column gives the title, so
    // planning fails as a whole rather than row by row.
    const SheetTable table = Sheet({u"编号,作者"_s, u"0012,金庸"_s});
    const ImportMapping mapping = GuessMapping(ImportKind::Books, table);
    const Result<ImportPlan> plan = PlanImport(shop.db(), table, mapping, kToday);
    QVERIFY(plan.failedWith(ImportCase::FieldMissing));
    QCOMPARE(plan.kind(), FailureKind::Refused);
    // The failure's values name the missing field by its title.
    QCOMPARE(plan.failure().values, QVariantList{u"书名"_s});

    // A fixed title stands in for the column.
    ImportMapping fixed = mapping;
    // A fixed value counts as a source for a required field, so the same sheet now plans.
    fixed.fields[ImportField::Title] = FieldSource::Value(u"无名"_s);
    QVERIFY(PlanImport(shop.db(), table, fixed, kToday).ok());
}

// ---- Numbers taken: in the file twice, in the database ----

void ImportTest::takenAndTwiceInFile() {
    TestShop shop(kToday);
    QVERIFY(shop.addBook(u"0100-1"_s, u"旧书"_s, 0.5, QDate(2020, 1, 1), u"小说"_s) > 0);
    QVERIFY(shop.addMember(u"M1"_s, u"会员"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"0100-1"_s, QDate(2026, 3, 1)) > 0);
    // The copy's state and loan count, saved so they can be compared after the update.
    const QString lentBefore = Rows(shop.db(), u"SELECT cjh, bjcs FROM tsk WHERE tsid = '0100-1'"_s);
    const SheetTable table = Sheet({
        u"图书编号,书名,作者,册数"_s,
        u"0100,新书名,新作者,2"_s,  // 0100-1 in the database, 0100-2 not
        u"0101,书甲,,"_s,
        u"0101-1,书乙,,"_s,  // 0101-1 again
        u"0102,书丙,,3"_s,
        u"0102-3,书丁,,"_s,  // the third copy of the row above
    });
    const Result<ImportPlan> plan =
        PlanImport(shop.db(), table, GuessMapping(ImportKind::Books, table), kToday);
    QVERIFY(plan.ok());
    QStringList reasons;
    for (const PlannedRow& row : plan->rows) reasons << RefusalText(row, {});
    QCOMPARE(reasons, (QStringList{u"编号0100-1已在数据库中"_s, QString(), u"编号0101-1与第3行重复"_s,
                                   QString(), u"编号0102-3与第5行重复"_s}));
    // Update lets the row whose number is taken through as an update, while the row that repeats a
    // number in the file stays refused.
    const ImportChoices update{TakenNumbers::Update, false};
    QCOMPARE(RefusalText(plan->rows[0], update), QString());
    QCOMPARE(OutcomeOf(plan->rows[0], update), RowOutcome::Update);
    QCOMPARE(OutcomeOf(plan->rows[2], update), RowOutcome::Refuse);

    const Result<ImportSummary> written = WriteImport(shop.db(), plan.value(), update, kOperator, kNow);
    QVERIFY2(written.ok(), Why(written));
    // Read against the rows, the four counts are 2 new rows, 1 updated row, 2 refused rows and 6
    // copies: both 0100 copies, 0101-1 and 0102-1 to 0102-3.
    QCOMPARE(written.value(), (ImportSummary{2, 1, 2, 6}));
    QCOMPARE(written.value(), plan->preview(update));
    // The copy out keeps its state and loan count, and the fields the sheet does not give (the type, the
    // rent, the date); the copy that was missing is added with the row's fields.
    QCOMPARE(Rows(shop.db(), u"SELECT cjh, bjcs FROM tsk WHERE tsid = '0100-1'"_s), lentBefore);
    // The updated copy keeps its type, rent and date, because the sheet gives none of them; the
    // new copy 0100-2 gets the defaults (no type, rent 1, kToday).
    QCOMPARE(Rows(shop.db(),
                  u"SELECT tsid, sm, smpy, zz, lx, zj, rkrq FROM tsk WHERE tsid LIKE '0100-%' "
                  "ORDER BY tsid"_s),
             u"0100-1|新书名|XSM|新作者|小说|0.5|2020年1月1日\n0100-2|新书名|XSM|新作者||1|2026年3月10日"_s);
    // The refused duplicate rows wrote nothing: 0101-1 comes from the row "0101", and 0102-3 is
    // written only once.
    QCOMPARE(Rows(shop.db(),
                  u"SELECT group_concat(tsid) FROM (SELECT tsid FROM tsk WHERE tsid NOT LIKE '0100-%' "
                  "ORDER BY tsid)"_s),
             u"0101-1,0102-1,0102-2,0102-3"_s);
}

// A member with books out and a debt is updated: name, phone and level change; the balance, the rental
// count, the rentals and the trail stay.
void ImportTest::updateKeepsBalancesAndRentals() {
    TestShop shop(kToday);
    // M1 starts at 初级会员 with a balance of 30.
    QVERIFY(shop.addMember(u"M1"_s, u"张三"_s, u"初级会员"_s, 30) > 0);
    QVERIFY(shop.addBook(u"0001-1"_s, u"书一"_s) > 0);
    QVERIFY(shop.addBook(u"0002-1"_s, u"书二"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"0001-1"_s, QDate(2026, 3, 1)) > 0);
    // The second rental is marked returned with a fee of 12.5, so the member has both a book out
    // and a settled rental.
    const qint64 owed = shop.addRental(u"M1"_s, u"0002-1"_s, QDate(2026, 2, 1));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', hsrq = ?, hjzj = 12.5 WHERE id = ?"_s,
                              {QDate(2026, 2, 26), owed}));
    const QString rentals = Rows(shop.db(), u"SELECT * FROM zjk ORDER BY id"_s);
    const QString books = StoredBooks(shop.db());

    // "m1" finds M1 regardless of case, and 银卡 is one of the shop's words for 中级会员. The balance
    // 999 must not replace the stored one.
    const SheetTable table = Sheet({u"会员编号,姓名,手机,级别,余额"_s, u"m1,张三丰,139,银卡,999"_s});
    const Result<ImportPlan> plan =
        PlanImport(shop.db(), table, GuessMapping(ImportKind::Members, table), kToday);
    QVERIFY(plan.ok());
    QVERIFY(plan->rows.first().taken);
    const Result<ImportSummary> written =
        WriteImport(shop.db(), plan.value(), {TakenNumbers::Update, false}, kOperator, kNow);
    QVERIFY2(written.ok(), Why(written));
    QCOMPARE(written.value(), (ImportSummary{0, 1, 0, 0}));
    // Name, pinyin, phone and level change, while the balance 30 and the rental count 2 stay as
    // they were.
    QCOMPARE(StoredMembers(shop.db()), u"M1|张三丰|ZSF|男|139|||中级会员|30|2026年3月10日|2"_s);
    QCOMPARE(Rows(shop.db(), u"SELECT * FROM zjk ORDER BY id"_s), rentals);
    QCOMPARE(StoredBooks(shop.db()), books);
    // An update writes no trail row, and the empty trail also shows that addMember and addRental
    // wrote none here.
    QCOMPARE(Trail(shop.db()), QString());
}

// The same in a realistic shop: every member of the sheet is one of the demo shop's, with its rentals.
void ImportTest::updateMembersOfDemoShop() {
    TestShop shop(kToday);
    QString error;
    // The demo shop is filled before the sheet is built, so the sheet can list its members from
    // the database.
    QVERIFY2(DemoShop::Fill(shop.db(), DemoShopSize{300, 150, 3000}, kToday, 7, false, &error),
             qPrintable(error));
    const QString accounts = Rows(shop.db(), u"SELECT hyid, zfje, jsbs FROM hyk ORDER BY hyid"_s);
    const QString rentals = Rows(shop.db(), u"SELECT * FROM zjk ORDER BY id"_s);
    const QString trail = Trail(shop.db());
    QStringList lines{u"会员编号,姓名,帐户金额,会员类型"_s};
    ResultSet members = shop.db().Query(u"SELECT hyid FROM hyk ORDER BY hyid"_s);
    // Every stored member gets a new name, level VIP and an amount of i*7; these amounts must not
    // reach the balances of existing members.
    for (int i = 0; !members.AtEnd(); members.MoveNext(), ++i)
        lines << u"%1,改名%2,%3,VIP"_s.arg(members.FieldText(1)).arg(i).arg(i * 7);
    // One number that is not stored, so the write both updates and adds.
    lines << u"NEW1,新会员,25,"_s;
    const SheetTable table = Sheet(lines);
    const Result<ImportPlan> plan =
        PlanImport(shop.db(), table, GuessMapping(ImportKind::Members, table), kToday);
    QVERIFY(plan.ok());
    const Result<ImportSummary> written =
        WriteImport(shop.db(), plan.value(), {TakenNumbers::Update, false}, kOperator, kNow);
    QVERIFY2(written.ok(), Why(written));
    // All 150 listed members are updated and NEW1 is the single new row; no row is refused.
    QCOMPARE(written.value(), (ImportSummary{1, 150, 0, 0}));

    // Balances and rental counts of the old members are unchanged, even though each row gave an
    // amount.
    QCOMPARE(Rows(shop.db(), u"SELECT hyid, zfje, jsbs FROM hyk WHERE hyid <> 'NEW1' ORDER BY hyid"_s),
             accounts);
    QCOMPARE(Rows(shop.db(), u"SELECT * FROM zjk ORDER BY id"_s), rentals);
    QCOMPARE(Rows(shop.db(), u"SELECT COUNT(*) FROM hyk WHERE hylx = 'VIP会员' AND hyxm LIKE '改名%'"_s),
             u"150"_s);
    // Only NEW1's 开户 row is added, with 25 as amount and balance; the separator handles a demo
    // shop whose trail is empty.
    QCOMPARE(Trail(shop.db()),
             trail + (trail.isEmpty() ? u""_s : u"\n"_s) + u"NEW1|开户|25|25|书店老板|2026-03-10 09:30:00"_s);
}

void ImportTest::newTypes() {
    TestShop shop(kToday);
    QVERIFY(shop.db().Execute(u"INSERT INTO tslx (bh, mc) VALUES ('7', '小说'), ('x', '杂志')"_s));
    const SheetTable table =
        Sheet({u"编号,书名,分类"_s, u"1,甲,武侠"_s, u"2,乙,小说"_s, u"3,丙,科幻"_s, u"4,丁,武侠"_s,
               u"5,戊,"_s, u"6,,言情"_s});  // refused for its title: 言情 is not offered
    const Result<ImportPlan> plan =
        PlanImport(shop.db(), table, GuessMapping(ImportKind::Books, table), kToday);
    QVERIFY(plan.ok());
    // Each new type is listed once, in the order it first appears. The empty type is not a type,
    // and the type of a row refused for another reason is not offered.
    QCOMPARE(plan->newTypes, (QStringList{u"武侠"_s, u"科幻"_s}));
    // Without adding types, the three rows with new types and the row with no title are refused,
    // leaving 2 rows and 2 copies.
    QCOMPARE(plan->preview({}), (ImportSummary{2, 0, 4, 2}));

    const QString before = Everything(shop.db());
    const Result<ImportSummary> without = WriteImport(shop.db(), plan.value(), {}, kOperator, kNow);
    QVERIFY(without.ok());
    QCOMPARE(without.value(), (ImportSummary{2, 0, 4, 2}));
    QCOMPARE(Rows(shop.db(), u"SELECT bh, mc FROM tslx ORDER BY id"_s), u"7|小说\nx|杂志"_s);
    // The books are deleted so the snapshot must match: it shows that the first write added no
    // type and nothing besides books.
    QVERIFY(shop.db().Execute(u"DELETE FROM tsk"_s));
    QCOMPARE(Everything(shop.db()), before);

    const ImportChoices adding{TakenNumbers::Skip, true};
    const Result<ImportSummary> with = WriteImport(shop.db(), plan.value(), adding, kOperator, kNow);
    QVERIFY(with.ok());
    // With types added, only the row with no title is refused, and 5 rows give 5 copies.
    QCOMPARE(with.value(), (ImportSummary{5, 0, 1, 5}));
    QCOMPARE(Rows(shop.db(), u"SELECT bh, mc FROM tslx ORDER BY id"_s), u"7|小说\nx|杂志\n8|武侠\n9|科幻"_s);
    // Ordered by number 1 to 5, and the empty type of row 5 leaves the trailing comma.
    QCOMPARE(Rows(shop.db(), u"SELECT group_concat(lx, ',') FROM (SELECT lx FROM tsk ORDER BY tsid)"_s),
             u"武侠,小说,科幻,武侠,"_s);
}

// ---- Nothing half-written ----

void ImportTest::cancelLeavesNothing_data() {
    QTest::addColumn<ImportKind>("kind");
    // The callback is called with (0, total) first, so cancelAt 1 cancels before any row is
    // written.
    QTest::addColumn<int>("cancelAt");  // the call of the progress callback that answers false
    QTest::newRow("books, at the start") << ImportKind::Books << 1;
    QTest::newRow("books, half-way") << ImportKind::Books << 3;
    QTest::newRow("books, all rows written") << ImportKind::Books << 6;
    QTest::newRow("members, half-way") << ImportKind::Members << 3;
    QTest::newRow("members, all rows written") << ImportKind::Members << 6;
}

void ImportTest::cancelLeavesNothing() {
    QFETCH(ImportKind, kind);
    QFETCH(int, cancelAt);

    TestShop shop(kToday);
    QVERIFY(shop.addBook(u"0000-1"_s, u"在架"_s) > 0);
    QVERIFY(shop.addMember(u"H0000"_s, u"老会员"_s, u"初级会员"_s, 10) > 0);
    // 1000 rows: the callback is told every 200 rows and once more at the end, 6 calls in all.
    QStringList lines{kind == ImportKind::Books ? u"图书编号,书名,类型,册数"_s : u"会员编号,姓名,余额"_s};
    for (int i = 0; i < 1000; ++i) {
        // Book numbers are 0001 to 1000, padded to four digits, each with 2 copies and a new type.
        // Members are H0000 to H0999, so H0000 is stored already and becomes an update.
        lines << (kind == ImportKind::Books ? u"%1,书%1,新类,2"_s.arg(i + 1, 4, 10, QLatin1Char('0'))
                                            : u"H%1,人%1,5"_s.arg(i, 4, 10, QLatin1Char('0')));
    }
    const SheetTable table = Sheet(lines);
    const Result<ImportPlan> plan = PlanImport(shop.db(), table, GuessMapping(kind, table), kToday);
    QVERIFY(plan.ok());
    const QString before = Everything(shop.db());
    QList<int> told;
    QSet<int> totals;
    // Update and adding types make every row writable, so cancelling after the last call still has
    // to undo real writes.
    const Result<ImportSummary> written = WriteImport(shop.db(), plan.value(), {TakenNumbers::Update, true},
                                                      kOperator, kNow, [&](int done, int total) {
                                                          told << done;
                                                          totals << total;
                                                          // The call whose number equals cancelAt answers
                                                          // false; every earlier call answers true.
                                                          return told.size() < cancelAt;
                                                      });
    QVERIFY(written.failedWith(ImportCase::Cancelled));
    QCOMPARE(written.kind(), FailureKind::Refused);
    // Only the calls up to the cancel are made, and the total given is always the number of
    // planned rows.
    QCOMPARE(told, (QList<int>{0, 200, 400, 600, 800, 1000}.mid(0, cancelAt)));
    QCOMPARE(totals, QSet<int>{1000});
    QCOMPARE(Everything(shop.db()), before);
    // After the rollback the database is not left inside an open transaction.
    QVERIFY(!shop.db().inTransaction());
}

void ImportTest::failingStatementLeavesNothing_data() {
    QTest::addColumn<ImportKind>("kind");
    QTest::addColumn<QString>("failing");  // the statement that fails, by its beginning
    // These are the SQLite result codes for a full disk (13), a read-only database (8), a busy
    // database (5) and a generic error (1).
    QTest::addColumn<int>("code");         // SQLite's code for it
    QTest::addColumn<FailureKind>("failureKind");
    QTest::addColumn<QString>("reason");  // what the log is told: the record the failed statement was for

    // Members: their records are written, then their opening amounts' trail rows fail.
    QTest::newRow("trail rows: disk full") << ImportKind::Members << u"INSERT INTO zhmx"_s << 13
                                           << FailureKind::DiskFull << u"trail row of member A2 "_s;
    QTest::newRow("trail rows: read-only") << ImportKind::Members << u"INSERT INTO zhmx"_s << 8
                                           << FailureKind::ReadOnly << u"trail row of member A2 "_s;
    QTest::newRow("new members: disk full") << ImportKind::Members << u"INSERT INTO hyk"_s << 13
                                            << FailureKind::DiskFull << u"member A2 could not be stored"_s;
    QTest::newRow("updates: busy") << ImportKind::Members << u"UPDATE hyk"_s << 5 << FailureKind::Conflict
                                   << u"member A1 could not be saved"_s;
    // Books: the new type is added, then the copies fail.
    QTest::newRow("copies: disk full") << ImportKind::Books << u"INSERT INTO tsk"_s << 13
                                       << FailureKind::DiskFull << u"copy 0002-1 could not be stored"_s;
    QTest::newRow("updated copies: error") << ImportKind::Books << u"UPDATE tsk"_s << 1
                                           << FailureKind::Database << u"book 0001-1 could not be saved"_s;
}

void ImportTest::failingStatementLeavesNothing() {
    QFETCH(ImportKind, kind);
    QFETCH(QString, failing);
    QFETCH(int, code);
    QFETCH(FailureKind, failureKind);
    QFETCH(QString, reason);

    TestShop shop(kToday);
    QVERIFY(shop.addBook(u"0001-1"_s, u"在架"_s) > 0);
    QVERIFY(shop.addMember(u"A1"_s, u"老会员"_s, u"初级会员"_s, 10) > 0);
    // In both kinds, one row updates a stored record and one adds a new one; the books also add
    // the new type 武侠, since types are added.
    const SheetTable table = kind == ImportKind::Books
                                 ? Sheet({u"编号,书名,类型"_s, u"0001-1,改名,武侠"_s, u"0002-1,新书,武侠"_s})
                                 : Sheet({u"编号,姓名,余额"_s, u"A1,改名,1"_s, u"A2,新人,20"_s});
    const Result<ImportPlan> plan = PlanImport(shop.db(), table, GuessMapping(kind, table), kToday);
    QVERIFY(plan.ok());
    const QString before = Everything(shop.db());
    QStringList run;
    // The gate sees every statement. It records the first 16 characters of each write and returns
    // the chosen code for the statement that begins with `failing`, letting the others run with 0.
    shop.db().setStatementGate([&](const QString& sql) {
        if (StorageFaults::IsWrite(sql)) run << sql.left(16);
        return sql.startsWith(failing) ? code : 0;
    });
    const Result<ImportSummary> written =
        WriteImport(shop.db(), plan.value(), {TakenNumbers::Update, true}, kOperator, kNow);
    // The gate is removed before the checks, so the snapshot queries below are not failed by it.
    shop.db().setStatementGate({});
    QVERIFY(written.failedWith(ImportCase::Statement));
    QCOMPARE(written.kind(), failureKind);
    // The reason names the record the failing statement was for, so the log says which member or
    // copy was being written.
    QVERIFY2(written.failure().reason.contains(reason), Why(written));
    // The new members fail before anything else of theirs is written.
    if (failing != u"INSERT INTO hyk")
        QVERIFY2(run.size() >= 2, qPrintable(run.join(u", ")));  // something was written before the failure
    QCOMPARE(Everything(shop.db()), before);

    // The storage faults of every write: the import fails with their kind and writes nothing.
    StorageFaults::Inject(shop.db(), StorageFaults::Fault::ReadOnly);
    const Result<ImportSummary> readOnly =
        WriteImport(shop.db(), plan.value(), {TakenNumbers::Update, true}, kOperator, kNow);
    StorageFaults::Inject(shop.db(), StorageFaults::Fault::None);
    QCOMPARE(readOnly.kind(), FailureKind::ReadOnly);
    QCOMPARE(Everything(shop.db()), before);
}

// Another window adds a number the plan found free, or deletes one it found taken: the write refuses it
// as stale and writes nothing.
void ImportTest::changedSincePlan() {
    TestShop shop(kToday);
    QVERIFY(shop.addMember(u"A1"_s, u"老会员"_s) > 0);
    // When the plan is made, A1 is taken and A2 is free.
    const SheetTable table = Sheet({u"编号,姓名"_s, u"A1,改名"_s, u"A2,新人"_s});
    const Result<ImportPlan> plan =
        PlanImport(shop.db(), table, GuessMapping(ImportKind::Members, table), kToday);
    QVERIFY(plan.ok());
    const ImportChoices update{TakenNumbers::Update, false};

    // Adding "a2" takes A2 regardless of case, so the plan's view of A2 is no longer true when it
    // is written.
    QVERIFY(shop.addMember(u"a2"_s, u"别人"_s) > 0);
    const QString before = Everything(shop.db());
    const Result<ImportSummary> taken = WriteImport(shop.db(), plan.value(), update, kOperator, kNow);
    QVERIFY(taken.failedWith(ImportCase::Changed));
    QCOMPARE(taken.kind(), FailureKind::Stale);
    // The failure lists the number whose state changed.
    QCOMPARE(taken.failure().values, QVariantList{u"A2"_s});
    QCOMPARE(Everything(shop.db()), before);

    // With every member deleted, the A1 that the plan meant to update is gone, and that also fails
    // as Changed.
    QVERIFY(shop.db().Execute(u"DELETE FROM hyk"_s));
    const Result<ImportSummary> removed = WriteImport(shop.db(), plan.value(), update, kOperator, kNow);
    QVERIFY(removed.failedWith(ImportCase::Changed));
    QCOMPARE(removed.failure().values, QVariantList{u"A1"_s});
    // Nothing was added, not even A2, whose number is free again.
    QCOMPARE(StoredMembers(shop.db()), QString());
}

// ---- The refused rows' file ----

void ImportTest::refusedRowsFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("formulaRow");  // the row whose note would be a formula, as read back
    QTest::addColumn<QString>("negativeRow");

    // A CSV file marks a text that a spreadsheet would take for a formula, and writes a negative number
    // as a number; a workbook keeps every cell as the text it was.
    QTest::newRow("CSV") << u"拒绝.csv"_s << u"A3|坏金额|五元|'=1+2|帐户金额不是金额：五元"_s
                         << u"A4||-3||姓名是空的"_s;
    QTest::newRow("workbook") << u"拒绝.xlsx"_s << u"A3|坏金额|五元|=1+2|帐户金额不是金额：五元"_s
                              << u"A4||-3||姓名是空的"_s;
}

void ImportTest::refusedRowsFile() {
    QFETCH(QString, fileName);
    QFETCH(QString, formulaRow);
    QFETCH(QString, negativeRow);

    TestShop shop(kToday);
    QVERIFY(shop.addMember(u"A1"_s, u"老会员"_s) > 0);
    // A1 is taken in the database. A2 is good but has a two-line note with doubled quotes and a
    // negative amount. A3 has a bad amount and a note that starts with "=". A4 has no name.
    const SheetTable table = Sheet({
        u"会员编号,姓名,余额,备注"_s,
        u"A1,在库里,5,"_s,
        u"A2,好人,-3.5,\"两行\n备注\"\"引号\"\"\""_s,
        u"A3,坏金额,五元,=1+2"_s,
        u"A4,,-3,"_s,
    });
    const Result<ImportPlan> plan =
        PlanImport(shop.db(), table, GuessMapping(ImportKind::Members, table), kToday);
    QVERIFY(plan.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // Under the default choices A1, A3 and A4 are refused, so three rows are saved; A2 is not in
    // the file.
    const Result<int> saved = SaveRefusedRows(table, plan.value(), {}, path);
    QVERIFY2(saved.ok(), Why(saved));
    QCOMPARE(saved.value(), 3);

    const Result<SheetTable> back = ReadSheet(path);
    QVERIFY2(back.ok(), Why(back));
    QCOMPARE(back->format, fileName.endsWith(u".xlsx") ? SheetFormat::Xlsx : SheetFormat::Csv);
    QStringList lines;
    // Each row is read at five columns: the four of the sheet plus the added reason.
    for (qsizetype r = 0; r < back->rows.size(); ++r) lines << back->rowTexts(r, 5).join(u'|');
    QCOMPARE(lines, (QStringList{
                        u"会员编号|姓名|余额|备注|拒绝原因"_s,
                        u"A1|在库里|5||编号A1已在数据库中"_s,
                        formulaRow,
                        negativeRow,
                    }));
    // Corrected and imported again: the reason column is no field of the program.
    const ImportMapping again = GuessMapping(ImportKind::Members, back.value());
    QCOMPARE(again.fields.size(), 3);
    QCOMPARE(again.source(ImportField::Balance), FieldSource::FromColumn(2));

    // Under Update, the row in the database is no longer refused; a folder that is not there is told.
    const Result<int> updating = SaveRefusedRows(table, plan.value(), {TakenNumbers::Update, false}, path);
    QCOMPARE(updating.value(), 2);
    // A path inside a folder that does not exist fails as NotSaved instead of being created.
    const Result<int> nowhere = SaveRefusedRows(table, plan.value(), {}, dir.filePath(u"无/"_s + fileName));
    QVERIFY(nowhere.failedWith(ImportCase::NotSaved));
}

// ---- The mapping ----

void ImportTest::mappingRemembered() {
    TestShop shop(kToday);
    // English headers and a Chinese header with full-width parentheses must all be found by the
    // guess.
    const SheetTable first =
        Sheet({u"Member No,Name,Mobile,Level,余额,住址（家庭）"_s, u"1,甲,2,普通,3,4"_s});
    // Settings are passed, but nothing has been remembered yet, so the guess goes by the headers
    // alone.
    ImportMapping mapping = GuessMapping(ImportKind::Members, first, &shop.settings());
    QVERIFY(mapping.headerRow);
    QCOMPARE(mapping.source(ImportField::MemberNumber), FieldSource::FromColumn(0));
    QCOMPARE(mapping.source(ImportField::Name), FieldSource::FromColumn(1));
    QCOMPARE(mapping.source(ImportField::Phone), FieldSource::FromColumn(2));
    QCOMPARE(mapping.source(ImportField::Level), FieldSource::FromColumn(3));
    QCOMPARE(mapping.source(ImportField::Balance), FieldSource::FromColumn(4));
    QCOMPARE(mapping.source(ImportField::Address), FieldSource::FromColumn(5));
    QCOMPARE(mapping.source(ImportField::Sex), FieldSource::None());
    QCOMPARE(mapping.levelWords, DefaultLevelWords());

    // The operator maps the phone by hand, gives every member one sex and leaves the address out.
    mapping.fields[ImportField::Document] = FieldSource::FromColumn(2);
    mapping.fields.remove(ImportField::Phone);
    mapping.fields[ImportField::Sex] = FieldSource::Value(u"女"_s);
    mapping.fields.remove(ImportField::Address);
    mapping.levelWords = {{u"老客"_s, u"高级会员"_s}};
    // Each field is stored under the kind's section. A column is stored by its header name
    // ("列:Mobile") and a fixed value as "固定:女".
    RememberMapping(shop.settings(), mapping, first);
    QCOMPARE(shop.settings().ReadSetting(u"导入会员"_s, u"有效证件"_s), u"列:Mobile"_s);
    QCOMPARE(shop.settings().ReadSetting(u"导入会员"_s, u"性别"_s), u"固定:女"_s);

    // The next sheet has its columns in another order: each field finds its column by name again.
    const SheetTable next = Sheet({u"余额,地址,Mobile,Name,Member No,Level"_s, u"3,4,2,甲,1,老客"_s});
    const ImportMapping again = GuessMapping(ImportKind::Members, next, &shop.settings());
    QVERIFY(again.headerRow);
    QCOMPARE(again.source(ImportField::MemberNumber), FieldSource::FromColumn(4));
    QCOMPARE(again.source(ImportField::Name), FieldSource::FromColumn(3));
    QCOMPARE(again.source(ImportField::Document), FieldSource::FromColumn(2));
    QCOMPARE(again.source(ImportField::Phone), FieldSource::None());
    QCOMPARE(again.source(ImportField::Sex), FieldSource::Value(u"女"_s));
    QCOMPARE(again.source(ImportField::Address), FieldSource::None());
    QCOMPARE(again.source(ImportField::Balance), FieldSource::FromColumn(0));
    QCOMPARE(again.levelWords, (QMap<QString, QString>{{u"老客"_s, u"高级会员"_s}}));
    const Result<ImportPlan> plan = PlanImport(shop.db(), next, again, kToday);
    QVERIFY(plan.ok());
    // The remembered word 老客 is used when the level is planned.
    QCOMPARE(plan->rows.first().member.level, u"高级会员"_s);

    // A sheet without a header row: nothing is guessed, and a mapping by position is remembered so.
    const SheetTable bare = Sheet({u"1,甲"_s, u"2,乙"_s});
    // With no header row, no field can be matched by name, so the mapping starts empty.
    ImportMapping byPosition = GuessMapping(ImportKind::Books, bare, &shop.settings());
    QVERIFY(!byPosition.headerRow);
    QVERIFY(byPosition.fields.isEmpty());
    byPosition.fields[ImportField::BookNumber] = FieldSource::FromColumn(0);
    byPosition.fields[ImportField::Title] = FieldSource::FromColumn(1);
    RememberMapping(shop.settings(), byPosition, bare);
    // A column is remembered by its position, counted from 1, so column index 1 is stored as
    // "第2列".
    QCOMPARE(shop.settings().ReadSetting(u"导入图书"_s, u"书名"_s), u"第2列"_s);
    const ImportMapping bareAgain = GuessMapping(ImportKind::Books, bare, &shop.settings());
    QCOMPARE(bareAgain.fields, byPosition.fields);
    QCOMPARE(PlanImport(shop.db(), bare, bareAgain, kToday)->rows.size(), 2);
    // ColumnTitle gives the position text when the sheet has no header row and the header text
    // when it has one.
    QCOMPARE(ColumnTitle(bare, false, 1), u"第2列"_s);
    QCOMPARE(ColumnTitle(next, true, 1), u"地址"_s);
}

// The generated main runs every slot declared in ImportTest, the ones defined below included.
QTEST_GUILESS_MAIN(ImportTest)
// ---- Whole files ----

void ImportTest::exportedListsComeBack_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<ImportKind>("kind");

    // Four rows: books and members, each as a workbook and as CSV.
    for (const QString& suffix : {u"xlsx"_s, u"csv"_s}) {
        QTest::addRow("books, .%s", qPrintable(suffix)) << u"图书列表."_s + suffix << ImportKind::Books;
        QTest::addRow("members, .%s", qPrintable(suffix)) << u"会员列表."_s + suffix << ImportKind::Members;
    }
}

// A shop's book or member list exported as the 导出 menu does, then read, mapped by its headers alone and
// imported into a new, empty shop: every field the import fills comes back as it was.
void ImportTest::exportedListsComeBack() {
    QFETCH(QString, fileName);
    QFETCH(ImportKind, kind);

    TestShop first(kToday);
    QString error;
    QVERIFY2(DemoShop::Fill(first.db(), DemoShopSize{400, 300, 2000}, kToday, 11, false, &error),
             qPrintable(error));
    // Numbers and texts a spreadsheet would take for something else if it were let to.
    QVERIFY(first.addBook(u"00123-2"_s, u"红楼梦（上）"_s, 0.5, QDate(2026, 2, 28)) > 0);
    // The note looks like a formula and has a quote and a line break, the place looks like a cell
    // reference, the edition is all digits and the price has two decimals.
    QVERIFY(first.db().Execute(u"UPDATE tsk SET bz = ?, wz = ?, bb = ?, dj = ? WHERE tsid = '00123-2'"_s,
                               {u"=1+2, \"引号\"\n第二行"_s, u"A-03"_s, u"2001"_s, 12.34}));
    QVERIFY(first.addMember(u"00077"_s, u"欧阳小明"_s, u"高级会员"_s, 88.8) > 0);
    // The phone starts with 0, the document starts with a minus sign and the address contains a
    // comma: each could be changed by a spreadsheet or a CSV reader that guessed types.
    QVERIFY(first.db().Execute(u"UPDATE hyk SET lxhm = ?, yxzj = ?, lxdz = ? WHERE hyid = '00077'"_s,
                               {u"02788886666"_s, u"-110101195001011234"_s, u"武汉市, 东湖路 1 号"_s}));

    const ListKind listKind = kind == ImportKind::Books ? ListKind::Books : ListKind::Members;
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // Exports the list with the columns the shop has configured, as the list window would.
    const Result<qint64> exported = ListExport::Write(first.db(), ListStatements::ModeSource(listKind),
                                                      ListColumns::Read(first.db(), listKind), path, {});
    QVERIFY2(exported.ok(), Why(exported));

    const Result<SheetTable> table = ReadSheet(path);
    QVERIFY2(table.ok(), Why(table));
    const ImportMapping mapping = GuessMapping(kind, table.value());
    // Every field of the kind except Copies must be found as a column from the exported headers
    // alone.
    for (ImportField field : FieldsOf(kind)) {
        if (field != ImportField::Copies)
            QVERIFY2(mapping.source(field).kind == FieldSource::Column, qPrintable(FieldTitle(field)));
    }
    TestShop second(kToday);
    const Result<ImportPlan> plan = PlanImport(second.db(), table.value(), mapping, kToday);
    QVERIFY2(plan.ok(), Why(plan));
    // The second shop is empty, so new types are added, and with no stored numbers no row can be
    // refused as taken.
    const ImportChoices choices{TakenNumbers::Skip, true};
    for (const PlannedRow& row : plan->rows)
        QVERIFY2(OutcomeOf(row, choices) == RowOutcome::Import,
                 qPrintable(u"row %1: %2"_s.arg(row.row).arg(RefusalText(row, choices))));
    const Result<ImportSummary> written = WriteImport(second.db(), plan.value(), choices, kOperator, kNow);
    QVERIFY2(written.ok(), Why(written));
    // The import counts as many rows as the export wrote.
    QCOMPARE(written->imported, int(exported.value()));

    // Every number as it was, the demo shop's TS000001 (no copy number) too.
    const QString books = u"SELECT tsid, sm, smpy, lx, zz, dj, zj, rkrq, wz, bb, bz FROM tsk ORDER BY tsid"_s;
    const QString members =
        u"SELECT hyid, hyxm, hyxb, lxhm, yxzj, lxdz, hylx, zfje, djrq FROM hyk ORDER BY hyid"_s;
    const QString sql = kind == ImportKind::Books ? books : members;
    const QString before = Rows(first.db(), sql);
    // At least 301 rows, so an export that silently dropped the demo data cannot pass.
    QVERIFY(before.count(u'\n') >= 300);
    QCOMPARE(Rows(second.db(), sql), before);
    if (kind == ImportKind::Members) {
        // Each balance comes in as the member's opening amount.
        QCOMPARE(Rows(second.db(), u"SELECT hyid, je, ye FROM zhmx WHERE lb = '开户' ORDER BY hyid"_s),
                 Rows(first.db(), u"SELECT hyid, zfje, zfje FROM hyk ORDER BY hyid"_s));
    }
}

// A large shop's book list: every row planned and written, none lost or changed on the way.
void ImportTest::hundredThousandBooks() {
    constexpr int kRows = 100000;
    // CRLF line ends with eight columns, the last being 书架位置 (shelf place).
    QByteArray csv = "图书编号,书名,类型,作者,单价,租金,入库日期,书架位置\r\n";
    // Reserved up front so the 100000 appends do not keep reallocating the buffer.
    csv.reserve(kRows * 64);
    for (int i = 0; i < kRows; ++i) {
        // For i = 54321 the line is 054321-1, 第54321本书, 小说, 作者1, 31.50, 0.7, then month 10, day 2,
        // and 架1, matching the stored row checked below.
        csv += u"%1-1,第%2本书,小说,作者%3,%4.50,0.%5,2025-%6-%7,架%8\r\n"_s.arg(i, 6, 10, QLatin1Char('0'))
                   .arg(i)
                   .arg(i % 97)
                   .arg(10 + i % 50)
                   .arg(1 + i % 9)
                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(i % 40)
                   .toUtf8();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"十万本.csv"_s);
    QVERIFY(WriteFile(path, csv));

    TestShop shop(kToday);
    QVERIFY(shop.db().Execute(u"INSERT INTO tslx (bh, mc) VALUES ('1', '小说')"_s));
    const Result<SheetTable> table = ReadSheet(path);
    QVERIFY2(table.ok(), Why(table));
    // The row count includes the header row.
    QCOMPARE(table->rows.size(), kRows + 1);
    const Result<ImportPlan> plan =
        PlanImport(shop.db(), table.value(), GuessMapping(ImportKind::Books, table.value()), kToday);
    QVERIFY2(plan.ok(), Why(plan));
    // Every row is planned as new and none is refused, with one copy each.
    QCOMPARE(plan->preview({}), (ImportSummary{kRows, 0, 0, kRows}));
    int lastDone = -1;
    const Result<ImportSummary> written =
        WriteImport(shop.db(), plan.value(), {}, kOperator, kNow, [&](int done, int total) {
            lastDone = done;
            // The callback continues only while the total is kRows, so a wrong total would cancel
            // the write. lastDone keeps the final count reported.
            return total == kRows;
        });
    QVERIFY2(written.ok(), Why(written));
    QCOMPARE(written.value(), (ImportSummary{kRows, 0, 0, kRows}));
    QCOMPARE(lastDone, kRows);

    // As many distinct numbers as rows means no copy was written twice, and the loan counts sum to
    // 0.
    QCOMPARE(Rows(shop.db(), u"SELECT COUNT(*), COUNT(DISTINCT tsid), SUM(bjcs) FROM tsk"_s),
             u"100000|100000|0"_s);
    // The first, a middle and the last copy are checked field by field.
    const QString spots = Rows(shop.db(),
                               u"SELECT tsid, sm, lx, zz, dj, zj, rkrq, wz, cjh FROM tsk "
                               "WHERE tsid IN ('000000-1', '054321-1', '099999-1') ORDER BY tsid"_s);
    QCOMPARE(spots,
             u"000000-1|第0本书|小说|作者0|10.5|0.1|2025年1月1日|架0|在库\n"
             "054321-1|第54321本书|小说|作者1|31.5|0.7|2025年10月2日|架1|在库\n"
             "099999-1|第99999本书|小说|作者89|59.5|0.1|2025年4月12日|架39|在库"_s);
}

#include "tst_import.moc"
