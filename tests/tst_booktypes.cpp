/*
 * Drives the book-type window through its boxes and buttons and checks both what the list shows
 * and what the database holds. Each test builds a fresh TestShop, seeds types and books straight
 * into the database where needed, then opens a BookTypeWindow on the shop's context with a
 * WindowDriver attached to the shop's message log. Every message box a press should raise is
 * registered with expectMessage before that press, with the reply the test wants. Each test ends
 * by asking the shop whether every expectation was met, and reports its problems if not.
 */
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include "catalogue/BookTypes.h"
#include "catalogue/gui/BookTypeWindow.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

// Title expected on every message box these tests register.
const QString kPrompt = u"提示信息："_s;

// Seeds a type without the window and returns the new row's id from lastInsertId, or -1 when
// BookTypes::AddType reports failure.
qint64 AddType(TestShop& shop, const QString& number, const QString& name) {
    return BookTypes::AddType(shop.db(), number, name) ? shop.db().lastInsertId() : -1;
}

// Reads the type name stored on each book, in the order of tsid, so the results line up with the
// order in which the tests added the books.
QStringList BookTypesOf(TestShop& shop) {
    QStringList types;
    for (ResultSet r = shop.db().Query(u"SELECT lx FROM tsk ORDER BY tsid"_s); !r.AtEnd(); r.MoveNext())
        types << r.FieldText(1);
    return types;
}

// The list as it shows: number and name of each row.
QStringList Rows(QTreeWidget* list) {
    // Column 0 is skipped; columns 1 and 2 hold number and name, joined by one space, e.g. "2
    // 言情类".
    QStringList rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        rows << list->topLevelItem(r)->text(1) + u' ' + list->topLevelItem(r)->text(2);
    return rows;
}

}  // namespace

// The list of book types: kept in display order, and a new name carried into every book of the old one.
class TestBookTypes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addsTypesInNumberOrderRepeatsAllowed();
    void addNeedsNumberAndName_data();
    void addNeedsNumberAndName();
    void renameCarriesIntoTheBooks();
    void renameIsAllOrNothing();
    void nothingSelectedChangesNothing();
    void deleteAsksAndBooksKeepTheirType();
};

void TestBookTypes::addsTypesInNumberOrderRepeatsAllowed() {
    TestShop shop;
    BookTypeWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    window.show();
    QCOMPARE(window.windowTitle(), u"图书类型管理窗口"_s);
    QCOMPARE(driver.text(u"操作员标签"_s), u"操作员："_s + shop.context().currentOperator);

    // Added out of order, "10" first and the pair for 2 twice, so that both the sorting and the
    // acceptance of repeats are exercised.
    for (const auto& [number, name] : {std::pair{u"10"_s, u"武侠类"_s},
                                       {u"2"_s, u"言情类"_s},
                                       {u"2"_s, u"言情类"_s},
                                       {u"1"_s, u"魔幻类"_s}}) {
        driver.fill(u"编号框"_s, number);
        driver.fill(u"类型框"_s, name);
        driver.press(u"添加按钮"_s);
    }
    // 2 before 10, as the numbers read; the same number and name twice is two types.
    auto* list = driver.find<QTreeWidget>(u"超级列表框1"_s);
    // A text sort would put "10" before "2"; this order shows the numbers are compared as numbers.
    QCOMPARE(Rows(list), (QStringList{u"1 魔幻类"_s, u"2 言情类"_s, u"2 言情类"_s, u"10 武侠类"_s}));
    // TypeNames follows the same display order as the list.
    QCOMPARE(BookTypes::TypeNames(shop.db()),
             (QStringList{u"魔幻类"_s, u"言情类"_s, u"言情类"_s, u"武侠类"_s}));
    // The number box takes digits only.
    driver.fill(u"编号框"_s, QString());
    // keyClicks types each character as a real key press, so the box's input filter drops the 'a'
    // and leaves "12".
    QTest::keyClicks(driver.find<QLineEdit>(u"编号框"_s), u"1a2"_s);
    QCOMPARE(driver.text(u"编号框"_s), u"12"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookTypes::addNeedsNumberAndName_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // One row per missing field: each names the message expected and the box that should then hold
    // focus.
    QTest::newRow("没有编号") << QString() << u"武侠类"_s
                              << u"请先填好要添加的类型编号，编号为显示顺序，最好不要重复！"_s << u"编号框"_s;
    QTest::newRow("没有名称") << u"3"_s << QString() << u"请先填好要添加的类型名称！"_s << u"类型框"_s;
}

void TestBookTypes::addNeedsNumberAndName() {
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestShop shop;
    BookTypeWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    window.show();
    // The window must be active before the press, or QApplication::focusWidget gives nothing
    // useful to compare against the expected box.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    driver.fill(u"编号框"_s, number);
    driver.fill(u"类型框"_s, name);
    driver.expectMessage(QMessageBox::Information, message, QMessageBox::Ok, kPrompt);
    driver.press(u"添加按钮"_s);
    // A refused add must leave tslx empty.
    QCOMPARE(shop.db().Query(u"SELECT count(*) FROM tslx"_s).Number(), 0.0);
    QCOMPARE(QApplication::focusWidget(), driver.find(focus));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookTypes::renameCarriesIntoTheBooks() {
    TestShop shop;
    AddType(shop, u"1"_s, u"魔幻类"_s);
    AddType(shop, u"2"_s, u"武侠类"_s);
    // Two books of the type to be renamed and one of another type, to show only matching books
    // change.
    shop.addBook(u"1-1"_s, u"甲"_s, 0.5, QDate(2026, 1, 1), u"魔幻类"_s);
    shop.addBook(u"2-1"_s, u"乙"_s, 0.5, QDate(2026, 1, 1), u"武侠类"_s);
    shop.addBook(u"3-1"_s, u"丙"_s, 0.5, QDate(2026, 1, 1), u"魔幻类"_s);
    BookTypeWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    window.show();
    auto* list = driver.find<QTreeWidget>(u"超级列表框1"_s);

    // Choosing a row fills the boxes; a new number and name go to the type and the name to its books.
    list->setCurrentItem(list->topLevelItem(0));
    QCOMPARE(driver.text(u"编号框"_s), u"1"_s);
    QCOMPARE(driver.text(u"类型框"_s), u"魔幻类"_s);
    driver.fill(u"编号框"_s, u"5"_s);
    driver.fill(u"类型框"_s, u"奇幻类"_s);
    driver.expectMessage(QMessageBox::Information,
                         u"图书类型修改成功！库里所有原为［魔幻类］的图书都改为［奇幻类］了！"_s,
                         QMessageBox::Ok, kPrompt);
    driver.press(u"修改按钮"_s);
    // The renamed type moves after "2" because its number is now 5.
    QCOMPARE(Rows(list), (QStringList{u"2 武侠类"_s, u"5 奇幻类"_s}));
    // Books 1-1 and 3-1 take the new name; 2-1 keeps its own.
    QCOMPARE(BookTypesOf(shop), (QStringList{u"奇幻类"_s, u"武侠类"_s, u"奇幻类"_s}));

    // Nothing edited: the same type again, the books untouched.
    list->setCurrentItem(list->topLevelItem(0));
    driver.expectMessage(QMessageBox::Information,
                         u"图书类型修改成功！库里所有原为［武侠类］的图书都改为［武侠类］了！"_s,
                         QMessageBox::Ok, kPrompt);
    driver.press(u"修改按钮"_s);
    QCOMPARE(Rows(list), (QStringList{u"2 武侠类"_s, u"5 奇幻类"_s}));
    QCOMPARE(BookTypesOf(shop), (QStringList{u"奇幻类"_s, u"武侠类"_s, u"奇幻类"_s}));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookTypes::renameIsAllOrNothing() {
    TestShop shop;
    const qint64 id = AddType(shop, u"1"_s, u"魔幻类"_s);
    shop.addBook(u"1-1"_s, u"甲"_s, 0.5, QDate(2026, 1, 1), u"魔幻类"_s);
    // The books cannot be changed (another program holds them, say): the type keeps its number and name.
    QVERIFY(shop.db().Execute(
        u"CREATE TRIGGER refuse BEFORE UPDATE ON tsk BEGIN SELECT RAISE(ABORT, 'held elsewhere'); END"_s));
    BookTypeWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    window.show();
    auto* list = driver.find<QTreeWidget>(u"超级列表框1"_s);
    list->setCurrentItem(list->topLevelItem(0));
    driver.fill(u"编号框"_s, u"7"_s);
    driver.fill(u"类型框"_s, u"奇幻类"_s);
    // The failure is reported as an error on the book table rather than as success.
    driver.expectMessage(QMessageBox::Information, u"修改图书库时出错！"_s, QMessageBox::Ok, kPrompt);
    driver.press(u"修改按钮"_s);
    const ResultSet type = shop.db().Query(u"SELECT bh, mc FROM tslx WHERE id = ?"_s, {id});
    // The type row read back by id still has number 1 and its old name, so the type update did not
    // survive the failed book update.
    QCOMPARE(type.FieldText(1) + type.FieldText(2), u"1魔幻类"_s);
    QCOMPARE(BookTypesOf(shop), QStringList{u"魔幻类"_s});
    // No transaction may be left open after the failure.
    QVERIFY(!shop.db().inTransaction());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookTypes::nothingSelectedChangesNothing() {
    TestShop shop;
    AddType(shop, u"1"_s, u"魔幻类"_s);
    BookTypeWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    window.show();
    // The boxes are filled but no row is chosen, so modify and delete both have no type to act on
    // and each reports its own error.
    driver.fill(u"编号框"_s, u"3"_s);
    driver.fill(u"类型框"_s, u"奇幻类"_s);
    driver.expectMessage(QMessageBox::Information, u"修改图书类型库时出错！"_s, QMessageBox::Ok, kPrompt);
    driver.press(u"修改按钮"_s);
    driver.expectMessage(QMessageBox::Information, u"删除数据时出错！"_s, QMessageBox::Ok, kPrompt);
    driver.press(u"删除按钮"_s);
    QCOMPARE(BookTypes::TypeNames(shop.db()), QStringList{u"魔幻类"_s});
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookTypes::deleteAsksAndBooksKeepTheirType() {
    TestShop shop;
    AddType(shop, u"1"_s, u"魔幻类"_s);
    AddType(shop, u"2"_s, u"武侠类"_s);
    shop.addBook(u"1-1"_s, u"甲"_s, 0.5, QDate(2026, 1, 1), u"魔幻类"_s);
    BookTypeWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    window.show();
    auto* list = driver.find<QTreeWidget>(u"超级列表框1"_s);
    const QString question = u"不推荐使用删除功能，尤其是对已经使过的类型！是否确定要删除此类型！"_s;

    list->setCurrentItem(list->topLevelItem(0));
    // The warning is answered No, which must leave both rows in place.
    driver.expectMessage(QMessageBox::Warning, question, QMessageBox::No, kPrompt);
    driver.press(u"删除按钮"_s);
    QCOMPARE(Rows(list), (QStringList{u"1 魔幻类"_s, u"2 武侠类"_s}));

    list->setCurrentItem(list->topLevelItem(0));
    // Answered Yes, the delete goes ahead and a second box confirms it cannot be undone.
    driver.expectMessage(QMessageBox::Warning, question, QMessageBox::Yes, kPrompt);
    driver.expectMessage(QMessageBox::Information, u"数据已经删除，将不可恢复！"_s, QMessageBox::Ok, kPrompt);
    driver.press(u"删除按钮"_s);
    QCOMPARE(Rows(list), QStringList{u"2 武侠类"_s});
    // The book of the deleted type still carries its old type name.
    QCOMPARE(BookTypesOf(shop), QStringList{u"魔幻类"_s});
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

QTEST_MAIN(TestBookTypes)
#include "tst_booktypes.moc"
