/*
 * Tests the stock-taking functions against a small shop database. Each test builds a fresh
 * TestShop and fills it through FillShop. It then starts a stock-taking for a Scope through Start
 * and drives Scan, MissingCopies, CountStockTaking, MarkLost, PutBackInStock and
 * FinishStockTaking. Each test checks both the returned Result and the rows the functions leave in
 * the tables, read back with plain queries. Times come from the shop's clock, which the tests
 * advance between steps so that first-scan, marking and finishing times can be told apart.
 * Failures are forced by a statement gate, by StorageFaults, or by changes made between reading
 * and writing, and each failure case checks that nothing was written.
 */
#include <QtTest>

#include "catalogue/StockTaking.h"
#include "data/TableWriter.h"
#include "support/StorageFaults.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;
using namespace StockTaking;

// QTest::addColumn and QFETCH can carry only types known to the meta-type system, so every enum
// and struct used in a data-driven test is declared here.
Q_DECLARE_METATYPE(StockTaking::Scope)
Q_DECLARE_METATYPE(StockTaking::ScanResult)
Q_DECLARE_METATYPE(StockTaking::Outside)
Q_DECLARE_METATYPE(FailureKind)

namespace {

// A small shop with two shelves and two types:
//   0001-1, 0001-2 围城 小说 A-01 在库   0002-1 边城 小说 A-01 lent to M001 张三 since 2026-03-01
//   0003-1 红楼梦 古典 A-01 丢失        0004-1 呐喊 小说 B-02 在库
//   0005-1 家 古典 A-01 在库            0010-1 子夜 小说 A-01 在库      B0007-1 茶馆 小说 no shelf 在库
// with earlier rentals: 0001-2 last lent to M002 李四 on 2026-02-01 (settled, in the archive), before that
// to M001 on 2026-01-10; 0010-1 last lent to M001 on 2026-02-20 (returned, still owing), before that to
// M002 on 2025-12-01 (archived).
void FillShop(TestShop& shop) {
    // An empty shelf stands for a copy with no shelf at all.
    struct Book {
        QString number, title, type, shelf;
    };
    const Book books[] = {
        {u"0001-1"_s, u"围城"_s, u"小说"_s, u"A-01"_s}, {u"0001-2"_s, u"围城"_s, u"小说"_s, u"A-01"_s},
        {u"0002-1"_s, u"边城"_s, u"小说"_s, u"A-01"_s}, {u"0003-1"_s, u"红楼梦"_s, u"古典"_s, u"A-01"_s},
        {u"0004-1"_s, u"呐喊"_s, u"小说"_s, u"B-02"_s}, {u"0005-1"_s, u"家"_s, u"古典"_s, u"A-01"_s},
        {u"0010-1"_s, u"子夜"_s, u"小说"_s, u"A-01"_s}, {u"B0007-1"_s, u"茶馆"_s, u"小说"_s, QString()},
    };
    Database& db = shop.db();
    for (const Book& b : books) {
        // A failing QVERIFY returns from FillShop only, not from the calling test, but QtTest
        // still records the failure.
        QVERIFY(shop.addBook(b.number, b.title, 0.5, QDate(2025, 6, 1), b.type) > 0);
        // An empty shelf is written as a null QVariant, so wz is NULL rather than empty text; this
        // is the no-shelf case that B0007-1 exercises.
        QVERIFY(db.Execute(u"UPDATE tsk SET wz = ? WHERE tsid = ?"_s,
                           {b.shelf.isEmpty() ? QVariant() : QVariant(b.shelf), b.number}));
    }
    // The state is set directly, making 0003-1 the one lost copy that the tests later scan as
    // FoundLost.
    QVERIFY(db.Execute(u"UPDATE tsk SET cjh = '丢失' WHERE tsid = '0003-1'"_s));
    QVERIFY(shop.addMember(u"M001"_s, u"张三"_s) > 0);
    QVERIFY(shop.addMember(u"M002"_s, u"李四"_s) > 0);
    // This is the only open rental, so 0002-1 reads back as 出借 and scans as ShouldBeOut.
    QVERIFY(shop.addRental(u"M001"_s, u"0002-1"_s, QDate(2026, 3, 1)) > 0);
    // Each copy's rentals in the order the counter wrote them; the archive keeps a rental's id.
    QVERIFY(
        db.Execute(u"INSERT INTO zjk (id, hyid, tsid, jsrq, hsrq, hf, qf) VALUES "
                   "(2, 'M001', '0001-2', '2026-01-10', '2026-01-12', '已还', '已清'), "
                   "(6, 'M001', '0010-1', '2026-02-20', '2026-02-25', '已还', '未清')"_s));
    // This settlement row is written before the archive rows, which refer to it with qsid 1.
    QVERIFY(
        db.Execute(u"INSERT INTO zbqs (sj, czy, je, bs) VALUES ('2026-02-28 18:00:00', '书店老板', 3, 2)"_s));
    QVERIFY(
        db.Execute(u"INSERT INTO zjkls (id, hyid, tsid, jsrq, hsrq, hf, qf, qsid) VALUES "
                   "(5, 'M002', '0001-2', '2026-02-01', '2026-02-03', '已还', '已清', 1), "
                   "(3, 'M002', '0010-1', '2025-12-01', '2025-12-02', '已还', '已清', 1)"_s));
}

// Returns -1 when the start fails, so each caller's QVERIFY(id > 0) stops the test. The operator
// name is fixed here and compared later by OpenStockTakings.
qint64 Start(TestShop& shop, const Scope& scope) {
    const Result<qint64> started = StartStockTaking(shop.db(), scope, u"书店员工"_s, shop.clock().now());
    return started.ok() ? started.value() : -1;
}

// The order of MissingCopies is kept, so comparing against a QStringList checks the order as well
// as the members.
QStringList Numbers(const QVector<MissingCopy>& copies) {
    QStringList numbers;
    for (const MissingCopy& c : copies) numbers << c.number;
    return numbers;
}

// FieldText counts fields from 1, as every query in these tests does.
QString State(Database& db, const QString& number) {
    return db.Query(u"SELECT cjh FROM tsk WHERE tsid = ?"_s, {number}).FieldText(1);
}

// Number() yields a double, so callers compare against double literals such as 0.0.
double Count(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.Query(sql, values).Number();
}

// Scope's fields are type, shelf, first number and last number, in that order, as the data rows
// below fill them.
Scope ShelfA() {
    return Scope{QString(), u"A-01"_s, QString(), QString()};
}

}  // namespace

// Each slot builds its own TestShop, so no state carries from one test to the next.
class TestStockTaking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scriptedScanOfAShelf();
    // QtTest runs the matching slot once for every row that a _data slot adds, fetching each
    // column with QFETCH.
    void scopeDecidesWhatIsMisplaced_data();
    void scopeDecidesWhatIsMisplaced();
    void missingListIsTheUnscannedCopiesInStock_data();
    void missingListIsTheUnscannedCopiesInStock();
    void missingCopyShowsItsLastRental();
    void secondConnectionSeesEveryScanAndContinues();
    void markLostIsOneTransaction_data();
    void markLostIsOneTransaction();
    void putBackInStockOnlyWhileLost();
    void finishedStockTakingKeepsItsCountsAndLists();
    void refusalsAndFailuresWriteNothing();
};

// One copy of each kind scanned on shelf A-01, the answers as the window shows them, each scan written at
// once and no copy changed.
void TestStockTaking::scriptedScanOfAShelf() {
    TestShop shop;
    FillShop(shop);
    Database& db = shop.db();
    const qint64 id = Start(shop, ShelfA());
    QVERIFY(id > 0);

    // typed is what the operator enters; number is the normalised form the answer reports.
    struct Step {
        QString typed;
        ScanResult result;
        QString number;  // as the answer gives it
        Outside outside;
    };
    const Step steps[] = {
        {u" 0001-1 "_s, ScanResult::OnShelf, u"0001-1"_s, Outside::None},
        {u"0002-1"_s, ScanResult::ShouldBeOut, u"0002-1"_s, Outside::None},
        {u"0003-1"_s, ScanResult::FoundLost, u"0003-1"_s, Outside::None},
        {u"0004-1"_s, ScanResult::Misplaced, u"0004-1"_s, Outside::Shelf},
        {u"0001 -\u30001"_s, ScanResult::Repeated, u"0001-1"_s,
         Outside::None},                                                      // blanks inside, full-width too
        {u"b0007-1"_s, ScanResult::Misplaced, u"B0007-1"_s, Outside::Shelf},  // no shelf; as stored
        {u"9999 -9"_s, ScanResult::Unknown, u"9999-9"_s, Outside::None},
    };
    // Each step advances the clock by 7 s after its scan, so the second step, 0002-1, was scanned
    // at firstScan + 7 s. The repeat answers below must report exactly that time.
    const QDateTime firstScan = shop.clock().now();
    for (const Step& step : steps) {
        const Result<ScanAnswer> answer = Scan(db, id, step.typed, shop.clock().now());
        QVERIFY2(answer.ok(), qPrintable(step.typed));
        QCOMPARE(answer->result, step.result);
        QCOMPARE(answer->word, ResultWord(step.result));
        QCOMPARE(answer->number, step.number);
        QCOMPARE(answer->outside, step.outside);
        // The clock has not moved since the scan, so the answer's time equals now.
        QCOMPARE(answer->scanned, shop.clock().now());
        shop.clock().advanceSeconds(7);
    }

    // What the answers carry besides the word.
    const ScanAnswer lent = Scan(db, id, u"0002-1"_s, shop.clock().now()).value();
    QCOMPARE(lent.result, ScanResult::Repeated);
    QCOMPARE(lent.firstWord, u"应在外"_s);
    QCOMPARE(lent.firstScan, firstScan.addSecs(7));
    const ScanAnswer again = Scan(db, id, u"0001-1"_s, shop.clock().now()).value();
    QCOMPARE(again.firstScan, firstScan);
    QCOMPARE(again.firstWord, u"在架"_s);
    QCOMPARE(again.title, u"围城"_s);
    QCOMPARE(again.shelf, u"A-01"_s);

    // The lent copy's rental, from a fresh stock-taking of the whole shop.
    const qint64 whole = Start(shop, Scope{});
    const ScanAnswer out = Scan(db, whole, u"0002-1"_s, shop.clock().now()).value();
    QCOMPARE(out.result, ScanResult::ShouldBeOut);
    QCOMPARE(out.memberNumber, u"M001"_s);
    QCOMPARE(out.memberName, u"张三"_s);
    QCOMPARE(out.lentOn, QDate(2026, 3, 1));
    QCOMPARE(out.state, u"出借"_s);

    // Every scan is a row of its stock-taking; the copies are as they were.
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM pdjl WHERE pdid = ?"_s, {id}), double(std::size(steps) + 2));
    // Ordered newest first, OFFSET 2 skips the two repeats and lands on the last step. This shows
    // that an unknown number is stored too, in its normalised form.
    QCOMPARE(db.Query(u"SELECT tsid, jg FROM pdjl WHERE pdid = ? ORDER BY id DESC LIMIT 1 OFFSET 2"_s, {id})
                 .FieldText(1),
             u"9999-9"_s);
    // No scan changes a copy's state, whatever the answer was.
    QCOMPARE(State(db, u"0003-1"_s), u"丢失"_s);
    QCOMPARE(State(db, u"0002-1"_s), u"出借"_s);
}

void TestStockTaking::scopeDecidesWhatIsMisplaced_data() {
    QTest::addColumn<Scope>("scope");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ScanResult>("result");
    QTest::addColumn<Outside>("outside");

    // Only the first field, the type, is set; oneToFive sets only the number range.
    const Scope fiction{u"小说"_s, QString(), QString(), QString()};
    const Scope oneToFive{QString(), QString(), u"0001"_s, u"0005"_s};
    QTest::newRow("全部图书") << Scope{} << u"0004-1"_s << ScanResult::OnShelf << Outside::None;
    QTest::newRow("别的书架") << ShelfA() << u"0004-1"_s << ScanResult::Misplaced << Outside::Shelf;
    // Shelves are matched without regard to case or surrounding blanks, so " a-01 " covers 0005-1
    // on A-01.
    QTest::newRow("书架不分大小写") << Scope{QString(), u" a-01 "_s, QString(), QString()} << u"0005-1"_s
                                    << ScanResult::OnShelf << Outside::None;
    // A copy with no shelf is outside any shelf scope.
    QTest::newRow("没有书架") << ShelfA() << u"B0007-1"_s << ScanResult::Misplaced << Outside::Shelf;
    QTest::newRow("别的类型") << fiction << u"0005-1"_s << ScanResult::Misplaced << Outside::Type;
    QTest::newRow("本类型") << fiction << u"0010-1"_s << ScanResult::OnShelf << Outside::None;
    // The number part 0010 lies after the range's end 0005.
    QTest::newRow("编号在后") << oneToFive << u"0010-1"_s << ScanResult::Misplaced << Outside::Range;
    QTest::newRow("编号在前") << Scope{QString(), QString(), u"0002"_s, QString()} << u"0001-2"_s
                              << ScanResult::Misplaced << Outside::Range;
    // A range whose start and end are the same number covers every copy of that book, here 0001-2.
    QTest::newRow("末本的各册") << Scope{QString(), QString(), u"0001"_s, u"0001"_s} << u"0001-2"_s
                                << ScanResult::OnShelf << Outside::None;
    // 0004-1 is 小说 on B-02, so it is outside both the type and the shelf of the scope. The answer
    // names the shelf.
    QTest::newRow("书架先于类型") << Scope{u"古典"_s, u"A-01"_s, QString(), QString()} << u"0004-1"_s
                                  << ScanResult::Misplaced << Outside::Shelf;
    // A copy's record comes first: lent or lost wherever it stands, and the answer still says where.
    QTest::newRow("借出且在别的书架") << Scope{QString(), u"B-02"_s, QString(), QString()} << u"0002-1"_s
                                      << ScanResult::ShouldBeOut << Outside::Shelf;
    QTest::newRow("丢失且编号在外") << Scope{QString(), QString(), u"0004"_s, QString()} << u"0003-1"_s
                                    << ScanResult::FoundLost << Outside::Range;
}

// Each row runs in a fresh shop, so its one scan is the only row under the new stock-taking.
void TestStockTaking::scopeDecidesWhatIsMisplaced() {
    QFETCH(Scope, scope);
    QFETCH(QString, typed);
    QFETCH(ScanResult, result);
    QFETCH(Outside, outside);
    TestShop shop;
    FillShop(shop);
    const qint64 id = Start(shop, scope);
    const Result<ScanAnswer> answer = Scan(shop.db(), id, typed, shop.clock().now());
    QVERIFY(answer.ok());
    QCOMPARE(answer->result, result);
    QCOMPARE(answer->outside, outside);
    // The row of the scan says which part it is outside, for the print.
    const QString detail = shop.db().Query(u"SELECT bz FROM pdjl WHERE pdid = ?"_s, {id}).FieldText(1);
    QCOMPARE(detail.contains(OutsideText(outside)), true);
    // A copy inside the scope must carry no text containing 不 in its detail.
    if (outside == Outside::None) QVERIFY(!detail.contains(u"不"_s));
}

void TestStockTaking::missingListIsTheUnscannedCopiesInStock_data() {
    QTest::addColumn<Scope>("scope");
    QTest::addColumn<QStringList>("missing");

    // 0001-1 and 0004-1 are scanned in each; 0002-1 (lent) and 0003-1 (lost) are never missing.
    QTest::newRow("全部图书") << Scope{} << QStringList{u"0001-2"_s, u"0005-1"_s, u"0010-1"_s, u"B0007-1"_s};
    // On A-01, 0004-1 is not missing because it was scanned, even though it lives on another
    // shelf.
    QTest::newRow("书架") << ShelfA() << QStringList{u"0001-2"_s, u"0005-1"_s, u"0010-1"_s};
    QTest::newRow("类型") << Scope{u"小说"_s, QString(), QString(), QString()}
                          << QStringList{u"0001-2"_s, u"0010-1"_s, u"B0007-1"_s};
    QTest::newRow("编号范围") << Scope{QString(), QString(), u"0001"_s, u"0005"_s}
                              << QStringList{u"0001-2"_s, u"0005-1"_s};
    QTest::newRow("一本书的各册") << Scope{QString(), QString(), u"0001"_s, u"0001"_s}
                                  << QStringList{u"0001-2"_s};
    // With no end to the range, B0007-1 counts as lying after 0005.
    QTest::newRow("从某号起") << Scope{QString(), QString(), u"0005"_s, QString()}
                              << QStringList{u"0005-1"_s, u"0010-1"_s, u"B0007-1"_s};
    QTest::newRow("书架和类型") << Scope{u"古典"_s, u"A-01"_s, QString(), QString()}
                                << QStringList{u"0005-1"_s};
    // A scope that matches no copy still starts; its missing list is just empty.
    QTest::newRow("没有这样的书架") << Scope{QString(), u"Z-99"_s, QString(), QString()} << QStringList{};
}

void TestStockTaking::missingListIsTheUnscannedCopiesInStock() {
    QFETCH(Scope, scope);
    QFETCH(QStringList, missing);
    TestShop shop;
    FillShop(shop);
    Database& db = shop.db();
    const qint64 id = Start(shop, scope);
    // The repeat of 0001-1 and the scans of lent and lost copies must leave the missing list
    // unchanged.
    for (const QString& number : {u"0001-1"_s, u"0004-1"_s, u"0001-1"_s, u"0002-1"_s, u"0003-1"_s})
        QVERIFY(Scan(db, id, number, shop.clock().now()).ok());
    // A scan in another stock-taking does not count in this one.
    QVERIFY(Scan(db, Start(shop, Scope{}), u"0005-1"_s, shop.clock().now()).ok());

    // MissingCopies and CountStockTaking must agree, so the count is compared against the size of
    // the list.
    const Result<QVector<MissingCopy>> copies = MissingCopies(db, id);
    QVERIFY(copies.ok());
    QCOMPARE(Numbers(copies.value()), missing);
    const Result<Counts> counts = CountStockTaking(db, id);
    QVERIFY(counts.ok());
    QCOMPARE(counts->missing, qint64(missing.size()));
}

void TestStockTaking::missingCopyShowsItsLastRental() {
    TestShop shop;
    FillShop(shop);
    // With no scans at all, every A-01 copy in stock is missing: 4 copies, since 0002-1 is lent
    // and 0003-1 is lost.
    const qint64 id = Start(shop, ShelfA());
    const QVector<MissingCopy> copies = MissingCopies(shop.db(), id).value();
    QCOMPARE(Numbers(copies), (QStringList{u"0001-1"_s, u"0001-2"_s, u"0005-1"_s, u"0010-1"_s}));
    struct Last {
        QDate lent;
        QString member, name;
    };
    // The archive's rental is the later one of 0001-2, the rental table's of 0010-1; 0001-1 was never lent.
    const Last expected[] = {{QDate(), QString(), QString()},
                             {QDate(2026, 2, 1), u"M002"_s, u"李四"_s},
                             {QDate(), QString(), QString()},
                             {QDate(2026, 2, 20), u"M001"_s, u"张三"_s}};
    // expected is indexed in the same order as copies, so the list order checked above matters
    // here.
    for (int i = 0; i < copies.size(); ++i) {
        QCOMPARE(copies[i].lastLent, expected[i].lent);
        QCOMPARE(copies[i].lastMemberNumber, expected[i].member);
        QCOMPARE(copies[i].lastMemberName, expected[i].name);
    }
    QCOMPARE(copies[1].title, u"围城"_s);
    QCOMPARE(copies[1].type, u"小说"_s);
    QCOMPARE(copies[1].shelf, u"A-01"_s);

    // Each row of the table holds the number, title, type, shelf, last lending date, member number
    // and member name, and the header has as many entries as a row.
    const Table table = MissingTable(shop.db(), id).value();
    QCOMPARE(table.header.size(), table.rows.value(0).size());
    QCOMPARE(table.rows.size(), 4);
    QCOMPARE(table.rows[1], (QVariantList{u"0001-2"_s, u"围城"_s, u"小说"_s, u"A-01"_s, QDate(2026, 2, 1),
                                          u"M002"_s, u"李四"_s}));
}

// A crash or a closed window loses nothing: another connection on the file sees every scan, and the
// stock-taking goes on from there, its repeats recognised across connections.
void TestStockTaking::secondConnectionSeesEveryScanAndContinues() {
    TestShop shop;
    FillShop(shop);
    const qint64 id = Start(shop, ShelfA());
    for (const QString& number : {u"0001-1"_s, u"0002-1"_s, u"0004-1"_s})
        QVERIFY(Scan(shop.db(), id, number, shop.clock().now()).ok());

    // A second Database is opened on the same file with the same key. It sees only what the first
    // connection has already committed.
    Database later;
    QVERIFY(later.OpenDatabase(shop.context().databasePath(), u"7351"_s));
    const Result<QVector<Record>> open = OpenStockTakings(later);
    QVERIFY(open.ok());
    QCOMPARE(open->size(), 1);
    QCOMPARE(open->first().id, id);
    QCOMPARE(open->first().scope, ShelfA());
    QCOMPARE(open->first().operatorName, u"书店员工"_s);
    // The clock has not moved since Start, so the start time equals now.
    QCOMPARE(open->first().started, shop.clock().now());
    QVERIFY(!open->first().isFinished());
    QCOMPARE(ScanTable(later, id)->rows.size(), 3);

    // The clock moves a day on, so the later scans carry a different date.
    shop.clock().advanceDays(1);
    QCOMPARE(Scan(later, id, u"0001-1"_s, shop.clock().now())->result, ScanResult::Repeated);
    QCOMPARE(Scan(later, id, u"0005-1"_s, shop.clock().now())->result, ScanResult::OnShelf);
    // 0005-1 was first scanned through later, so the same scan through shop.db() is a repeat.
    QCOMPARE(Scan(shop.db(), id, u"0005-1"_s, shop.clock().now())->result, ScanResult::Repeated);

    // 4 distinct copies are scanned: 0001-1, 0002-1, 0004-1 and 0005-1. Of these, 0001-1 and
    // 0005-1 are on the shelf, 0002-1 is lent and 0004-1 is misplaced. The 2 repeats are 0001-1
    // and 0005-1. 0003-1 is lost and so is never counted as missing.
    Counts expected;
    expected.scanned = 4;
    expected.onShelf = 2;
    expected.lent = 1;
    expected.misplaced = 1;
    expected.repeated = 2;
    expected.missing = 2;  // 0001-2, 0010-1
    QCOMPARE(CountStockTaking(shop.db(), id).value(), expected);
    QCOMPARE(CountStockTaking(later, id).value(), expected);
}

namespace {

// What happens between reading the missing list and marking its copies lost.
enum class Meanwhile { Nothing, SecondRowFails, CopyLent, CopyScanned, Finished };

}  // namespace

// Declared so the enum can be a test-data column.
Q_DECLARE_METATYPE(Meanwhile)

void TestStockTaking::markLostIsOneTransaction_data() {
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<FailureKind>("kind");  // of the failure; unused for Nothing
    QTest::addColumn<int>("failedCase");
    // failedCase is 0 here and is never read, because this row returns before the failure checks.
    QTest::newRow("标记成功") << Meanwhile::Nothing << FailureKind::Database << 0;
    QTest::newRow("第二本写不进") << Meanwhile::SecondRowFails << FailureKind::DiskFull
                                  << int(StockTakingCase::Statement);
    QTest::newRow("第二本已借出") << Meanwhile::CopyLent << FailureKind::Stale
                                  << int(StockTakingCase::NotInStock);
    QTest::newRow("第二本已扫到") << Meanwhile::CopyScanned << FailureKind::Stale
                                  << int(StockTakingCase::NotInStock);
    QTest::newRow("盘点已结束") << Meanwhile::Finished << FailureKind::Stale
                                << int(StockTakingCase::Finished);
}

void TestStockTaking::markLostIsOneTransaction() {
    QFETCH(Meanwhile, meanwhile);
    QFETCH(FailureKind, kind);
    QFETCH(int, failedCase);
    TestShop shop;
    FillShop(shop);
    Database& db = shop.db();
    const qint64 id = Start(shop, ShelfA());
    const QStringList chosen{u"0001-2"_s, u"0010-1"_s, u"0005-1"_s};
    // Taken before marking, to show later that marking a copy lost deletes none of its rentals.
    const double rentalsBefore = Count(db, u"SELECT COUNT(*) FROM zjk WHERE tsid IN ('0001-2', '0010-1')"_s);

    int updates = 0;
    switch (meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::SecondRowFails:
            // updates is captured by reference and lives until the gate is cleared after MarkLost.
            // The first UPDATE tsk, for 0001-2, passes and the second, for 0010-1, fails. The
            // failure therefore comes after one copy has already been changed, which tests the
            // rollback.
            db.setStatementGate([&updates](const QString& sql) {
                return sql.startsWith(u"UPDATE tsk"_s) && ++updates == 2 ? 13 : 0;  // SQLITE_FULL
            });
            break;
        case Meanwhile::CopyLent:
            // Lending 0010-1 after the list was read takes it out of stock, so marking it is
            // refused as NotInStock.
            QVERIFY(shop.addRental(u"M002"_s, u"0010-1"_s, shop.clock().today()) > 0);
            break;
        case Meanwhile::CopyScanned:
            // Scanning 0010-1 makes it no longer missing, which is refused the same way as a loan.
            QVERIFY(Scan(db, id, u"0010-1"_s, shop.clock().now()).ok());
            break;
        case Meanwhile::Finished:
            QVERIFY(FinishStockTaking(db, id, shop.clock().now()).ok());
            break;
    }
    // The clock moves 60 s on, so the time written for the marking differs from the start time.
    shop.clock().advanceSeconds(60);
    const Result<int> marked = MarkLost(db, id, chosen, u"书店老板"_s, shop.clock().now());
    // The gate is cleared at once so the checking queries below run unhindered.
    db.setStatementGate({});

    if (meanwhile == Meanwhile::Nothing) {
        QVERIFY(marked.ok());
        QCOMPARE(marked.value(), 3);
        for (const QString& number : chosen) QCOMPARE(State(db, number), u"丢失"_s);
        // Ordered by id, the three marking rows appear in the order chosen was given. The first
        // one is checked field by field.
        ResultSet rows =
            db.Query(u"SELECT tsid, sj, czy FROM pdjl WHERE pdid = ? AND jg = '记丢失' ORDER BY id"_s, {id});
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.FieldText(1), u"0001-2"_s);
        QCOMPARE(rows.FieldText(2), shop.clock().now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        QCOMPARE(rows.FieldText(3), u"书店老板"_s);
        // Out of the missing list, counted, their rentals kept.
        QCOMPARE(Numbers(MissingCopies(db, id).value()), QStringList{u"0001-1"_s});
        QCOMPARE(CountStockTaking(db, id)->markedLost, qint64(3));
        QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk WHERE tsid IN ('0001-2', '0010-1')"_s), rentalsBefore);
        // The two archived rentals of these copies are still there after the marking.
        QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjkls WHERE tsid IN ('0001-2', '0010-1')"_s), 2.0);
        return;
    }
    QVERIFY(!marked.ok());
    QCOMPARE(marked.kind(), kind);
    QCOMPARE(marked.failure().code, failedCase);
    // The failure names the copy that made it fail, 0010-1 in both the lent and the scanned rows.
    if (failedCase == int(StockTakingCase::NotInStock))
        QCOMPARE(marked.failure().values, QVariantList{u"0010-1"_s});
    // None marked: the first copy is in stock again, no loss recorded.
    QCOMPARE(State(db, u"0001-2"_s), u"在库"_s);
    QCOMPARE(State(db, u"0005-1"_s), u"在库"_s);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM pdjl WHERE jg = '记丢失'"_s), 0.0);
}

void TestStockTaking::putBackInStockOnlyWhileLost() {
    TestShop shop;
    FillShop(shop);
    Database& db = shop.db();
    const qint64 id = Start(shop, ShelfA());
    // FoundLost only reports the copy; PutBackInStock is the step that changes its state.
    const ScanAnswer found = Scan(db, id, u"0003-1"_s, shop.clock().now()).value();
    QCOMPARE(found.result, ScanResult::FoundLost);
    QVERIFY(PutBackInStock(db, found.number).ok());
    QCOMPARE(State(db, u"0003-1"_s), u"在库"_s);
    // Scanned already, so not missing now that it is in stock.
    QVERIFY(!Numbers(MissingCopies(db, id).value()).contains(u"0003-1"_s));

    // Putting a copy back works only from the lost state. A second attempt, a lent copy and an
    // unknown number are all refused, and the lent copy keeps its state.
    const Result<> twice = PutBackInStock(db, u"0003-1"_s);
    QCOMPARE(twice.kind(), FailureKind::Stale);
    QVERIFY(twice.failedWith(StockTakingCase::NotLost));
    const Result<> lent = PutBackInStock(db, u"0002-1"_s);
    QVERIFY(lent.failedWith(StockTakingCase::NotLost));
    QCOMPARE(State(db, u"0002-1"_s), u"出借"_s);
    const Result<> unknown = PutBackInStock(db, u"9999-9"_s);
    QCOMPARE(unknown.kind(), FailureKind::NotFound);
    QVERIFY(unknown.failedWith(StockTakingCase::NoSuchCopy));
}

// A whole stock-taking: scans of every kind, a copy marked lost, finished; afterwards its counts, its missing
// list as it was at the end and its rows stay, and nothing more can be scanned into it.
void TestStockTaking::finishedStockTakingKeepsItsCountsAndLists() {
    TestShop shop;
    FillShop(shop);
    Database& db = shop.db();
    // Finished at once with no scans, this stock-taking counts as missing every copy that was in
    // stock then: 8 minus the lent and the lost copy, giving the 6 checked below.
    const qint64 earlier = Start(shop, Scope{});
    QVERIFY(FinishStockTaking(db, earlier, shop.clock().now()).ok());
    shop.clock().advanceDays(1);
    const qint64 id = Start(shop, ShelfA());
    // In order these give: on shelf, lent, found, misplaced, a repeat, unknown and on shelf. The
    // scanned count of 5 covers the distinct known copies and leaves out X-1.
    for (const QString& number :
         {u"0001-1"_s, u"0002-1"_s, u"0003-1"_s, u"0004-1"_s, u"0001-1"_s, u"X-1"_s, u"0005-1"_s})
        QVERIFY(Scan(db, id, number, shop.clock().now()).ok());
    QCOMPARE(MarkLost(db, id, {u"0010-1"_s}, u"书店老板"_s, shop.clock().now()).value(), 1);
    // The marking happened an hour before end, which is the time row 7 shows.
    shop.clock().advanceSeconds(3600);
    const QDateTime end = shop.clock().now();
    QVERIFY(FinishStockTaking(db, id, end).ok());

    Counts expected;
    expected.scanned = 5;
    expected.onShelf = 2;
    expected.lent = 1;
    expected.found = 1;
    expected.misplaced = 1;
    expected.repeated = 1;
    expected.unknown = 1;
    expected.missing = 1;  // 0001-2
    expected.markedLost = 1;
    QCOMPARE(CountStockTaking(db, id).value(), expected);

    // What happens to the copies later changes nothing of it: 0001-2 lent the next day stays missing, with
    // the last rental before the end.
    shop.clock().advanceDays(1);
    // The loan falls after the finish, so 0001-2 stays missing, and its last rental remains the
    // archived one from 2026-02-01.
    QVERIFY(shop.addRental(u"M001"_s, u"0001-2"_s, shop.clock().today()) > 0);
    const QVector<MissingCopy> missing = MissingCopies(db, id).value();
    QCOMPARE(Numbers(missing), QStringList{u"0001-2"_s});
    QCOMPARE(missing[0].lastLent, QDate(2026, 2, 1));
    QCOMPARE(CountStockTaking(db, id).value(), expected);

    const Result<QVector<Summary>> past = PastStockTakings(db);
    QVERIFY(past.ok());
    QCOMPARE(past->size(), 2);
    QCOMPARE(past->at(0).record.id, id);  // the latest first
    QCOMPARE(past->at(0).record.finished, end);
    QCOMPARE(past->at(0).counts, expected);
    QCOMPARE(past->at(1).record.id, earlier);
    QCOMPARE(past->at(1).counts.missing, qint64(6));  // every copy in stock then
    QVERIFY(OpenStockTakings(db)->isEmpty());

    const Table scans = ScanTable(db, id).value();
    // The 8 rows are the seven scans and the marking row. Row 1 is the lent copy with its rental
    // spelled out.
    QCOMPARE(scans.rows.size(), 8);  // seven scans, one marked lost
    QCOMPARE(scans.rows[1].mid(0, 6), (QVariantList{u"0002-1"_s, u"边城"_s, u"小说"_s, u"A-01"_s, u"应在外"_s,
                                                    u"M001 张三 2026-03-01借出"_s}));
    QCOMPARE(scans.rows[7].mid(4), (QVariantList{u"记丢失"_s, QString(), end.addSecs(-3600), u"书店老板"_s}));
    // Written out through TableWriter, every row.
    QTemporaryDir dir;
    // TableWriter returns the number of rows written, which must be every row of the table.
    const Result<qint64> written =
        TableWriter::Write(dir.filePath(u"盘点.csv"_s), scans.header, Rows(scans), scans.rows.size(), {});
    QVERIFY(written.ok());
    QCOMPARE(written.value(), qint64(8));

    // A finished stock-taking refuses both new scans and a second finish as Stale Finished.
    const Result<ScanAnswer> late = Scan(db, id, u"0001-2"_s, shop.clock().now());
    QCOMPARE(late.kind(), FailureKind::Stale);
    QVERIFY(late.failedWith(StockTakingCase::Finished));
    QVERIFY(FinishStockTaking(db, id, shop.clock().now()).failedWith(StockTakingCase::Finished));
    // pdjl holds 9 rows for this stock-taking, one more than the 8 that ScanTable shows.
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM pdjl WHERE pdid = ?"_s, {id}), 9.0);
}

void TestStockTaking::refusalsAndFailuresWriteNothing() {
    TestShop shop;
    FillShop(shop);
    Database& db = shop.db();
    // A range whose start lies after its end is refused before anything is written, which is why
    // pd is still empty.
    const Result<qint64> backwards = StartStockTaking(db, Scope{QString(), QString(), u"0010"_s, u"0002"_s},
                                                      u"书店员工"_s, shop.clock().now());
    QCOMPARE(backwards.kind(), FailureKind::Refused);
    QVERIFY(backwards.failedWith(StockTakingCase::RangeInverted));
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM pd"_s), 0.0);

    const qint64 id = Start(shop, Scope{});
    // Input of blanks only, full-width ones included, normalises to no number and is refused as
    // NoNumber.
    QVERIFY(Scan(db, id, u" \u3000 "_s, shop.clock().now()).failedWith(StockTakingCase::NoNumber));
    // id is the only stock-taking in this shop, so id + 1 names none.
    const Result<ScanAnswer> nowhere = Scan(db, id + 1, u"0001-1"_s, shop.clock().now());
    QCOMPARE(nowhere.kind(), FailureKind::NotFound);
    QVERIFY(nowhere.failedWith(StockTakingCase::NoSuchStockTaking));
    QVERIFY(MissingCopies(db, id + 1).failedWith(StockTakingCase::NoSuchStockTaking));

    // A full disk at the scan's row: the scan fails as such, and nothing of it stays.
    StorageFaults::Inject(db, StorageFaults::Fault::DiskFull);
    const Result<ScanAnswer> full = Scan(db, id, u"0001-1"_s, shop.clock().now());
    StorageFaults::Inject(db, StorageFaults::Fault::None);
    QCOMPARE(full.kind(), FailureKind::DiskFull);
    QVERIFY(full.failedWith(StockTakingCase::Statement));
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM pdjl"_s), 0.0);
    // The same scan now answers OnShelf, not Repeated, which shows that the failed scan left no
    // row behind.
    QCOMPARE(Scan(db, id, u"0001-1"_s, shop.clock().now())->result, ScanResult::OnShelf);
}

// These tests need no widgets, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestStockTaking)
#include "tst_stocktaking.moc"
