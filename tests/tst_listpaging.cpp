/*
 * Tests the main list's paging against a shop database filled per test. It checks how many rows
 * fit a list height, when the page scroll bar shows and what range it takes, and which rows each
 * scroll position reads, also after a resize or after rows change underneath. It checks that pages
 * read with or without a known total agree, that the rental counts follow the join, the row icons,
 * and how edited or missing column layouts show. GUI tests follow one order: fill a TestShop,
 * build a MainWindow on its context, size it with SizeList, show a list through lists(), then read
 * the scroll bar and rows.
 */
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <numeric>

#include "app/gui/MainWindow.h"
#include "lists/ListColumns.h"
#include "lists/ListPageReader.h"
#include "lists/ListPaging.h"
#include "lists/ListStatements.h"
#include "lists/gui/ListModes.h"
#include "lists/gui/MainList.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

// The main window, shown, with its main list `listHeight` pixels high.
void SizeList(MainWindow& window, int listHeight) {
    window.show();
    // The 12 + 57 pixels and the menu bar's height are what the window adds around the list, so
    // the list itself comes out `listHeight` high; scrollBarAtTheBoundary checks this at 380.
    window.resize(1000, listHeight + 12 + 57 + window.menuBar()->sizeHint().height());
}

// The record numbers of the rows the list shows, in order.
QStringList Keys(QTreeWidget* list) {
    QStringList keys;
    // The key comes from each row's item, not its caption, so an empty list gives an empty list of
    // keys.
    for (int i = 0; i < list->topLevelItemCount(); ++i) keys << MainList::rowKey(list->topLevelItem(i));
    return keys;
}

QStringList HeaderTitles(QTreeWidget* list) {
    QStringList titles;
    for (int c = 0; c < list->columnCount(); ++c) titles << list->headerItem()->text(c);
    return titles;
}

// The cell of the first row under the column with this title.
QString CellUnder(QTreeWidget* list, const QString& title) {
    const int column = int(HeaderTitles(list).indexOf(title));
    return column >= 0 && list->topLevelItemCount() > 0 ? list->topLevelItem(0)->text(column) : u"<none>"_s;
}

QString BookNumber(int n) {
    // Padded to three digits, so 7 gives "B007" and 50 gives "B050", and the text order of numbers
    // up to 999 is their numeric order.
    return u"B%1"_s.arg(n, 3, 10, QLatin1Char('0'));
}

// Books B001..Bn, stocked in an order that is not their numbers' order.
void AddBooks(TestShop& shop, int count) {
    QVector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 1);
    std::reverse(numbers.begin(), numbers.end());
    // With a count of 6, iota gives 1..6, reverse gives 6,5,4,3,2,1, and rotating by 6 / 3 = 2
    // gives 4,3,2,1,6,5. A list sorted by number therefore differs from the stocking order. A
    // count of 0 rotates nothing.
    std::rotate(numbers.begin(), numbers.begin() + count / 3, numbers.end());
    // A failing QVERIFY here returns from AddBooks only; the failure is still recorded, but the
    // calling test goes on.
    for (int n : numbers) QVERIFY(shop.addBook(BookNumber(n), u"书%1"_s.arg(n)) > 0);
}

}  // namespace

// Each slot with a `_data` partner runs once per row added there, and reads that row's columns by
// name with QFETCH.
class TestListPaging : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsPerPage_data();
    void rowsPerPage();
    void scrollBarAtTheBoundary_data();
    void scrollBarAtTheBoundary();
    void pageAtEachPosition_data();
    void pageAtEachPosition();
    void pagesReadFromEitherEndAgree();
    void pageAfterTheRowsChanged_data();
    void pageAfterTheRowsChanged();
    void rentalCountMatchesTheJoin();
    void rowIcons_data();
    void rowIcons();
    void handEditedColumns();
    void emptyLayoutStillShowsRows();
    void everyColumnZeroWide();
};

void TestListPaging::rowsPerPage_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    // Rows are the height divided by 18, rounded down: 378 gives 21 exactly, 380 leaves 2 pixels
    // over, 377 gives 20, and 17 or 0 give none.
    QTest::newRow("380 像素") << 380 << 21;
    QTest::newRow("恰好 18 的倍数") << 378 << 21;
    QTest::newRow("差一像素") << 377 << 20;
    QTest::newRow("不到一行") << 17 << 0;
    QTest::newRow("零") << 0 << 0;
}

void TestListPaging::rowsPerPage() {
    QFETCH(int, height);
    QFETCH(int, rows);
    QCOMPARE(ListPaging::RowsPerPage(height), rows);
}

void TestListPaging::scrollBarAtTheBoundary_data() {
    QTest::addColumn<int>("books");
    QTest::addColumn<bool>("shown");
    // A 380-pixel list holds 21 rows, so the bar shows only from 22 books on.
    QTest::newRow("没有图书") << 0 << false;
    QTest::newRow("21 本正好一页") << 21 << false;
    QTest::newRow("22 本多一行") << 22 << true;
    QTest::newRow("60 本") << 60 << true;
}

void TestListPaging::scrollBarAtTheBoundary() {
    QFETCH(int, books);
    QFETCH(bool, shown);
    TestShop shop;
    AddBooks(shop, books);
    MainWindow window(shop.context());
    SizeList(window, 380);
    QCOMPARE(window.mainList()->height(), 380);
    QScrollBar* bar = window.pageScrollBar();
    // The maximum is read before any list is shown, so a hidden bar can be checked to keep it.
    const int designedMaximum = bar->maximum();

    window.lists()->ShowBookList();
    QCOMPARE(!bar->isHidden(), shown);
    // When shown, the range runs from 1 to the book count, because the position is the number of
    // the first row shown; the last position shows only the last row.
    QCOMPARE(bar->maximum(), shown ? books : designedMaximum);
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->value(), 1);
    QCOMPARE(bar->pageStep(), 21);
    QCOMPARE(window.mainList()->topLevelItemCount(), qMin(books, 21));
    // A whole page of rows fits under the header.
    auto* list = static_cast<MainList*>(window.mainList());
    // The page of 21 rows must fit below the header, inside the viewport.
    QVERIFY(list->rowHeight() * 21 <= list->viewport()->height());
    QVERIFY(list->rowHeight() <= ListPaging::kRowHeight);
}

void TestListPaging::pageAtEachPosition_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("rows");
    // 50 books, 21 rows a page.
    QTest::newRow("第一行") << 1 << 1 << 21;
    QTest::newRow("第二行") << 2 << 2 << 21;
    QTest::newRow("前半") << 20 << 20 << 21;
    QTest::newRow("后半") << 27 << 27 << 21;
    QTest::newRow("最后满页") << 30 << 30 << 21;
    QTest::newRow("不满一页") << 41 << 41 << 10;
    QTest::newRow("最后一行") << 50 << 50 << 1;
}

void TestListPaging::pageAtEachPosition() {
    QFETCH(int, position);
    QFETCH(int, first);
    QFETCH(int, rows);
    TestShop shop;
    AddBooks(shop, 50);
    MainWindow window(shop.context());
    SizeList(window, 380);
    window.lists()->ShowBookList();
    QCOMPARE(window.pageScrollBar()->maximum(), 50);

    window.pageScrollBar()->setValue(position);
    QStringList expected;
    // Expected keys run consecutively from `first` because books are listed by number, though
    // AddBooks stocked them in another order.
    for (int n = first; n < first + rows; ++n) expected << BookNumber(n);
    QCOMPARE(Keys(window.mainList()), expected);
    // The first row is at the top, its caption two spaces and the record number.
    const qint64 id = shop.db()
                          .Query(u"SELECT id FROM tsk WHERE tsid = ?"_s, {BookNumber(first)})
                          .ReadField(1)
                          .toLongLong();
    // The id is looked up by book number, so the caption is checked against the record that the
    // first row really shows.
    QCOMPARE(window.mainList()->topLevelItem(0)->text(0), u"  "_s + QString::number(id));

    // A resize reads the same position again for the new height.
    SizeList(window, 200);
    QCOMPARE(Keys(window.mainList()).value(0), BookNumber(first));
    // At 200 pixels a page holds 200 / 18 = 11 rows, fewer if the end comes first: position 41
    // gives 51 − 41 = 10 rows, and position 50 gives 1.
    QCOMPARE(window.mainList()->topLevelItemCount(), qMin(200 / 18, 51 - first));
}

void TestListPaging::pagesReadFromEitherEndAgree() {
    // Pages read backwards from the end hold the same rows as pages read forwards, for every source
    // kind: books by number, members by record, rentals through the join with some left out.
    TestShop shop;
    // 31 rentals cycle over the members (r % 7 + 1) and the books (r % 23 + 1). Deleting B005 and
    // M3 afterwards leaves some rentals without a book or member, so joined sources list fewer
    // rows than they hold.
    AddBooks(shop, 23);
    for (int m = 1; m <= 7; ++m) QVERIFY(shop.addMember(u"M%1"_s.arg(m), u"会员%1"_s.arg(m)) > 0);
    for (int r = 0; r < 31; ++r)
        QVERIFY(shop.addRental(u"M%1"_s.arg(r % 7 + 1), BookNumber(r % 23 + 1),
                               QDate(2026, 1, 1).addDays(r)) > 0);
    QVERIFY(shop.db().Execute(u"DELETE FROM tsk WHERE tsid = 'B005'"_s));
    QVERIFY(shop.db().Execute(u"DELETE FROM hyk WHERE hyid = 'M3'"_s));

    const QList<ListSource> sources = {ListStatements::ModeSource(ListKind::Books),
                                       ListStatements::FilterSource(ListKind::Books, 2, QDate()),
                                       ListStatements::ModeSource(ListKind::Members),
                                       ListStatements::ModeSource(ListKind::Rentals),
                                       ListStatements::FilterSource(ListKind::Rentals, 2, QDate())};
    for (const ListSource& source : sources) {
        const qint64 total =
            ListPaging::CountRows(shop.db(), source.listed.isEmpty() ? source.counted : source.listed);
        // A count of 0 from row 1 reads every row, and these rows are the reference for every
        // page.
        const QVector<ListRow> all = ListPageReader::Read(shop.db(), source, 1, 0).value();
        QCOMPARE(all.size(), total);
        QVERIFY(total > 5);
        for (int pageRows : {1, 4, 9}) {
            // The loop runs to total + 1, so a page that starts past the end is read too and must
            // be empty.
            for (qint64 first = 1; first <= total + 1; ++first) {
                const QVector<ListRow> page =
                    ListPageReader::Read(shop.db(), source, first, pageRows, total).value();
                // With a total of 20 and 9 rows a page, first 15 gives 6 rows and first 21 gives
                // 0.
                const qint64 expectedRows = qBound(qint64(0), total - first + 1, qint64(pageRows));
                QCOMPARE(page.size(), expectedRows);
                for (int i = 0; i < page.size(); ++i) QCOMPARE(page[i].fields, all[first - 1 + i].fields);
            }
        }
    }
}

void TestListPaging::pageAfterTheRowsChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("page");
    // 50 books B001..B050, the list at position 41: rows 41 to 61 of the list as it is now.
    QTest::newRow("删去前面一本") << u"DELETE FROM tsk WHERE tsid = 'B010'"_s
                                  << QStringList{u"B042"_s, u"B043"_s, u"B044"_s, u"B045"_s, u"B046"_s,
                                                 u"B047"_s, u"B048"_s, u"B049"_s, u"B050"_s};
    // With B000 added there are 51 books, so position 41 starts at B040 and ends at B050 with 11
    // rows. With B010 deleted, 49 remain and the page is B042..B050.
    QStringList shifted;
    for (int n = 40; n <= 50; ++n) shifted << BookNumber(n);
    QTest::newRow("前面多了一本") << u"INSERT INTO tsk (tsid, sm) VALUES ('B000', '新书')"_s << shifted;
}

void TestListPaging::pageAfterTheRowsChanged() {
    // A book deleted or added elsewhere while the list stays: the next page read (here after a
    // resize) starts at the row of the scroll bar's position in the rows as they are now.
    QFETCH(QString, change);
    QFETCH(QStringList, page);
    TestShop shop;
    AddBooks(shop, 50);
    MainWindow window(shop.context());
    SizeList(window, 380);
    window.lists()->ShowBookList();
    window.pageScrollBar()->setValue(41);
    QCOMPARE(Keys(window.mainList()).value(0), BookNumber(41));
    QVERIFY(shop.db().Execute(change));
    // 390 pixels still hold 21 rows, so the resize only forces a fresh read; the data change alone
    // moves the page.
    SizeList(window, 390);
    QCOMPARE(Keys(window.mainList()), page);
}

void TestListPaging::rentalCountMatchesTheJoin() {
    // The rental lists' counts leave out rentals whose book or member is gone, as the join does,
    // also when the numbers are stored in another letter case.
    TestShop shop;
    shop.addBook(u"B1"_s, u"甲"_s);
    shop.addBook(u"B2"_s, u"乙"_s);
    shop.addBook(u"B3"_s, u"丙"_s);
    shop.addMember(u"M1"_s, u"张三"_s);
    shop.addMember(u"M2"_s, u"李四"_s);
    shop.addRental(u"M1"_s, u"B1"_s, QDate(2026, 1, 2));
    shop.addRental(u"m1"_s, u"b2"_s, QDate(2026, 1, 3));
    shop.addRental(u"M2"_s, u"B3"_s, QDate(2026, 1, 4));
    shop.addRental(u"M9"_s, u"B1"_s, QDate(2026, 1, 5));  // member gone
    shop.addRental(u"M2"_s, u"B9"_s, QDate(2026, 1, 6));  // book gone
    shop.addRental(u"M9"_s, u"B9"_s, QDate(2026, 1, 7));  // both gone
    // Only the first two rentals (2 and 3 January) become returned and paid. Their book and member
    // exist once letter case is ignored, so they stay in the join.
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', qf = '已清' WHERE jsrq <= '2026-01-03'"_s));

    const ListSource mode = ListStatements::ModeSource(ListKind::Rentals);
    // `counted` takes all 6 rentals. `listed` takes the 3 joined ones: M1/B1, m1/b2 and M2/B3.
    QCOMPARE(ListPaging::CountRows(shop.db(), mode.counted), 6);
    QCOMPARE(ListPaging::CountRows(shop.db(), mode.listed), 3);
    // Among the joined rentals, two are 已还 and 已清, and M2/B3 is 未还 and 未清. That gives 2, 1, 2, 1,
    // and 0 for owed after return.
    const int expected[] = {2, 1, 2, 1, 0};
    for (int box = 1; box <= 5; ++box) {
        const ListSource filter = ListStatements::FilterSource(ListKind::Rentals, box, QDate());
        const qint64 joined =
            shop.db()
                .Query(
                    u"SELECT COUNT(*) FROM zjk, tsk, hyk WHERE hyk.hyid = zjk.hyid AND zjk.tsid = tsk.tsid AND "_s +
                    QStringList{u"hf = '已还'"_s, u"hf = '未还'"_s, u"qf = '已清'"_s, u"qf = '未清'"_s,
                                u"qf = '未清' AND hf = '已还'"_s}[box - 1])
                .ReadField(1)
                .toLongLong();
        // The plain join comes first, so a wrong expectation fails apart from the code under test.
        QCOMPARE(joined, expected[box - 1]);
        QCOMPARE(ListPaging::CountRows(shop.db(), filter.counted), joined);
        QCOMPARE(ListPageReader::Read(shop.db(), filter, 1, 0).value().size(), joined);
    }
}

void TestListPaging::rowIcons_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("icon");
    // Book states give icons 0–2 with other words falling to 0, member levels give 3–6 with an
    // unknown level falling to 3, and rental payment states give 7 and 8.
    QTest::newRow("在库") << int(ListKind::Books) << u"在库"_s << 0;
    QTest::newRow("出借") << int(ListKind::Books) << u"出借"_s << 1;
    QTest::newRow("丢失") << int(ListKind::Books) << u"丢失"_s << 2;
    QTest::newRow("别的状态") << int(ListKind::Books) << u"修补中"_s << 0;
    QTest::newRow("初级会员") << int(ListKind::Members) << u"初级会员"_s << 3;
    QTest::newRow("中级会员") << int(ListKind::Members) << u"中级会员"_s << 4;
    QTest::newRow("高级会员") << int(ListKind::Members) << u"高级会员"_s << 5;
    QTest::newRow("VIP会员") << int(ListKind::Members) << u"VIP会员"_s << 6;
    QTest::newRow("未知级别") << int(ListKind::Members) << u"钻石会员"_s << 3;
    QTest::newRow("未清") << int(ListKind::Rentals) << u"未清"_s << 7;
    QTest::newRow("已清") << int(ListKind::Rentals) << u"已清"_s << 8;
}

void TestListPaging::rowIcons() {
    QFETCH(int, kind);
    QFETCH(QString, word);
    QFETCH(int, icon);
    TestShop shop;
    shop.addBook(u"B1"_s, u"书"_s);
    shop.addMember(u"M1"_s, u"张三"_s);
    shop.addRental(u"M1"_s, u"B1"_s, QDate(2026, 3, 1));
    // The same word goes into all three tables, so whichever kind is listed, its single row
    // carries it.
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET cjh = ?"_s, {word}));
    QVERIFY(shop.db().Execute(u"UPDATE hyk SET hylx = ?"_s, {word}));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET qf = ?"_s, {word}));
    const QVector<ListRow> rows =
        ListPageReader::Read(shop.db(), ListStatements::ModeSource(ListKind(kind)), 1, 10).value();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].icon, icon);
}

void TestListPaging::handEditedColumns() {
    TestShop shop;
    shop.addBook(u"B1"_s, u"天龙"_s, 0.5, QDate(2026, 1, 1));
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET bb = '第2版'"_s));
    Database& db = shop.db();
    // Each edit changes one row of the type 1 layout, picked by column title, before the window is
    // built and reads it.
    auto edit = [&db](const QString& set, const QString& title) {
        QVERIFY(
            db.Execute(u"UPDATE [窗口设置] SET "_s + set + u" WHERE [类型] = 1 AND [标题] = ?"_s, {title}));
    };
    edit(u"[列宽] = 0"_s, u"图书编号"_s);         // a column hidden by its width
    edit(u"[对齐] = 7"_s, u"书名"_s);             // an alignment that does not exist
    edit(u"[列宽] = -40"_s, u"书名拼音"_s);       // a negative width
    edit(u"[显示否] = 0"_s, u"入库时间"_s);       // a middle column switched off
    edit(u"[显示否] = 'True'"_s, u"图书版本"_s);  // true as the old files wrote it
    edit(u"[列宽] = NULL"_s, u"图书类型"_s);

    MainWindow window(shop.context());
    SizeList(window, 300);
    window.lists()->ShowBookList();
    QTreeWidget* list = window.mainList();
    const QStringList titles = HeaderTitles(list);
    QVERIFY(!titles.contains(u"入库时间"_s));
    // A column switched off is left out of the header. Columns hidden by width stay in it and
    // still count.
    QCOMPARE(titles.size(), 13);
    // Each column still shows its own field.
    QCOMPARE(CellUnder(list, u"书名"_s), u"天龙"_s);
    QCOMPARE(CellUnder(list, u"书名拼音"_s), u"TL"_s);
    QCOMPARE(CellUnder(list, u"图书版本"_s), u"第2版"_s);
    QCOMPARE(CellUnder(list, u"图书类型"_s), u"小说"_s);
    QCOMPARE(CellUnder(list, u"状态"_s), u"在库"_s);
    const int number = int(titles.indexOf(u"图书编号"_s));
    QVERIFY(list->isColumnHidden(number));
    // A width of 0 hides the column, but its cell still holds the number, and the row key still
    // reads B1.
    QCOMPARE(list->topLevelItem(0)->text(number), u"B1"_s);
    QCOMPARE(list->columnWidth(int(titles.indexOf(u"书名拼音"_s))), ListColumns::kDefaultWidth);
    // A negative width and a NULL width both fall back to the default width.
    QCOMPARE(list->columnWidth(int(titles.indexOf(u"图书类型"_s))), ListColumns::kDefaultWidth);
    const int title = int(titles.indexOf(u"书名"_s));
    // An alignment code that does not exist shows the title left-aligned; the rent keeps its right
    // alignment.
    QCOMPARE(list->topLevelItem(0)->textAlignment(title) & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    const int rent = int(titles.indexOf(u"日租金"_s));
    QCOMPARE(list->topLevelItem(0)->textAlignment(rent) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(MainList::rowKey(list->topLevelItem(0)), u"B1"_s);
}

void TestListPaging::emptyLayoutStillShowsRows() {
    TestShop shop;
    shop.addMember(u"M1"_s, u"张三"_s);
    // With no layout rows for members, the list still shows one column, holding two spaces and the
    // record id 1.
    QVERIFY(shop.db().Execute(u"DELETE FROM [窗口设置] WHERE [类型] = 2"_s));
    MainWindow window(shop.context());
    SizeList(window, 300);
    window.lists()->ShowMemberList();
    QCOMPARE(window.mainList()->columnCount(), 1);
    QCOMPARE(window.mainList()->topLevelItemCount(), 1);
    QCOMPARE(window.mainList()->topLevelItem(0)->text(0), u"  1"_s);
}

void TestListPaging::everyColumnZeroWide() {
    // A layout whose columns are all 0 wide would show no column at all: they get the default width.
    TestShop shop;
    shop.addMember(u"M1"_s, u"张三"_s);
    QVERIFY(shop.db().Execute(u"UPDATE [窗口设置] SET [列宽] = 0 WHERE [类型] = 2"_s));
    MainWindow window(shop.context());
    SizeList(window, 300);
    window.lists()->ShowMemberList();
    QTreeWidget* list = window.mainList();
    // All 12 member columns stay shown, at no less than the default width, and fields still land
    // under their titles.
    QCOMPARE(list->columnCount(), 12);
    for (int c = 0; c < list->columnCount(); ++c) {
        QVERIFY(!list->isColumnHidden(c));
        QVERIFY(list->columnWidth(c) >= ListColumns::kDefaultWidth);
    }
    QCOMPARE(CellUnder(list, u"姓名"_s), u"张三"_s);
}

// QTEST_MAIN creates the application object that the windows and widgets need.
QTEST_MAIN(TestListPaging)
#include "tst_listpaging.moc"
