#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "gui/RollUpMenu.h"
#include "lists/ListStatements.h"
#include "lists/gui/CountCaptionBox.h"
#include "lists/gui/ListModes.h"
#include "lists/gui/ListSidePanel.h"
#include "lists/gui/MainList.h"
#include "rentals/gui/RentalWindow.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

// A shop with something in every state (today 2026-03-10, books stocked after 03-03 are new):
//   books B1 天龙八部 在库 new, B2 射雕 出借, B3 神雕侠侣 丢失, B4 笑傲江湖 在库 new, B5 鹿鼎记 修补中;
//   members M1 张三 初级, M2 李四 中级, M3 王五 高级, M4 赵六 VIP, M5 钱七 钻石会员 (no such level),
//   M6 孙八 初级;
//   rentals R1 M1/B2 out, R2 M2/B1 paid, R3 M3/B4 returned unpaid, R4 M1/B3 paid, R5 M9/B1 returned
//   unpaid by a member no longer on record (so M1 has rented two books, M2 and M3 one each).
void FillShop(TestShop& shop) {
    const struct {
        const char* number;
        const char* title;
        QDate stocked;
    } books[] = {{"B1", "天龙八部", QDate(2026, 3, 9)},
                 {"B2", "射雕", QDate(2026, 3, 3)},
                 {"B3", "神雕侠侣", QDate(2025, 1, 1)},
                 {"B4", "笑傲江湖", QDate(2026, 3, 4)},
                 {"B5", "鹿鼎记", QDate(2025, 6, 1)}};
    for (const auto& b : books)
        QVERIFY(shop.addBook(QString::fromUtf8(b.number), QString::fromUtf8(b.title), 0.5, b.stocked) > 0);
    const char* members[][3] = {{"M1", "张三", "初级会员"}, {"M2", "李四", "中级会员"},
                                {"M3", "王五", "高级会员"}, {"M4", "赵六", "VIP会员"},
                                {"M5", "钱七", "钻石会员"}, {"M6", "孙八", "初级会员"}};
    for (const auto& m : members)
        QVERIFY(shop.addMember(QString::fromUtf8(m[0]), QString::fromUtf8(m[1]), QString::fromUtf8(m[2])) >
                0);
    const char* rentals[][4] = {{"M1", "B2", "未还", "未清"},
                                {"M2", "B1", "已还", "已清"},
                                {"M3", "B4", "已还", "未清"},
                                {"M1", "B3", "已还", "已清"},
                                {"M9", "B1", "已还", "未清"}};
    int day = 1;
    for (const auto& r : rentals) {
        const qint64 id =
            shop.addRental(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QDate(2026, 2, day++));
        QVERIFY(id > 0);
        const bool back = QString::fromUtf8(r[2]) == u"已还"_s;
        QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = ?, qf = ?, hsrq = ? WHERE id = ?"_s,
                                  {QString::fromUtf8(r[2]), QString::fromUtf8(r[3]),
                                   back ? QVariant(QDate(2026, 2, 20)) : QVariant(), id}));
    }
    QVERIFY(
        shop.db().Execute(u"UPDATE tsk SET cjh = CASE tsid WHEN 'B2' THEN '出借' WHEN 'B3' THEN '丢失' "
                          "WHEN 'B5' THEN '修补中' ELSE '在库' END"_s));
}

// A main window on the shop, shown, its list `listHeight` pixels high.
class Counter {
public:
    explicit Counter(TestShop& shop, int listHeight = 380)
        : window(shop.context()), driver(&window, &shop.messages()) {
        window.show();
        window.resize(1100, listHeight + 12 + 57 + window.menuBar()->sizeHint().height());
    }

    template <typename T = QWidget>
    T* find(const QString& name) {
        return driver.find<T>(name);
    }
    QTreeWidget* list() { return window.mainList(); }
    QScrollBar* bar() { return window.pageScrollBar(); }
    ListModes* lists() { return window.lists(); }
    void show(ListKind kind) {
        switch (kind) {
            case ListKind::Books:
                lists()->ShowBookList();
                break;
            case ListKind::Members:
                lists()->ShowMemberList();
                break;
            default:
                lists()->ShowRentalList();
        }
    }
    QStringList counts() {
        QStringList texts;
        for (int i = 1; i <= 5; ++i) texts << find<QLabel>(u"标签%1"_s.arg(i))->text();
        return texts;
    }
    QStringList captions() {
        QStringList texts;
        for (int i = 1; i <= 5; ++i) texts << find<QLabel>(u"提示框%1"_s.arg(i))->text();
        return texts;
    }
    void clickCount(int box) { QTest::mouseClick(find<QLabel>(u"提示框%1"_s.arg(box)), Qt::LeftButton); }
    void search(int item, const QString& text) {
        find<QComboBox>(u"组合框1"_s)->setCurrentIndex(item);
        find<QLineEdit>(u"查找内容框"_s)->setText(text);
        driver.press(u"查找会员"_s);
    }
    // Each row as the operator reads it: books and members by their number, rentals as member/book.
    QStringList rows() {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list()->topLevelItem(i);
            texts << (lists()->kind() == ListKind::Rentals ? row->text(0).trimmed() + u'/' + row->text(3)
                                                           : MainList::rowKey(row));
        }
        return texts;
    }
    // A double-click as the mouse makes it: the first click, then the second one.
    void doubleClick(QTreeWidgetItem* row) {
        const QPoint at = list()->visualItemRect(row).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    }
    QStringList ranking() {
        QStringList names;
        auto* ranks = find<QTreeWidget>(u"超级列表框2"_s);
        for (int i = 0; i < ranks->topLevelItemCount(); ++i)
            names << ranks->topLevelItem(i)->text(1) + u' ' + ranks->topLevelItem(i)->text(2);
        return names;
    }

    MainWindow window;
    WindowDriver driver;
};

}  // namespace

class TestListModes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void commandsShowTheModes();
    void bookCounts_data();
    void bookCounts();
    void memberCountsWithAnUnknownLevel();
    void rentalCountsIncludeDeletedRecords();
    void rankings();
    void filters_data();
    void filters();
    void allBooksAgainAfterTheLostFilter();
    void search_data();
    void search();
    void searchListsEveryBookButOnePageOfMembers();
    void nothingHappensBeforeAMode();
    void rentalDoubleClickOpensTheCounter();
    void bookAndMemberDoubleClickAskForTheirWindows();
    void sidePanelFitsTheRollUpMenu();
    void sidePanelControls();
    void countsAreShownWhole_data();
    void countsAreShownWhole();
    void rankingRowsStandApartAndAllTenAreReachable();
    void rentalFiltersShowTheBooksOwnNumber();
    void failedPageIsSaidOnce_data();
    void failedPageIsSaidOnce();

private:
    // The filled shop with two more members, O'Brien (M7) and A\B (M8), for the tests that only read.
    std::unique_ptr<TestShop> m_shop;
};

void TestListModes::initTestCase() {
    m_shop = std::make_unique<TestShop>();
    FillShop(*m_shop);
    m_shop->addMember(u"M7"_s, u"O'Brien"_s);
    m_shop->addMember(u"M8"_s, u"A\\B"_s);
}

void TestListModes::commandsShowTheModes() {
    TestShop shop;
    FillShop(shop);
    Counter counter(shop);
    CommandEntries* commands = counter.window.commands();
    QLabel* cover = counter.find<QLabel>(u"图片框1"_s);
    QVERIFY(!cover->isHidden());

    commands->menuEntry(u"图书管理(&T)"_s)->trigger();
    QCOMPARE(counter.lists()->ListMode(), u"图书"_s);
    QVERIFY(cover->isHidden());
    QCOMPARE(counter.window.rollUpMenu()->currentIndex(), 2);
    QCOMPARE(counter.list()->columnCount(), 14);
    QCOMPARE(counter.rows(), (QStringList{u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"B5"_s}));
    QCOMPARE(counter.find<QComboBox>(u"组合框1"_s)->currentText(), u"按图书编号查"_s);
    QCOMPARE(counter.find<QGroupBox>(u"分组框3"_s)->title(), u"图书信息："_s);

    commands->clickToolButton(7);
    QCOMPARE(counter.lists()->ListMode(), u"会员"_s);
    QCOMPARE(counter.list()->columnCount(), 12);
    QCOMPARE(counter.captions().first(), u"共有会员：      名"_s);
    QCOMPARE(counter.find<QComboBox>(u"组合框1"_s)->count(), 3);

    counter.window.rollUpMenu()->clickItem(1, 2);
    QCOMPARE(counter.lists()->ListMode(), u"租借"_s);
    QCOMPARE(counter.list()->columnCount(), 13);
    QCOMPARE(counter.captions().last(), u"还而未清：      本"_s);
    QCOMPARE(counter.find<QComboBox>(u"组合框1"_s)->itemData(3).toInt(), 24);
    // A rental still out shows no return day.
    QCOMPARE(counter.list()->topLevelItem(0)->text(6), QString());
    QCOMPARE(counter.list()->topLevelItem(1)->text(6), u"2026年2月20日"_s);

    // The first group of the roll-up menu covers the list again.
    counter.window.rollUpMenu()->setCurrentIndex(0);
    QVERIFY(!cover->isHidden());
}

void TestListModes::bookCounts_data() {
    QTest::addColumn<QString>("newDays");
    QTest::addColumn<QString>("newBooks");
    QTest::newRow("没有设置：七天") << QString() << u"2"_s;
    QTest::newRow("7.9 天按 7 天") << u"7.9"_s << u"2"_s;
    QTest::newRow("6 天") << u"6"_s << u"1"_s;
    QTest::newRow("不是数字") << u"abc"_s << u"0"_s;
}

void TestListModes::bookCounts() {
    QFETCH(QString, newDays);
    QFETCH(QString, newBooks);
    TestShop shop;
    FillShop(shop);
    if (!newDays.isNull()) shop.settings().WriteSetting(u"系统"_s, u"新旧书"_s, newDays);
    Counter counter(shop);
    counter.lists()->ShowBookList();
    // All books are those in one of the three states: B5 修补中 is in none.
    QCOMPARE(counter.counts(), (QStringList{u"4"_s, u"1"_s, u"2"_s, u"1"_s, newBooks}));
    QCOMPARE(counter.captions(),
             (QStringList{u"共有图书：      本"_s, u"出租图书：      本"_s, u"在库图书：      本"_s,
                          u"丢失图书：      本"_s, u"新    书：      本"_s}));
}

void TestListModes::memberCountsWithAnUnknownLevel() {
    TestShop shop;
    FillShop(shop);
    QVERIFY(shop.db().Execute(u"UPDATE hyk SET hylx = '初级会员' WHERE hyid IN ('M2', 'M3')"_s));
    Counter counter(shop);
    counter.lists()->ShowMemberList();
    // Every member counts in the total, whatever the level; 高级会员 has none left.
    QCOMPARE(counter.counts(), (QStringList{u"6"_s, u"4"_s, u"0"_s, u"0"_s, u"1"_s}));
    QCOMPARE(counter.find<QGroupBox>(u"分组框3"_s)->title(), u"会员信息："_s);
}

void TestListModes::rentalCountsIncludeDeletedRecords() {
    TestShop shop;
    FillShop(shop);
    QVERIFY(shop.db().Execute(u"DELETE FROM tsk WHERE tsid = 'B3'"_s));  // R4's book
    Counter counter(shop, 380);
    counter.lists()->ShowRentalList();
    // The counts read every rental on record; the list only those whose member and book exist.
    QCOMPARE(counter.counts(), (QStringList{u"4"_s, u"1"_s, u"2"_s, u"3"_s, u"2"_s}));
    QCOMPARE(counter.rows(), (QStringList{u"M1/B2"_s, u"M2/B1"_s, u"M3/B4"_s}));
    QVERIFY(counter.bar()->isHidden());

    // With a page of two rows the scroll bar counts all five rentals: its last positions are empty.
    Counter small(shop, 40);
    small.lists()->ShowRentalList();
    QCOMPARE(small.list()->height(), 40);
    QVERIFY(!small.bar()->isHidden());
    QCOMPARE(small.bar()->maximum(), 5);
    small.bar()->setValue(3);
    QCOMPARE(small.rows(), (QStringList{u"M3/B4"_s}));
    small.bar()->setValue(5);
    QCOMPARE(small.rows(), QStringList());
}

void TestListModes::rankings() {
    TestShop shop;
    FillShop(shop);
    Counter counter(shop);
    counter.lists()->ShowBookList();
    // Fewer than ten books: as many rows as books, the most rented first.
    const QStringList books = counter.ranking();
    QCOMPARE(books.size(), 5);
    QCOMPARE(books.first(), u"1 天龙八部"_s);
    QCOMPARE(books.last(), u"5 鹿鼎记"_s);
    // Members by the books they have rented: 孙八's one rental puts him before 赵六 and 钱七.
    QVERIFY(shop.addRental(u"M6"_s, u"B5"_s, QDate(2026, 3, 9)) > 0);
    counter.lists()->ShowMemberList();
    QCOMPARE(counter.ranking().mid(0, 4), (QStringList{u"1 张三"_s, u"2 李四"_s, u"3 王五"_s, u"4 孙八"_s}));
    counter.lists()->ShowRentalList();
    QCOMPARE(counter.ranking(), (QStringList{u"1 射雕"_s, u"2 鹿鼎记"_s}));
}

void TestListModes::filters_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("box");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("icons");
    const int books = int(ListKind::Books), members = int(ListKind::Members),
              rentals = int(ListKind::Rentals);
    QTest::newRow("共有图书") << books << 1 << QStringList{u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"B5"_s}
                              << QList<int>{0, 1, 2, 0, 0};
    QTest::newRow("出租图书") << books << 2 << QStringList{u"B2"_s} << QList<int>{1};
    QTest::newRow("在库图书") << books << 3 << QStringList{u"B1"_s, u"B4"_s} << QList<int>{0, 0};
    QTest::newRow("丢失图书") << books << 4 << QStringList{u"B3"_s} << QList<int>{2};
    QTest::newRow("新书") << books << 5 << QStringList{u"B1"_s, u"B4"_s} << QList<int>{0, 0};
    QTest::newRow("共有会员") << members << 1 << QStringList{u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s,
                                                             u"M5"_s, u"M6"_s, u"M7"_s, u"M8"_s}
                              << QList<int>{3, 4, 5, 6, 3, 3, 3, 3};
    QTest::newRow("初级会员") << members << 2 << QStringList{u"M1"_s, u"M6"_s, u"M7"_s, u"M8"_s}
                              << QList<int>{3, 3, 3, 3};
    QTest::newRow("中级会员") << members << 3 << QStringList{u"M2"_s} << QList<int>{4};
    QTest::newRow("高级会员") << members << 4 << QStringList{u"M3"_s} << QList<int>{5};
    QTest::newRow("VIP会员") << members << 5 << QStringList{u"M4"_s} << QList<int>{6};
    QTest::newRow("已还图书") << rentals << 1 << QStringList{u"M2/B1"_s, u"M3/B4"_s, u"M1/B3"_s}
                              << QList<int>{8, 7, 8};
    QTest::newRow("未还图书") << rentals << 2 << QStringList{u"M1/B2"_s} << QList<int>{7};
    QTest::newRow("帐已结清") << rentals << 3 << QStringList{u"M2/B1"_s, u"M1/B3"_s} << QList<int>{8, 8};
    QTest::newRow("帐未结清") << rentals << 4 << QStringList{u"M1/B2"_s, u"M3/B4"_s} << QList<int>{7, 7};
    QTest::newRow("还而未清") << rentals << 5 << QStringList{u"M3/B4"_s} << QList<int>{7};
}

void TestListModes::filters() {
    QFETCH(int, kind);
    QFETCH(int, box);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, icons);
    Counter counter(*m_shop);
    counter.show(ListKind(kind));
    const QStringList countsBefore = counter.counts();
    const int columnsBefore = counter.list()->columnCount();
    counter.clickCount(box);
    QCOMPARE(counter.rows(), rows);
    // The pictures are those of the filter's rules.
    ListIcons pictures;
    for (int i = 0; i < icons.size(); ++i) {
        const QImage shown = counter.list()->topLevelItem(i)->icon(0).pixmap(16).toImage();
        QCOMPARE(shown, pictures.icon(icons[i]).pixmap(16).toImage());
    }
    // The columns, counts and mode stay.
    QCOMPARE(counter.counts(), countsBefore);
    QCOMPARE(counter.list()->columnCount(), columnsBefore);
    QCOMPARE(counter.lists()->kind(), ListKind(kind));
}

void TestListModes::allBooksAgainAfterTheLostFilter() {
    TestShop shop;
    for (int n = 1; n <= 25; ++n) shop.addBook(u"B%1"_s.arg(n, 2, 10, QLatin1Char('0')), u"书"_s);
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET cjh = '丢失' WHERE tsid = 'B07'"_s));
    Counter counter(shop, 380);
    counter.lists()->ShowBookList();
    counter.bar()->setValue(5);
    QCOMPARE(counter.rows().first(), u"B05"_s);

    counter.clickCount(4);
    QVERIFY(counter.bar()->isHidden());
    QCOMPARE(counter.rows(), QStringList{u"B07"_s});

    counter.clickCount(1);
    QVERIFY(!counter.bar()->isHidden());
    QCOMPARE(counter.bar()->maximum(), 25);
    QCOMPARE(counter.bar()->value(), 1);
    QCOMPARE(counter.rows().size(), 21);
    counter.bar()->setValue(25);
    QCOMPARE(counter.rows(), QStringList{u"B25"_s});
}

void TestListModes::search_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    const int books = int(ListKind::Books), members = int(ListKind::Members),
              rentals = int(ListKind::Rentals);
    QTest::newRow("书号") << books << 0 << u"b4"_s << QStringList{u"B4"_s};
    QTest::newRow("书名拼音小写") << books << 1 << u"sd"_s << QStringList{u"B2"_s, u"B3"_s};
    QTest::newRow("书名") << books << 2 << u"雕"_s << QStringList{u"B2"_s, u"B3"_s};
    QTest::newRow("会员编号小写") << members << 0 << u"m1"_s << QStringList{u"M1"_s};
    QTest::newRow("姓名拼音小写") << members << 1 << u"zs"_s << QStringList{u"M1"_s};
    QTest::newRow("下划线任一字母") << members << 1 << u"z_"_s << QStringList{u"M1"_s, u"M4"_s};
    QTest::newRow("百分号任意字母") << members << 1 << u"l%s"_s << QStringList{u"M2"_s};
    QTest::newRow("单引号") << members << 2 << u"O'B"_s << QStringList{u"M7"_s};
    QTest::newRow("反斜杠") << members << 2 << u"\\"_s << QStringList{u"M8"_s};
    QTest::newRow("只有单引号") << books << 2 << u"'"_s << QStringList{};
    QTest::newRow("找不到") << members << 2 << u"周"_s << QStringList{};
    QTest::newRow("租借按会员编号") << rentals << 0 << u"m1"_s << QStringList{u"M1/B2"_s, u"M1/B3"_s};
    QTest::newRow("租借按图书编号") << rentals << 1 << u"B1"_s << QStringList{u"M2/B1"_s};
    QTest::newRow("租借按姓名") << rentals << 2 << u"王"_s << QStringList{u"M3/B4"_s};
    QTest::newRow("租借按书名") << rentals << 3 << u"雕"_s << QStringList{u"M1/B2"_s, u"M1/B3"_s};
}

void TestListModes::search() {
    QFETCH(int, kind);
    QFETCH(int, item);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    Counter counter(*m_shop, 40);
    counter.show(ListKind(kind));
    QVERIFY(!counter.bar()->isHidden());
    const ListSource before = counter.lists()->CurrentListQuery();
    counter.search(item, text);
    QCOMPARE(counter.rows(), rows);
    QVERIFY(counter.bar()->isHidden());
    // The search leaves the list's own statement alone: a resize brings its page back.
    QCOMPARE(counter.lists()->CurrentListQuery().rows.sql, before.rows.sql);
    counter.window.resize(counter.window.width() + 10, counter.window.height());
    QCOMPARE(counter.rows().size(), 2);
}

void TestListModes::searchListsEveryBookButOnePageOfMembers() {
    TestShop shop;
    for (int n = 1; n <= 111; ++n) shop.addBook(u"B%1"_s.arg(n, 3, 10, QLatin1Char('0')), u"书"_s);
    for (int n = 1; n <= 25; ++n) shop.addMember(u"M%1"_s.arg(n, 2, 10, QLatin1Char('0')), u"张三"_s);
    Counter counter(shop, 380);
    counter.lists()->ShowBookList();
    QVERIFY(!counter.list()->verticalScrollBar()->isVisible());
    counter.search(0, u"B"_s);
    QCOMPARE(counter.rows().size(), 111);
    // Far more than a page, and the page scroll bar is gone: the list scrolls them itself, to the last.
    QScrollBar* own = counter.list()->verticalScrollBar();
    QTRY_VERIFY(own->isVisible());
    own->setValue(own->maximum());
    QTreeWidgetItem* last = counter.list()->topLevelItem(110);
    const QRect lastRow = counter.list()->visualItemRect(last);
    QVERIFY(lastRow.top() >= 0 && lastRow.bottom() <= counter.list()->viewport()->rect().bottom());
    // The paged list takes its page scroll bar back.
    counter.lists()->ShowBookList();
    QTRY_VERIFY(!own->isVisible());
    QVERIFY(!counter.bar()->isHidden());
    QCOMPARE(counter.rows().first(), u"B001"_s);
    counter.lists()->ShowMemberList();
    counter.search(1, u"zs"_s);
    QCOMPARE(counter.rows().size(), 21);
    QCOMPARE(counter.rows().first(), u"M01"_s);
}

void TestListModes::nothingHappensBeforeAMode() {
    TestShop shop;
    FillShop(shop);
    Counter counter(shop);
    QCOMPARE(counter.lists()->ListMode(), QString());
    counter.window.resize(900, 500);
    counter.clickCount(1);
    counter.lists()->ApplyFilter(2);
    counter.find<QLineEdit>(u"查找内容框"_s)->setText(u"B"_s);
    QTest::mouseClick(counter.find<QPushButton>(u"查找会员"_s), Qt::LeftButton);
    QCOMPARE(counter.list()->topLevelItemCount(), 0);
    QVERIFY(counter.bar()->isHidden());
    // An empty search box does nothing at all, not even hide the scroll bar.
    Counter paged(shop, 40);
    paged.lists()->ShowBookList();
    paged.search(0, QString());
    QVERIFY(!paged.bar()->isHidden());
    QCOMPARE(paged.rows(), (QStringList{u"B1"_s, u"B2"_s}));
}

void TestListModes::rentalDoubleClickOpensTheCounter() {
    TestShop shop;
    FillShop(shop);
    Counter counter(shop);
    counter.lists()->ShowRentalList();
    QTreeWidgetItem* row = counter.list()->topLevelItem(2);
    QCOMPARE(row->text(0).trimmed(), u"M3"_s);
    counter.doubleClick(row);
    // Not modal: the counter stays open beside the list, settling with the row's member.
    QVERIFY(shop.modals().opened().isEmpty());
    QCOMPARE(shop.windows().opened().size(), 1);
    const ScriptedWindowOpener::Opened first = shop.windows().opened().first();
    QCOMPARE(first.kind, u"RentalWindow"_s);
    QCOMPARE(first.record, u"M3"_s);
    QVERIFY(first.made);
    QPointer<RentalWindow> rentals = shop.windows().last<RentalWindow>();
    QVERIFY(rentals);
    QVERIFY(rentals->isVisible());
    QVERIFY(!rentals->isModal());
    QCOMPARE(rentals->mode(), RentalWindow::Mode::Settling);
    WindowDriver rentalWindow(rentals, &shop.messages());
    QCOMPARE(rentalWindow.text(u"会员编号"_s), u"M3"_s);
    QCOMPARE(rentalWindow.text(u"姓名框"_s), u"王五"_s);
    QCOMPARE(rentals->listRows().size(), 1);  // R3, returned but not paid
    // It shows the main window's clock while it is open.
    Q_EMIT counter.window.clockTicked(u"2026年3月10日 10:00:05"_s);
    QCOMPARE(rentals->statusText(1), u"2026年3月10日 10:00:05"_s);

    // The same member's row again brings that window forward; another member's row opens another.
    counter.doubleClick(row);
    QCOMPARE(shop.windows().opened().size(), 2);
    QVERIFY(!shop.windows().opened().last().made);
    QCOMPARE(shop.windows().last<RentalWindow>(), rentals.data());
    counter.doubleClick(counter.list()->topLevelItem(0));
    QCOMPARE(shop.windows().opened().last().record, u"M1"_s);
    QVERIFY(shop.windows().opened().last().made);
    QCOMPARE(counter.window.findChildren<RentalWindow*>().size(), 2);

    // Closed, the window goes, and the member's row opens a new one.
    rentalWindow.press(u"退出按钮"_s);
    QTRY_VERIFY(rentals.isNull());
    Q_EMIT counter.window.clockTicked(u"2026年3月10日 10:00:06"_s);
    counter.doubleClick(row);
    QVERIFY(shop.windows().opened().last().made);
    QCOMPARE(shop.windows().last<RentalWindow>()->listRows().size(), 1);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestListModes::bookAndMemberDoubleClickAskForTheirWindows() {
    TestShop shop;
    FillShop(shop);
    Counter counter(shop);
    QSignalSpy books(counter.lists(), &ListModes::bookRecordRequested);
    QSignalSpy members(counter.lists(), &ListModes::memberRecordRequested);
    counter.lists()->ShowBookList();
    QTreeWidgetItem* row = counter.list()->topLevelItem(3);
    counter.doubleClick(row);
    counter.lists()->ShowMemberList();
    counter.lists()->OpenListRecord(counter.list()->topLevelItem(1));
    QCOMPARE(books.count(), 1);
    QCOMPARE(books.first().first().toString(), u"B4"_s);
    QCOMPARE(members.count(), 1);
    QCOMPARE(members.first().first().toString(), u"M2"_s);
    QVERIFY(shop.modals().opened().isEmpty());
}

void TestListModes::sidePanelFitsTheRollUpMenu() {
    // The panel sits in the roll-up menu's third group without a scroll bar of its own, at the
    // smallest window and maximized alike.
    TestShop shop;
    FillShop(shop);
    // 1000×600 is the smallest window the shop is meant to use; 800×600 still shows the whole panel.
    for (const QSize size : {QSize(1000, 600), QSize(800, 600), QSize(1280, 800)}) {
        Counter counter(shop);
        counter.window.resize(size);
        for (const ListKind kind : {ListKind::Books, ListKind::Members, ListKind::Rentals}) {
            counter.show(kind);
            QCoreApplication::processEvents();
            const QString where =
                u"%1×%2 %3"_s.arg(size.width()).arg(size.height()).arg(counter.lists()->ListMode());
            QWidget* page = counter.window.sidePanel();
            QScrollArea* area = nullptr;
            for (QWidget* up = page->parentWidget(); up && !area; up = up->parentWidget())
                area = qobject_cast<QScrollArea*>(up);
            QVERIFY(area);
            QVERIFY(page->isVisible());
            QVERIFY2(!area->horizontalScrollBar()->isVisible() && !area->verticalScrollBar()->isVisible(),
                     qPrintable(where + u": page %1×%2 in %3×%4"_s.arg(page->width())
                                            .arg(page->height())
                                            .arg(area->viewport()->width())
                                            .arg(area->viewport()->height())));
            // Every control of the panel is inside what the group shows, down to the count boxes' units.
            const QRect shown = area->viewport()->rect();
            QStringList names = {u"组合框1"_s, u"查找内容框"_s, u"查找会员"_s,
                                 u"分组框3"_s, u"分组框2"_s,    u"超级列表框2"_s};
            for (int box = 1; box <= 5; ++box) names << u"提示框%1"_s.arg(box);
            for (const QString& name : names) {
                QWidget* control = counter.find(name);
                const QRect at(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
                QVERIFY2(control->isVisible() && shown.contains(at), qPrintable(where + u' ' + name));
            }
            // The list starts beside the roll-up menu, not under it.
            const QWidget* menu = counter.window.rollUpMenu();
            QVERIFY(counter.list()->geometry().left() > menu->geometry().right());
            // The caption of the search button is whole.
            auto* search = counter.find<QPushButton>(u"查找会员"_s);
            QVERIFY(search->width() >= search->fontMetrics().horizontalAdvance(search->text()) + 4);
        }
    }
}

void TestListModes::sidePanelControls() {
    // The panel's controls as the operator meets them: the captions, the search box's limit, the
    // counts in bold, the Tab order through what one types into or presses, and Enter in the box
    // searching as the button does.
    TestShop shop;
    FillShop(shop);
    Counter counter(shop);
    counter.lists()->ShowBookList();
    QCOMPARE(counter.find<QPushButton>(u"查找会员"_s)->text(), u"查找"_s);
    QCOMPARE(counter.find<QGroupBox>(u"分组框2"_s)->title(), u"排行榜："_s);
    auto* ranking = counter.find<QTreeWidget>(u"超级列表框2"_s);
    QVERIFY(ranking->isColumnHidden(0));
    QCOMPARE(ranking->headerItem()->text(1), u"编号"_s);
    QCOMPARE(ranking->headerItem()->text(2), u"姓名"_s);
    for (int box = 1; box <= 5; ++box) {
        QVERIFY(counter.find<QLabel>(u"标签%1"_s.arg(box))->font().bold());
        QCOMPARE(counter.find<QLabel>(u"提示框%1"_s.arg(box))->toolTip(), u"单击列出这些记录"_s);
    }

    auto* text = counter.find<QLineEdit>(u"查找内容框"_s);
    text->setText(u"B1234567890"_s);
    QCOMPARE(text->text(), u"B123456789"_s);

    QWidget* panel = counter.lists()->panel();
    QStringList order;
    QWidget* at = counter.find(u"组合框1"_s);
    do {
        if (panel->isAncestorOf(at) && at->isVisible() && (at->focusPolicy() & Qt::TabFocus))
            order << at->objectName();
        at = at->nextInFocusChain();
    } while (at != counter.find(u"组合框1"_s));
    QCOMPARE(order, (QStringList{u"组合框1"_s, u"查找内容框"_s, u"查找会员"_s, u"超级列表框2"_s}));

    counter.find<QComboBox>(u"组合框1"_s)->setCurrentIndex(0);
    text->setText(u"B3"_s);
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(counter.rows(), QStringList{u"B3"_s});
}

void TestListModes::countsAreShownWhole_data() {
    QTest::addColumn<QString>("count");
    QTest::newRow("五位") << u"99880"_s;
    QTest::newRow("六位") << u"998805"_s;
    QTest::newRow("六位的8") << u"856119"_s;
    QTest::newRow("七位") << u"9988051"_s;
    QTest::newRow("八位") << u"99880512"_s;
}

void TestListModes::countsAreShownWhole() {
    // Every count is drawn whole in its box's type, between the word and the unit, and the box
    // inside what the roll-up group shows: wider counts widen the panel.
    QFETCH(QString, count);
    Counter counter(*m_shop);
    counter.window.resize(1000, 600);
    counter.lists()->ShowBookList();
    counter.lists()->panel()->setCounts({count, u"1"_s, count, u"0"_s, count});
    counter.window.resize(1000, 600);  // the main window places the wider panel (a signal does that too)
    QCoreApplication::processEvents();
    const QWidget* page = counter.window.sidePanel()->parentWidget();
    for (const int box : {1, 3, 5}) {
        auto* caption = qobject_cast<CountCaptionBox*>(counter.lists()->panel()->countBox(box));
        QVERIFY(caption);
        auto* label = counter.find<QLabel>(u"标签%1"_s.arg(box));
        QCOMPARE(label->text(), count);
        QCOMPARE(label->font().pointSizeF(), counter.lists()->panel()->font().pointSizeF());
        QVERIFY(label->isVisible());
        const QFontMetrics metrics(label->font());
        QVERIFY2(label->width() >= metrics.horizontalAdvance(count),
                 qPrintable(u"%1 px for %2 px"_s.arg(label->width()).arg(metrics.horizontalAdvance(count))));
        QVERIFY(label->height() >= metrics.height());
        // Between the word and the unit, over neither.
        QVERIFY(label->parentWidget() == caption);
        QVERIFY(caption->gap().contains(label->geometry()));
        QVERIFY(caption->sizeHint().width() <= caption->width());
        const QRect shown(caption->mapTo(page, QPoint(0, 0)), caption->size());
        QVERIFY2(
            page->rect().contains(shown),
            qPrintable(
                u"box %1 at %2+%3 in %4"_s.arg(box).arg(shown.left()).arg(shown.width()).arg(page->width())));
    }
    const QWidget* menu = counter.window.rollUpMenu();
    QVERIFY(counter.list()->geometry().left() > menu->geometry().right());
}

void TestListModes::rankingRowsStandApartAndAllTenAreReachable() {
    TestShop shop;
    for (int n = 1; n <= 12; ++n) {
        const QString book = u"B%1"_s.arg(n, 2, 10, QLatin1Char('0'));
        shop.addBook(book, u"书名第%1本"_s.arg(n));
        for (int times = 0; times < n; ++times) shop.addRental(u"M1"_s, book, QDate(2026, 2, 1 + times));
    }
    Counter counter(shop);
    counter.window.resize(1000, 600);
    counter.lists()->ShowBookList();
    QCoreApplication::processEvents();
    auto* ranking = counter.find<QTreeWidget>(u"超级列表框2"_s);
    QCOMPARE(ranking->topLevelItemCount(), 10);
    const int lineHeight = ranking->fontMetrics().height();
    QVERIFY(ranking->font().pixelSize() < 0 || ranking->font().pixelSize() >= 12);
    for (int row = 0; row < 10; ++row) {
        QTreeWidgetItem* item = ranking->topLevelItem(row);
        ranking->scrollToItem(item);
        const QRect at = ranking->visualItemRect(item);
        QVERIFY2(at.height() >= lineHeight + 4,
                 qPrintable(u"row %1 px for %2 px type"_s.arg(at.height()).arg(lineHeight)));
        QVERIFY2(ranking->viewport()->rect().contains(at), qPrintable(u"row %1"_s.arg(row + 1)));
    }
    // Where fewer than ten fit, the ranking scrolls; a larger window shows all ten at once.
    counter.window.resize(1280, 800);
    QCoreApplication::processEvents();
    ranking->scrollToTop();
    QVERIFY(ranking->viewport()->rect().contains(ranking->visualItemRect(ranking->topLevelItem(9))));
}

void TestListModes::rentalFiltersShowTheBooksOwnNumber() {
    // A rental may hold the book number in another letter case than the book itself: the list of all
    // rentals shows the rental's own text, the filters and the search the book's.
    TestShop shop;
    shop.addBook(u"B1"_s, u"天龙八部"_s);
    shop.addMember(u"M1"_s, u"张三"_s);
    shop.addRental(u"M1"_s, u"b1"_s, QDate(2026, 3, 1));
    Counter counter(shop);
    counter.lists()->ShowRentalList();
    QCOMPARE(counter.rows(), QStringList{u"M1/b1"_s});
    counter.clickCount(2);
    QCOMPARE(counter.rows(), QStringList{u"M1/B1"_s});
    counter.search(1, u"b1"_s);
    QCOMPARE(counter.rows(), QStringList{u"M1/B1"_s});
}

QTEST_MAIN(TestListModes)
#include "tst_listmodes.moc"

void TestListModes::failedPageIsSaidOnce_data() {
    QTest::addColumn<int>("code");  // what the database answers the list's SELECT with
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("语句出错")
        << 1 << u"数据库被其它程序所占用或是已损坏，可能是您电脑有病毒！请重启！如果还不行请找作者处理！"_s
        << int(QMessageBox::Warning);
    QTest::newRow("别的程序占用") << 5 << u"这条记录正被别的操作占用，什么也没有改动，请稍等一下再试一次！"_s
                                  << int(QMessageBox::Warning);
    QTest::newRow("文件损坏") << 11
                              << u"数据库文件已损坏，这次什么也没有改动！请用“数据还原”恢复最近的备份。"_s
                              << int(QMessageBox::Critical);
    QTest::newRow("磁盘已满") << 13
                              << u"磁盘已满，刚才的操作没有保存（数据库完好）。请腾出磁盘空间后再试一次！"_s
                              << int(QMessageBox::Critical);
}

// A page of the main list that cannot be read is no longer an empty list: the failure is said once (the
// page is read again at every resize, which says nothing more), no rows pass for the page, the other
// lists still work, and the page shows once the database answers again. Nothing is written.
void TestListModes::failedPageIsSaidOnce() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, icon);
    TestShop shop;
    FillShop(shop);
    Counter counter(shop);
    const qint64 changes = shop.db().Query(u"SELECT total_changes()"_s).ReadField(1).toLongLong();
    const QString books = ListStatements::ModeSource(ListKind::Books).rows.sql;
    bool failing = true;
    shop.db().setStatementGate(
        [&](const QString& sql) { return failing && sql.startsWith(books) ? code : 0; });

    counter.driver.expectMessage(QMessageBox::Icon(icon), text, QMessageBox::Ok, u"提示信息："_s);
    counter.show(ListKind::Books);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(counter.rows(), QStringList());
    QCOMPARE(counter.lists()->ListMode(), u"图书"_s);

    // Read again for every new height: said once only.
    counter.window.resize(counter.window.width(), counter.window.height() - 40);
    counter.lists()->ShowCurrentPage();
    QCOMPARE(counter.rows(), QStringList());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    // The other lists still work; the books again once the database answers.
    counter.show(ListKind::Members);
    QCOMPARE(counter.rows().size(), 6);
    failing = false;
    counter.show(ListKind::Books);
    QCOMPARE(counter.rows(), (QStringList{u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"B5"_s}));

    // After a page was read, a new failure is said again.
    failing = true;
    counter.driver.expectMessage(QMessageBox::Icon(icon), text, QMessageBox::Ok, u"提示信息："_s);
    counter.lists()->ShowCurrentPage();
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(counter.rows(), QStringList());
    shop.db().setStatementGate({});
    QCOMPARE(shop.db().Query(u"SELECT total_changes()"_s).ReadField(1).toLongLong(), changes);
}
