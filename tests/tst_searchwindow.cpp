#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QtTest>

#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "app/gui/VisualStyle.h"
#include "members/gui/SearchWindow.h"
#include "rentals/gui/RentalWindow.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPrompt = u"提示信息："_s;
const QString kDatabaseTrouble =
    u"数据库被其它程序所占用或是已损坏，可能是您电脑有病毒！请重启！如果还不行请找作者处理！"_s;

// Members, entered out of number order: M3 张小三 (ZXS), M1 张三 (ZS), M2 李四 (LS), M4 王五 (WW),
// M5 O'Brien. Books: B3 天龙八部 and B1 天涯 in stock, B2 天下 lent, B4 天外 lost, B5 天空 being mended,
// B6 射雕 in stock.
void FillShop(TestShop& shop) {
    const char* members[][2] = {
        {"M3", "张小三"}, {"M1", "张三"}, {"M2", "李四"}, {"M4", "王五"}, {"M5", "O'Brien"}};
    for (const auto& m : members)
        QVERIFY(shop.addMember(QString::fromUtf8(m[0]), QString::fromUtf8(m[1])) > 0);
    QCOMPARE(shop.db().Query(u"SELECT xmpy FROM hyk WHERE hyid = 'M1'"_s).FieldText(1), u"ZS"_s);
    const char* books[][3] = {{"B3", "天龙八部", "在库"}, {"B1", "天涯", "在库"},   {"B2", "天下", "出借"},
                              {"B4", "天外", "丢失"},     {"B5", "天空", "修补中"}, {"B6", "射雕", "在库"}};
    for (const auto& b : books) {
        QVERIFY(shop.addBook(QString::fromUtf8(b[0]), QString::fromUtf8(b[1])) > 0);
        QVERIFY(shop.db().Execute(u"UPDATE tsk SET cjh = ? WHERE tsid = ?"_s,
                                  {QString::fromUtf8(b[2]), QString::fromUtf8(b[0])}));
    }
}

// One search window, shown, driven by its controls.
class Search {
public:
    Search(TestShop& shop, SearchWindow::Mode mode)
        : window(shop.context(), mode), driver(&window, &shop.messages()) {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qFatal("the search window was not shown");
    }

    QTreeWidget* list() {
        return driver.find<QTreeWidget>(window.searchesBooks() ? u"图书列表框"_s : u"会员列表框"_s);
    }
    // Chooses entry `by` of 组合框1 (-1: none, as the window opens), types the text and presses 查找.
    void run(int by, const QString& text) {
        driver.find<QComboBox>(u"组合框1"_s)->setCurrentIndex(by);
        driver.fill(u"编辑框1"_s, text);
        driver.press(u"查找"_s);
    }
    // The numbers (column 1) of the rows shown.
    QStringList numbers() {
        QStringList texts;
        for (int r = 0; r < list()->topLevelItemCount(); ++r) texts << list()->topLevelItem(r)->text(1);
        return texts;
    }
    // A double-click as the mouse makes it: the first click, then the second one.
    void doubleClick(int row) {
        const QPoint at = list()->visualItemRect(list()->topLevelItem(row)).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    }

    SearchWindow window;
    WindowDriver driver;
};

}  // namespace

// The search window: members and books in stock by a part of the name or of its pinyin initials, and
// the number picked there looked up at the counter.
class TestSearchWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensForItsMode();
    void findsMembers_data();
    void findsMembers();
    void findsOnlyBooksInStock_data();
    void findsOnlyBooksInStock();
    void emptyTextKeepsTheRows();
    void failedSearchIsNotNoMatch();
    void picksTheNumberNotTheRecord();
    void textsShowWholeUnderEveryStyle();
    void counterLooksUpWhatWasPicked();
};

void TestSearchWindow::opensForItsMode() {
    TestShop shop;
    shop.context().currentOperator = u"书店员工"_s;
    // The counter's book searches books; the counter's member and the member to top up members.
    const struct {
        SearchWindow::Mode mode;
        bool books;
    } modes[] = {{SearchWindow::Mode::CounterMember, false},
                 {SearchWindow::Mode::TopUpMember, false},
                 {SearchWindow::Mode::CounterBook, true}};
    for (const auto& mode : modes) {
        Search search(shop, mode.mode);
        SearchWindow& w = search.window;
        QCOMPARE(w.objectName(), u"SearchWindow"_s);
        QCOMPARE(w.windowTitle(), u"查找窗口"_s);
        QCOMPARE(w.height(), 336);
        QCOMPARE(w.mode(), mode.mode);
        QCOMPARE(w.searchesBooks(), mode.books);
        QCOMPARE(search.driver.find(u"图书列表框"_s)->isVisible(), mode.books);
        QCOMPARE(search.driver.find(u"会员列表框"_s)->isVisible(), !mode.books);
        QCOMPARE(search.list()->topLevelItemCount(), 0);
        auto* by = search.driver.find<QComboBox>(u"组合框1"_s);
        QCOMPARE(by->count(), 2);
        QCOMPARE(by->itemText(0), u"按拼音查找"_s);
        QCOMPARE(by->itemText(1), u"按名称查找"_s);
        QCOMPARE(by->currentIndex(), -1);
        QCOMPARE(search.driver.text(u"操作员标签"_s), u"操作员：书店员工"_s);
        QVERIFY(w.pickedNumber().isEmpty());
    }

    Search members(shop, SearchWindow::Mode::CounterMember);
    QStringList titles;
    for (int c = 0; c < members.list()->columnCount(); ++c) titles << members.list()->headerItem()->text(c);
    QCOMPARE(titles, (QStringList{QString(), u"会员编号"_s, u"会员名称"_s, u"会员类型"_s, u"帐户余额"_s,
                                  u"联系号码"_s}));
    Search books(shop, SearchWindow::Mode::CounterBook);
    titles.clear();
    for (int c = 0; c < books.list()->columnCount(); ++c) titles << books.list()->headerItem()->text(c);
    QCOMPARE(titles, (QStringList{QString(), u"图书编号"_s, u"书      名"_s, u"图书类型"_s, u"书架位置"_s}));

    // Typed Latin letters become capitals, as the initials are stored; other letters stay as typed, since
    // LIKE matches them only in their own case.
    members.driver.fill(u"编辑框1"_s, u"zs"_s);
    QCOMPARE(members.driver.text(u"编辑框1"_s), u"ZS"_s);
    QTest::keyClicks(members.driver.find<QLineEdit>(u"编辑框1"_s), u"x"_s);
    QCOMPARE(members.driver.text(u"编辑框1"_s), u"ZSX"_s);
    members.driver.fill(u"编辑框1"_s, u"josé"_s);
    QCOMPARE(members.driver.text(u"编辑框1"_s), u"JOSé"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestSearchWindow::findsMembers_data() {
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    // By number, whatever the order of entry.
    QTest::newRow("未选：按名称") << -1 << u"张"_s << QStringList{u"M1"_s, u"M3"_s};
    QTest::newRow("按名称") << 1 << u"三"_s << QStringList{u"M1"_s, u"M3"_s};
    QTest::newRow("未选：拼音不算") << -1 << u"ZS"_s << QStringList{};
    QTest::newRow("按拼音 S") << 0 << u"S"_s << QStringList{u"M1"_s, u"M2"_s, u"M3"_s};
    QTest::newRow("按拼音 ZS") << 0 << u"ZS"_s << QStringList{u"M1"_s};
    QTest::newRow("按拼音小写") << 0 << u"zs"_s << QStringList{u"M1"_s};
    QTest::newRow("% 通配") << -1 << u"张%三"_s << QStringList{u"M1"_s, u"M3"_s};
    QTest::newRow("_ 通配") << -1 << u"张_三"_s << QStringList{u"M3"_s};
    QTest::newRow("引号") << 1 << u"O'B"_s << QStringList{u"M5"_s};
    QTest::newRow("引号不破语句") << 1 << u"' OR ''='"_s << QStringList{};
    QTest::newRow("没有") << 1 << u"赵"_s << QStringList{};
}

void TestSearchWindow::findsMembers() {
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    TestShop shop;
    FillShop(shop);
    Search search(shop, SearchWindow::Mode::CounterMember);
    search.run(by, text);
    QCOMPARE(search.numbers(), numbers);
    if (!numbers.isEmpty()) {
        const QTreeWidgetItem* row = search.list()->topLevelItem(0);
        const qint64 id = shop.db().Query(u"SELECT id FROM hyk WHERE hyid = ?"_s, {numbers.first()}).Number();
        QCOMPARE(row->text(0), u"  "_s + QString::number(id));
        QCOMPARE(row->text(3), u"初级会员"_s);
        QCOMPARE(row->text(4), u"0"_s);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestSearchWindow::findsOnlyBooksInStock_data() {
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    // 天下 (lent), 天外 (lost) and 天空 (being mended) are never found.
    QTest::newRow("未选：按书名") << -1 << u"天"_s << QStringList{u"B1"_s, u"B3"_s};
    QTest::newRow("按书名") << 1 << u"天外"_s << QStringList{};
    QTest::newRow("按拼音") << 0 << u"T"_s << QStringList{u"B1"_s, u"B3"_s};
    QTest::newRow("按拼音 SD") << 0 << u"SD"_s << QStringList{u"B6"_s};
    QTest::newRow("_ 通配") << -1 << u"天__部"_s << QStringList{u"B3"_s};
    QTest::newRow("只有 %") << -1 << u"%"_s << QStringList{u"B1"_s, u"B3"_s, u"B6"_s};
}

void TestSearchWindow::findsOnlyBooksInStock() {
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    TestShop shop;
    FillShop(shop);
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET wz = 'A-3' WHERE tsid = 'B3'"_s));
    Search search(shop, SearchWindow::Mode::CounterBook);
    search.run(by, text);
    QCOMPARE(search.numbers(), numbers);
    if (numbers.contains(u"B3"_s)) {
        const QTreeWidgetItem* row = search.list()->topLevelItem(numbers.indexOf(u"B3"_s));
        QCOMPARE((QStringList{row->text(2), row->text(3), row->text(4)}),
                 (QStringList{u"天龙八部"_s, u"小说"_s, u"A-3"_s}));
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestSearchWindow::emptyTextKeepsTheRows() {
    TestShop shop;
    FillShop(shop);
    Search search(shop, SearchWindow::Mode::CounterMember);
    // Enter in the box searches as 查找 does.
    search.driver.typeAndEnter(u"编辑框1"_s, u"张"_s);
    QCOMPARE(search.numbers(), (QStringList{u"M1"_s, u"M3"_s}));
    search.driver.fill(u"编辑框1"_s, QString());
    search.driver.press(u"查找"_s);
    QTest::keyClick(search.driver.find<QLineEdit>(u"编辑框1"_s), Qt::Key_Return);
    QCOMPARE(search.numbers(), (QStringList{u"M1"_s, u"M3"_s}));
    QVERIFY(search.window.isVisible());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestSearchWindow::failedSearchIsNotNoMatch() {
    for (const SearchWindow::Mode mode :
         {SearchWindow::Mode::CounterMember, SearchWindow::Mode::CounterBook}) {
        TestShop shop;
        FillShop(shop);
        Search search(shop, mode);
        const QString common = mode == SearchWindow::Mode::CounterBook ? u"天"_s : u"张"_s;
        search.run(-1, common);
        QCOMPARE(search.numbers().size(), 2);
        // A text longer than a search takes is refused as such, not shown as "nothing found".
        shop.messages().expect(QMessageBox::Information, u"查找的内容太长了！"_s, QMessageBox::Ok, kPrompt);
        search.run(-1, QString(20000, QChar(0x5F20)));
        QCOMPARE(search.numbers(), QStringList{});
        search.run(-1, common);
        QCOMPARE(search.numbers().size(), 2);
        // The database goes away (another program holds it): the window says so and shows no rows of
        // the search before.
        shop.db().CloseDatabase();
        shop.messages().expect(QMessageBox::Warning, kDatabaseTrouble, QMessageBox::Ok, kPrompt);
        search.driver.press(u"查找"_s);
        QCOMPARE(search.numbers(), QStringList{});
        QVERIFY(search.window.pickedNumber().isEmpty());
        QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    }
}

void TestSearchWindow::picksTheNumberNotTheRecord() {
    TestShop shop;
    FillShop(shop);
    {
        // A double-click on a row: its number, not its record id (M1 is record 2).
        Search search(shop, SearchWindow::Mode::CounterMember);
        search.run(-1, u"张"_s);
        QCOMPARE(search.list()->topLevelItem(0)->text(0), u"  2"_s);
        search.doubleClick(0);
        QCOMPARE(search.window.result(), int(QDialog::Accepted));
        QVERIFY(!search.window.isVisible());
        QCOMPARE(search.window.pickedNumber(), u"M1"_s);
    }
    {
        // From the keyboard: Enter searches, Tab goes to the first row found, Enter on a row picks it.
        Search search(shop, SearchWindow::Mode::CounterBook);
        search.driver.typeAndEnter(u"编辑框1"_s, u"天"_s);
        auto* box = search.driver.find<QLineEdit>(u"编辑框1"_s);
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(search.list()->hasFocus());
        QTest::keyClick(search.list(), Qt::Key_Down);
        QTest::keyClick(search.list(), Qt::Key_Return);
        QCOMPARE(search.window.result(), int(QDialog::Accepted));
        QCOMPARE(search.window.pickedNumber(), u"B3"_s);
    }
    {
        // 退出, and the close box: nothing picked.
        Search search(shop, SearchWindow::Mode::CounterMember);
        search.run(-1, u"张"_s);
        search.driver.press(u"退出"_s);
        QCOMPARE(search.window.result(), int(QDialog::Rejected));
        QVERIFY(!search.window.isVisible());
        QVERIFY(search.window.pickedNumber().isEmpty());
        Search closed(shop, SearchWindow::Mode::CounterMember);
        closed.run(-1, u"张"_s);
        QVERIFY(closed.window.close());
        QCOMPARE(closed.window.result(), int(QDialog::Rejected));
        QVERIFY(closed.window.pickedNumber().isEmpty());
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Clipped texts: a column narrower than its longest value or its title, a list that scrolls sideways.
void TestSearchWindow::textsShowWholeUnderEveryStyle() {
    TestShop shop;
    const QString longName(10, QChar(0x9F98));
    QVERIFY(shop.addMember(u"A123456789"_s, longName, u"初级会员"_s, -99999.99) > 0);
    QVERIFY(shop.db().Execute(u"UPDATE hyk SET id = 999999, lxhm = '0571-88886666'"_s));
    QVERIFY(shop.addBook(u"B123456789"_s, longName) > 0);
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET id = 999999, lx = '武侠小说类', wz = '0123456789'"_s));
    const auto plainAgain = qScopeGuard([] { ApplyVisualStyle(*qApp, 0); });

    const QStringList styles = VisualStyleNames();
    for (int style = 0; style < styles.size(); ++style) {
        ApplyVisualStyle(*qApp, style);
        QSize size;
        for (const SearchWindow::Mode mode :
             {SearchWindow::Mode::CounterMember, SearchWindow::Mode::CounterBook}) {
            Search search(shop, mode);
            const QString where =
                styles[style] + (mode == SearchWindow::Mode::CounterBook ? u" 租借图书"_s : u" 租借会员"_s);
            search.run(1, longName);
            QCOMPARE(search.list()->topLevelItemCount(), 1);
            QCoreApplication::processEvents();
            QTreeWidget* list = search.list();
            const QAbstractItemView* view = list;  // the width the view itself asks for a column's cells
            for (int c = 0; c < list->columnCount(); ++c) {
                QVERIFY2(list->columnWidth(c) >= view->sizeHintForColumn(c), qPrintable(where));
                QVERIFY2(list->columnWidth(c) >= list->header()->sectionSizeHint(c), qPrintable(where));
            }
            QVERIFY2(list->header()->length() <= list->viewport()->width(), qPrintable(where));
            QCOMPARE(search.window.height(), 336);
            // The same window in both modes.
            if (size.isValid()) QCOMPARE(search.window.size(), size);
            size = search.window.size();
            for (QWidget* widget : search.window.findChildren<QWidget*>()) {
                if (!widget->isVisible()) continue;
                if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
                    !qobject_cast<QComboBox*>(widget))
                    continue;
                QVERIFY2(widget->width() >= widget->sizeHint().width(),
                         qPrintable(where + u' ' + widget->objectName()));
            }
        }
    }
}

void TestSearchWindow::counterLooksUpWhatWasPicked() {
    TestShop shop;
    FillShop(shop);
    QVERIFY(shop.addRental(u"M1"_s, u"B2"_s, QDate(2026, 3, 1)) > 0);
    MainWindow main(shop.context());

    // The counter from 租借管理, modal; in it, 查找会员 opens the search window modally over it.
    shop.modals().expect([&](QDialog* counter) {
        WindowDriver rental(counter, &shop.messages());
        // 退出 in the search window: the counter stays as it was.
        shop.modals().expect([](QDialog* search) { WindowDriver(search).press(u"退出"_s); });
        rental.press(u"查找会员"_s);
        QCOMPARE(rental.text(u"会员编号"_s), QString());

        shop.modals().expect([&](QDialog* dialog) {
            auto* search = qobject_cast<SearchWindow*>(dialog);
            QVERIFY(search);
            QCOMPARE(search->parentWidget(), counter);
            QCOMPARE(search->mode(), SearchWindow::Mode::CounterMember);
            WindowDriver driver(search);
            QVERIFY(driver.find(u"会员列表框"_s)->isVisible());
            driver.find<QComboBox>(u"组合框1"_s)->setCurrentIndex(0);
            driver.typeAndEnter(u"编辑框1"_s, u"ZS"_s);
            auto* list = driver.find<QTreeWidget>(u"会员列表框"_s);
            QCOMPARE(list->topLevelItemCount(), 1);
            const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
        rental.press(u"查找会员"_s);
        QCOMPARE(rental.text(u"会员编号"_s), u"M1"_s);
        QCOMPARE(rental.text(u"姓名框"_s), u"张三"_s);
        const QVector<RentalListRow> rows = qobject_cast<RentalWindow*>(counter)->listRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().bookNumber, u"B2"_s);
        counter->reject();
    });
    main.commands()->menuEntry(u"租借管理(&J)"_s)->trigger();

    // The counter opened for a member beside the list: 查找图书 searches books in stock, and the book
    // picked fills the book panel.
    main.openMemberRentals(u"M2"_s);
    QPointer<RentalWindow> counter = shop.windows().last<RentalWindow>();
    QVERIFY(counter);
    WindowDriver rental(counter, &shop.messages());
    shop.modals().expect([](QDialog* dialog) {
        auto* search = qobject_cast<SearchWindow*>(dialog);
        QCOMPARE(search->mode(), SearchWindow::Mode::CounterBook);
        WindowDriver driver(search);
        QVERIFY(driver.find(u"图书列表框"_s)->isVisible());
        QVERIFY(!driver.find(u"会员列表框"_s)->isVisible());
        driver.typeAndEnter(u"编辑框1"_s, u"天"_s);
        auto* list = driver.find<QTreeWidget>(u"图书列表框"_s);
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(1));
        QTest::keyClick(list, Qt::Key_Return);
    });
    rental.press(u"查找图书"_s);
    QCOMPARE(rental.text(u"图书编号框"_s), u"B3"_s);
    QCOMPARE(rental.text(u"书名框"_s), u"天龙八部"_s);
    QCOMPARE(rental.text(u"会员编号"_s), u"M2"_s);
    QCOMPARE(shop.modals().opened(),
             (QStringList{u"RentalWindow"_s, u"SearchWindow"_s, u"SearchWindow"_s, u"SearchWindow"_s}));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
