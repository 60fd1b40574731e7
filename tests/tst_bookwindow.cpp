/*
 * Exercises the book window by driving it like an operator, through a TestShop that supplies the
 * database, settings, a date and seams that intercept message boxes, modal dialogs and opened
 * windows. Each slot builds a fresh shop, opens a BookWindow in Add or Modify mode through
 * BookForm, and fills boxes by object name. Every expected message is announced to the shop before
 * the press that raises it, and the tsk table is then read back through BookNumbers and Book. Each
 * test ends by asking the shop whether every announced message or modal was met and nothing else
 * appeared. Data-driven slots pair a _data method that declares columns and rows with a body that
 * reads them by QFETCH. Some slots reach the window through MainWindow's menu, tool bar, roll-up
 * menu or list.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTreeWidget>
#include <QtTest>

#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "app/gui/VisualStyle.h"
#include "catalogue/BookRecords.h"
#include "catalogue/BookTypes.h"
#include "catalogue/gui/BookWindow.h"
#include "data/Log.h"
#include "gui/FailureMessages.h"
#include "gui/RollUpMenu.h"
#include "lists/gui/ListModes.h"
#include "lists/gui/MainList.h"
#include "support/DrivenWindow.h"
#include "support/StorageFaults.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

// Title of information and question boxes. Some expectations below use the same words without the
// trailing colon (save, delete refusal, list save), so the two spellings must stay distinct.
const QString kPrompt = u"提示信息："_s;
// Message for a last copy number below the first. It is raised both when the last box is left and
// when the add is pressed.
const QString kRangeInverted = u"自动编号出错！结束编号一定要比起始编号大才对！请换过来！不明白请看帮助！"_s;
// Message for a missing book number or title.
const QString kRequired = u"图书编号和书名是必填的！！"_s;
const QString kAdded = u"图书添加成功！恭喜！恭喜！"_s;
const QString kAddFailed = u"图书添加出错，请重新来过！"_s;
const QString kSaveFailed = u"图书修改不成功！可能是数据库正在被其它程序占用！"_s;
const QString kSaved = u"图书信息修改成功！恭喜！恭喜！"_s;
// The delete confirmation, asked with no icon and Yes/No buttons.
const QString kReallyDelete = u"图书删除后将不可恢复，是否真的要删除"_s;
// Question asked when a window with unsaved input is closed by Escape.
const QString kCloseUnsaved = u"填写的内容还没有保存，关闭窗口就没有了。真的要关闭吗？"_s;

// Builds the warning for a copy number already in use. The copy is inserted exactly as passed, so
// a leading space typed in the number box shows up inside the message, as the " 0012" rows expect.
QString Taken(const QString& copy) {
    return u"图书编号 ［"_s + copy + u" ］已经被使用，清换个编号！"_s;
}

// Drives one book window the way the operator does.
class BookForm : public DrivenWindow<BookWindow> {
public:
    // Forwards to DrivenWindow. The number is left empty for Add mode and is the book's tsid for
    // Modify mode.
    BookForm(TestShop& shop, BookWindow::Mode mode, const QString& number = QString())
        : DrivenWindow(shop, mode, number) {}

    // The book-type combo box, looked up by object name on each call.
    QComboBox* types() { return find<QComboBox>(u"组合框1"_s); }
    // A new book: its number, title and copy range.
    void book(const QString& number, const QString& title, const QString& first = u"1"_s,
              const QString& last = u"1"_s) {
        // Fills the number, title and copy-range boxes in this order. With the defaults the run is
        // the single copy number-1.
        fill(u"图书编号框"_s, number);
        fill(u"书名框"_s, title);
        fill(u"变量框1"_s, first);
        fill(u"变量框2"_s, last);
    }
    // Item texts in display order, compared against Types() to check the ordering of the list.
    QStringList typeItems() {
        QStringList items;
        for (int i = 0; i < types()->count(); ++i) items << types()->itemText(i);
        return items;
    }
};

// Every tsid in insertion order (ORDER BY id), so expected lists follow the order in which books
// were added. Fields are numbered from 1.
QStringList BookNumbers(Database& db) {
    QStringList numbers;
    for (ResultSet r = db.Query(u"SELECT tsid FROM tsk ORDER BY id"_s); !r.AtEnd(); r.MoveNext())
        numbers << r.FieldText(1);
    return numbers;
}

// The stored columns of a book the window writes, as text, and its state.
QStringList Book(Database& db, const QString& tsid) {
    // The column order is fixed because tests index the result: mid(1, n) starts at sm, at(10) is
    // cjh and the last entry is bjcs.
    const ResultSet r = db.Query(
        u"SELECT rkrq, sm, smpy, lx, zz, dj, wz, bb, bz, zj, cjh, bjcs FROM tsk WHERE tsid = ?"_s, {tsid});
    // An unknown tsid gives an empty list, so comparing it with expected fields fails instead of
    // reading a missing row.
    if (r.AtEnd()) return {};
    // The first column is turned into ISO text (for example 2026-04-01), so the whole row compares
    // as strings. The remaining columns run from 2 up to fieldCount through FieldText.
    QStringList fields{r.ReadField(1).toDate().toString(Qt::ISODate)};
    for (int f = 2; f <= r.fieldCount(); ++f) fields << r.FieldText(f);
    return fields;
}

// Converts UTF-8 literals so expected type lists can be written as plain character strings.
QStringList Types(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names) list << QString::fromUtf8(name);
    return list;
}

// Empties tslx first, so only the given (number, name) pairs exist when a window reads the types.
void AddTypes(TestShop& shop, const QList<QPair<QString, QString>>& types) {
    QVERIFY(shop.db().Execute(u"DELETE FROM tslx"_s));
    for (const auto& [number, name] : types) QVERIFY(BookTypes::AddType(shop.db(), number, name));
}

}  // namespace

// Each private slot is one QtTest test, run in declaration order. A slot with a _data twin runs
// once per row of that data.
class TestBookWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensInItsTwoModes();
    void addRun_data();
    void addRun();
    void rangeChecks();
    void proposalAndClearTickAcrossRegistrations();
    void afterARunTheNextKeysGoToTheTitle();
    void escapeClosesOnlyThisWindowAskingForTypedInput();
    void addFailuresSayWhatHappened_data();
    void addFailuresSayWhatHappened();
    void badNumbersWriteNothing_data();
    void badNumbersWriteNothing();
    void savesAndMarksLost_data();
    void savesAndMarksLost();
    void saveAndLossMarkAreOneTransaction();
    void deleteRules_data();
    void deleteRules();
    void typeBoxFollowsTheTypesWindow();
    void boxesTakeWhatTheyShould();
    void newBookCommandOpensTheAddWindow();
    void listDoubleClickOpensTheBookAndShowsTheChange();
    void textsShowWholeUnderEveryStyle();
};

void TestBookWindow::opensInItsTwoModes() {
    // A fixed shop date, so the Add window's default stock date can be compared exactly.
    TestShop shop(QDate(2026, 5, 6));
    shop.context().currentOperator = u"书店员工"_s;
    // Type numbers 10, 2 and 1 are inserted out of order to show the box sorts by number as a
    // value. A text sort would put 10 before 2.
    AddTypes(shop, {{u"10"_s, u"武侠类"_s}, {u"2"_s, u"言情类"_s}, {u"1"_s, u"魔幻类"_s}});
    // The stored proposal for the next book number, which the Add window shows in its number box.
    shop.settings().WriteSetting(u"编号"_s, u"图书编号"_s, u"0012"_s);
    {
        BookForm add(shop, BookWindow::Mode::Add);
        BookWindow& w = add.window();
        QCOMPARE(w.objectName(), u"BookWindow"_s);
        QCOMPARE(w.windowTitle(), u"图书登记窗口"_s);
        QCOMPARE(w.mode(), BookWindow::Mode::Add);
        // Both modes keep the same height.
        QCOMPARE(w.height(), 339);
        QCOMPARE(add.text(u"图书编号框"_s), u"0012"_s);
        QCOMPARE(add.find<QDateEdit>(u"日期框1"_s)->date(), QDate(2026, 5, 6));
        QCOMPARE(add.text(u"变量框1"_s), u"1"_s);
        QCOMPARE(add.text(u"租金框"_s), u"1.00"_s);
        QCOMPARE(add.text(u"单价框"_s), u"0.00"_s);
        QCOMPARE(add.text(u"添加"_s), u"添  加"_s);
        QCOMPARE(add.text(u"清除"_s), u"清除"_s);
        QVERIFY(!add.find(u"删除"_s)->isVisible());
        QVERIFY(add.find(u"变量框2"_s)->isVisible());
        QVERIFY(!add.types()->isEditable());
        // Sorted by type number: 1 魔幻类, 2 言情类, 10 武侠类. The first item is also the preselected one.
        QCOMPARE(add.typeItems(), Types({"魔幻类", "言情类", "武侠类"}));
        QCOMPARE(add.types()->currentText(), u"魔幻类"_s);
        QCOMPARE(add.text(u"操作员标签"_s), u"操作员：书店员工"_s);
    }

    // The third argument is what the Modify window later shows in the rent box. The type 旧武侠 is
    // not among the tslx types.
    QVERIFY(shop.addBook(u"0007-1"_s, u"天龙八部"_s, 0.5, QDate(2025, 2, 3), u"旧武侠"_s) > 0);
    // Sets the columns addBook does not take, including a remark with a newline that must reach
    // the plain-text box unchanged.
    QVERIFY(
        shop.db().Execute(u"UPDATE tsk SET smpy = 'TLBB2', bz = '第二版\n缺一页', zz = '金庸', "
                          "wz = 'A-3', bb = '三联' WHERE tsid = '0007-1'"_s));
    BookForm modify(shop, BookWindow::Mode::Modify, u"0007-1"_s);
    BookWindow& w = modify.window();
    QVERIFY(w.hasBook());
    QCOMPARE(w.mode(), BookWindow::Mode::Modify);
    QCOMPARE(w.windowTitle(), u"修改图书信息"_s);
    QCOMPARE(w.height(), 339);
    QCOMPARE(modify.text(u"添加"_s), u"修 改"_s);
    QCOMPARE(modify.text(u"清除"_s), u"丢失"_s);
    QCOMPARE(modify.text(u"图书编号框"_s), u"0007-1"_s);
    // In Modify mode the number identifies the book, so its box is disabled.
    QVERIFY(!modify.find(u"图书编号框"_s)->isEnabled());
    // The copy-range boxes and one label have no use when a single copy is edited.
    for (const QString& hidden : {u"变量框1"_s, u"变量框2"_s, u"透明标签6"_s})
        QVERIFY2(!modify.find(hidden)->isVisible(), qPrintable(hidden));
    // 修 改, 删 除 and 退 出 from left to right.
    const int save = modify.find(u"添加"_s)->x(), del = modify.find(u"删除"_s)->x(),
              quit = modify.find(u"退出"_s)->x();
    // The delete button appears only in Modify mode; the Add check at the top shows it hidden.
    QVERIFY(modify.find(u"删除"_s)->isVisible());
    QVERIFY(save < del && del < quit);
    // The stored fields, the pinyin as stored and the type even when no longer in the list of types.
    QCOMPARE(modify.text(u"书名框"_s), u"天龙八部"_s);
    QCOMPARE(modify.text(u"书名拼音框"_s), u"TLBB2"_s);
    QCOMPARE(modify.find<QDateEdit>(u"日期框1"_s)->date(), QDate(2025, 2, 3));
    QCOMPARE(modify.text(u"租金框"_s), u"0.5"_s);
    QCOMPARE(modify.text(u"单价框"_s), u"20"_s);
    QCOMPARE(modify.text(u"作者框"_s), u"金庸"_s);
    QCOMPARE(modify.text(u"书架位置框"_s), u"A-3"_s);
    QCOMPARE(modify.text(u"图书版本框"_s), u"三联"_s);
    QCOMPARE(modify.find<QPlainTextEdit>(u"备注框"_s)->toPlainText(), u"第二版\n缺一页"_s);
    // The combo is editable in Modify mode, so a stored type that is missing from tslx can still
    // be shown. It is not added to the list, which stays at three.
    QVERIFY(modify.types()->isEditable());
    QCOMPARE(modify.types()->currentText(), u"旧武侠"_s);
    QCOMPARE(modify.typeItems().size(), 3);

    // A book that is gone by the time its window opens: said, and no window.
    shop.messages().expect(QMessageBox::Information, u"库里没有编号为［0007-9］的图书！"_s, QMessageBox::Ok,
                           kPrompt);
    // Built directly rather than through BookForm, because no window should appear. The message is
    // announced before construction since the constructor itself shows it.
    BookWindow gone(shop.context(), BookWindow::Mode::Modify, u"0007-9"_s);
    QVERIFY(!gone.hasBook());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Each row types a number and a copy range, then states the tsids stored afterwards and the number
// the box proposes next.
void TestBookWindow::addRun_data() {
    QTest::addColumn<QString>("number");  // as typed
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("before");  // books already in the shop
    QTest::addColumn<QStringList>("stored");  // every book afterwards
    QTest::addColumn<QString>("taken");       // the copy the message names; empty: the run is stored
    QTest::addColumn<QString>("proposal");    // the number the box shows afterwards

    // Default single copy. The proposal increments 0012 to 0013 and keeps the zero padding.
    QTest::newRow("默认一本") << u"0012"_s << u"1"_s << u"1"_s << QStringList() << QStringList{u"0012-1"_s}
                              << QString() << u"0013"_s;
    // Copies 3 to 5 give three rows. The existing 0011-4 under another number does not interfere.
    QTest::newRow("三到五") << u"0012"_s << u"3"_s << u"5"_s << QStringList{u"0011-4"_s}
                            << QStringList{u"0011-4"_s, u"0012-3"_s, u"0012-4"_s, u"0012-5"_s} << QString()
                            << u"0013"_s;
    // One copy of the run is taken, so the whole run is refused: nothing new is stored and the
    // proposal stays 0012.
    QTest::newRow("0012-4已被使用") << u"0012"_s << u"3"_s << u"5"_s << QStringList{u"0012-4"_s}
                                    << QStringList{u"0012-4"_s} << u"0012-4"_s << u"0012"_s;
    // Surrounding spaces are trimmed before storing and before proposing.
    QTest::newRow("前后有空格") << u" 0012 "_s << u"1"_s << u"2"_s << QStringList()
                                << QStringList{u"0012-1"_s, u"0012-2"_s} << QString() << u"0013"_s;
    // After a refusal the untrimmed text remains: the message names " 0012-2" and the box still
    // holds " 0012".
    QTest::newRow("有空格已被使用") << u" 0012"_s << u"1"_s << u"2"_s << QStringList{u"0012-2"_s}
                                    << QStringList{u"0012-2"_s} << u" 0012-2"_s << u" 0012"_s;
    // Carry across digits with padding kept: 0099 becomes 0100.
    QTest::newRow("0099进位") << u"0099"_s << u"1"_s << u"1"_s << QStringList() << QStringList{u"0099-1"_s}
                              << QString() << u"0100"_s;
    // Without padding the number grows a digit: 99 becomes 100.
    QTest::newRow("99不丢位") << u"99"_s << u"1"_s << u"1"_s << QStringList() << QStringList{u"99-1"_s}
                              << QString() << u"100"_s;
    // A single-copy run need not start at 1: range 2..2 stores 7-2.
    QTest::newRow("7") << u"7"_s << u"2"_s << u"2"_s << QStringList() << QStringList{u"7-2"_s} << QString()
                       << u"8"_s;
    // A number that does not end in a usable digit run is proposed again unchanged.
    QTest::newRow("A001不变") << u"A001"_s << u"1"_s << u"1"_s << QStringList() << QStringList{u"A001-1"_s}
                              << QString() << u"A001"_s;
    // The existing a001-1 blocks A001-1, so copy numbers are compared without regard to case.
    QTest::newRow("大小写同号") << u"A001"_s << u"1"_s << u"1"_s << QStringList{u"a001-1"_s}
                                << QStringList{u"a001-1"_s} << u"A001-1"_s << u"A001"_s;
}

void TestBookWindow::addRun() {
    QFETCH(QString, number);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, before);
    QFETCH(QStringList, stored);
    QFETCH(QString, taken);
    QFETCH(QString, proposal);
    // The shop date becomes the stored stock date, the first field Book returns.
    TestShop shop(QDate(2026, 4, 1));
    AddTypes(shop, {{u"1"_s, u"武侠类"_s}, {u"2"_s, u"言情类"_s}});
    // Pre-existing books, added before the window opens so its checks see them.
    for (const QString& tsid : before) QVERIFY(shop.addBook(tsid, u"旧书"_s) > 0);

    BookForm form(shop, BookWindow::Mode::Add);
    // A title, author and remark with quotes, a per cent sign and an emoji are stored as typed.
    const QString title = u"O'Neil \"的\" 100%_😀"_s;
    form.book(number, title, first, last);
    // Index 1 is 言情类, since the types are ordered 1, 2.
    form.types()->setCurrentIndex(1);
    form.fill(u"作者框"_s, u"古'龙"_s);
    form.fill(u"租金框"_s, u"0.8"_s);
    form.fill(u"单价框"_s, u"25.50"_s);
    form.fill(u"书架位置框"_s, u"B-2"_s);
    form.fill(u"图书版本框"_s, u"初版"_s);
    form.find<QPlainTextEdit>(u"备注框"_s)->setPlainText(u"50%新"_s);
    // The expectation must be registered before the press, because the shop's message seam answers
    // the box during the press.
    if (taken.isEmpty())
        shop.messages().expect(QMessageBox::Information, kAdded, QMessageBox::Ok, kPrompt);
    else
        shop.messages().expect(QMessageBox::Warning, Taken(taken), QMessageBox::Ok, u"出错信息："_s);
    form.press(u"添加"_s);

    QCOMPARE(BookNumbers(shop.db()), stored);
    QCOMPARE(form.text(u"图书编号框"_s), proposal);
    if (taken.isEmpty()) {
        // Expected row after a stored run: the pinyin is derived from the title with Latin letters
        // upper-cased and 的 giving D. The price typed as 25.50 reads back as 25.5. The state is 在库
        // and bjcs is 0.
        QCOMPARE(Book(shop.db(), stored.constLast()),
                 (QStringList{u"2026-04-01"_s, title, u"O'NEIL \"D\" 100%_😀"_s, u"言情类"_s, u"古'龙"_s,
                              u"25.5"_s, u"B-2"_s, u"初版"_s, u"50%新"_s, u"0.8"_s, u"在库"_s, u"0"_s}));
    } else {
        // The form keeps everything for another try.
        QCOMPARE(form.text(u"书名框"_s), title);
        QCOMPARE(form.text(u"变量框2"_s), last);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::rangeChecks() {
    // A default shop with no types and no books.
    TestShop shop;
    BookForm form(shop, BookWindow::Mode::Add);
    WindowDriver& d = form.driver();

    // A first copy number below 1 becomes 1 when the box is left.
    for (const QString& low : {u"0"_s, u""_s, u"00"_s}) {
        // typeAndLeave moves focus away, so the box's leave handling runs. An empty box, 0 and 00
        // all count as below 1.
        d.typeAndLeave(u"变量框1"_s, low);
        QCOMPARE(form.text(u"变量框1"_s), u"1"_s);
    }
    // Leaving the last copy number below the first says so; both keep their numbers. Equal is fine.
    d.typeAndLeave(u"变量框1"_s, u"5"_s);
    // Announced before leaving the last box, because that leave raises the message.
    shop.messages().expect(QMessageBox::Information, kRangeInverted, QMessageBox::Ok, kPrompt);
    d.typeAndLeave(u"变量框2"_s, u"3"_s);
    // The check only warns: neither box is corrected.
    QCOMPARE(form.text(u"变量框1"_s), u"5"_s);
    QCOMPARE(form.text(u"变量框2"_s), u"3"_s);
    // Equal first and last numbers raise nothing; seamsSatisfied would report an unexpected box.
    d.typeAndLeave(u"变量框2"_s, u"5"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    // The add refuses an inverted range and puts the operator into the last copy number.
    form.book(u"0012"_s, u"围城"_s);
    // The last number is filled before the first, so the refusal under test comes from the add
    // press and not from leaving a box.
    form.fill(u"变量框2"_s, u"3"_s);
    form.fill(u"变量框1"_s, u"5"_s);
    shop.messages().expect(QMessageBox::Information, kRangeInverted, QMessageBox::Ok, kPrompt);
    form.press(u"添加"_s);
    // After the refusal the focus moves to the last copy box for correction.
    QVERIFY(form.box(u"变量框2"_s)->hasFocus());
    QVERIFY(BookNumbers(shop.db()).isEmpty());
    form.fill(u"变量框2"_s, u"5"_s);

    // A number and a title are needed; a number of spaces is none.
    for (const auto& [number, title] :
         {std::pair{u""_s, u"围城"_s}, {u"   "_s, u"围城"_s}, {u"0012"_s, u""_s}}) {
        form.book(number, title);
        shop.messages().expect(QMessageBox::Information, kRequired, QMessageBox::Ok, kPrompt);
        form.press(u"添加"_s);
    }

    // More than ten thousand copies at once are refused before anything is written; a first copy of 0
    // (left with a shortcut, not by leaving the box) is taken as 1.
    form.book(u"0012"_s, u"围城"_s, u"1"_s, u"10001"_s);
    shop.messages().expect(QMessageBox::Information, u"一次最多登记10000本，请分几次登记！"_s,
                           QMessageBox::Ok, kPrompt);
    form.press(u"添加"_s);
    form.fill(u"变量框2"_s, u"2"_s);
    form.fill(u"变量框1"_s, u"0"_s);
    shop.messages().expect(QMessageBox::Information, kAdded);
    // Alt+A presses the add button while focus stays in the first box, so that box's leave
    // correction never runs and the add itself must treat 0 as 1. QTRY_COMPARE polls until the
    // rows appear.
    QTest::keyClick(form.box(u"变量框1"_s), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(BookNumbers(shop.db()), (QStringList{u"0012-1"_s, u"0012-2"_s}));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    // Ten thousand copies are one run, one transaction.
    BookRecords::BookFields set;
    set.stocked = QDate(2026, 1, 1);
    set.title = u"全集"_s;
    set.priceText = u"0"_s;
    set.rentText = u"1"_s;
    // Calls the storage layer directly: copies 1 to 10000 inclusive are 10000 rows, and the result
    // reports that count.
    const Result<int> most = BookRecords::AddCopies(shop.db(), u"0013"_s, 1, 10000, set);
    QVERIFY(most.ok());
    QCOMPARE(most.value(), 10000);
    QCOMPARE(shop.db().Query(u"SELECT COUNT(*) FROM tsk WHERE sm = '全集'"_s).Number(), 10000.0);
    // 10001 copies fail with TooManyCopies, and 3..2 fails with RangeInverted, both without the
    // window.
    QVERIFY(BookRecords::AddCopies(shop.db(), u"0014"_s, 1, 10001, set)
                .failedWith(BookRecords::BookCase::TooManyCopies));
    QVERIFY(BookRecords::AddCopies(shop.db(), u"0014"_s, 3, 2, set)
                .failedWith(BookRecords::BookCase::RangeInverted));
    // No failed call leaves a transaction open behind it.
    QVERIFY(!shop.db().inTransaction());
}

void TestBookWindow::proposalAndClearTickAcrossRegistrations() {
    TestShop shop;
    AddTypes(shop, {{u"1"_s, u"武侠类"_s}, {u"2"_s, u"言情类"_s}});
    // Starts the proposal at 0098 to see it advance over two runs to 0100.
    shop.settings().WriteSetting(u"编号"_s, u"图书编号"_s, u"0098"_s);
    {
        BookForm form(shop, BookWindow::Mode::Add);
        QCOMPARE(form.text(u"图书编号框"_s), u"0098"_s);
        form.book(form.text(u"图书编号框"_s), u"射雕英雄传"_s, u"1"_s, u"3"_s);
        form.fill(u"作者框"_s, u"金庸"_s);
        form.fill(u"图书版本框"_s, u"新修版"_s);
        form.fill(u"租金框"_s, u"0.6"_s);
        form.fill(u"单价框"_s, u"30"_s);
        form.fill(u"书架位置框"_s, u"C-1"_s);
        form.find<QPlainTextEdit>(u"备注框"_s)->setPlainText(u"套装"_s);
        form.types()->setCurrentIndex(1);
        // In Add mode the 清除 check box clears the book's own fields after a stored run.
        form.driver().tick(u"清除"_s);
        shop.messages().expect(QMessageBox::Information, kAdded);
        form.press(u"添加"_s);
        // The book's own fields are emptied for the next book; what books of a delivery share stays.
        for (const QString& emptied : {u"书名框"_s, u"书名拼音框"_s, u"作者框"_s, u"图书版本框"_s})
            QCOMPARE(form.text(emptied), QString());
        QCOMPARE(form.find<QPlainTextEdit>(u"备注框"_s)->toPlainText(), QString());
        // The price returns to its default 0.00, while rent, shelf, type and range stay for the
        // next book of the delivery.
        QCOMPARE(form.text(u"单价框"_s), u"0.00"_s);
        QCOMPARE(form.text(u"租金框"_s), u"0.6"_s);
        QCOMPARE(form.text(u"书架位置框"_s), u"C-1"_s);
        QCOMPARE(form.types()->currentText(), u"言情类"_s);
        QCOMPARE(form.text(u"变量框2"_s), u"3"_s);

        // The next book of the delivery, under the proposed number.
        QCOMPARE(form.text(u"图书编号框"_s), u"0099"_s);
        form.fill(u"书名框"_s, u"神雕侠侣"_s);
        // Unticked, nothing is cleared, so the title stays after the second run.
        form.driver().tick(u"清除"_s, false);
        shop.messages().expect(QMessageBox::Information, kAdded);
        form.press(u"添加"_s);
        QCOMPARE(form.text(u"书名框"_s), u"神雕侠侣"_s);
        QCOMPARE(form.text(u"图书编号框"_s), u"0100"_s);
        // Copy 0099-3 exists because the range 1..3 stayed. Reading from sm: title, pinyin SDXL,
        // type 言情类, an empty author (cleared by the first run) and price 0 from the reset 0.00.
        QCOMPARE(Book(shop.db(), u"0099-3"_s).mid(1, 5),
                 (QStringList{u"神雕侠侣"_s, u"SDXL"_s, u"言情类"_s, QString(), u"0"_s}));
        // Closing with 退出 writes the proposal 0100 to the settings, checked just after the window
        // is gone.
        form.press(u"退出"_s);
        QVERIFY(!form.window().isVisible());
    }
    QCOMPARE(shop.settings().ReadSetting(u"编号"_s, u"图书编号"_s), u"0100"_s);
    // Six rows: two runs of three copies.
    QCOMPARE(BookNumbers(shop.db()).size(), 6);

    // The next add window proposes it; a modify window leaves it alone.
    {
        BookForm again(shop, BookWindow::Mode::Add);
        QCOMPARE(again.text(u"图书编号框"_s), u"0100"_s);
        // A number typed by hand replaces the proposal, and the close box stores it just as 退出
        // does.
        again.fill(u"图书编号框"_s, u"0200"_s);
        again.window().close();  // the close box keeps the number as well
    }
    QCOMPARE(shop.settings().ReadSetting(u"编号"_s, u"图书编号"_s), u"0200"_s);
    {
        // A Modify window leaves the setting at 0200 when it closes.
        BookForm modify(shop, BookWindow::Mode::Modify, u"0098-1"_s);
        modify.press(u"退出"_s);
    }
    QCOMPARE(shop.settings().ReadSetting(u"编号"_s, u"图书编号"_s), u"0200"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::afterARunTheNextKeysGoToTheTitle() {
    TestShop shop;
    AddTypes(shop, {{u"1"_s, u"武侠类"_s}});
    QVERIFY(shop.addBook(u"0011-1"_s, u"天龙八部"_s, 0.5, QDate(2026, 1, 1), u"武侠类"_s) > 0);
    BookForm form(shop, BookWindow::Mode::Add);
    // A two-copy run, so three rows exist after the add.
    form.book(u"0012"_s, u"射雕英雄传"_s, u"1"_s, u"2"_s);
    // 添加 pressed from the keyboard, as after tabbing to it.
    auto* add = form.find<QPushButton>(u"添加"_s);
    // Tab focus reason, as if the operator tabbed to the button; Space then presses the focused
    // button.
    add->setFocus(Qt::TabFocusReason);
    shop.messages().expect(QMessageBox::Information, kAdded);
    QTest::keyClick(add, Qt::Key_Space);
    QCOMPARE(BookNumbers(shop.db()), (QStringList{u"0011-1"_s, u"0012-1"_s, u"0012-2"_s}));

    // The next book's number is proposed: next comes its title, typed over the last one. More keys
    // store nothing.
    QLineEdit* title = form.box(u"书名框"_s);
    // After a stored run the focus goes to the title with its text selected, so the next typing
    // replaces it.
    QCOMPARE(QApplication::focusWidget(), title);
    QCOMPARE(title->selectedText(), u"射雕英雄传"_s);
    // Return in the title box triggers no second add; the row count stays at three.
    QTest::keyClick(title, Qt::Key_Return);
    QTest::keyClick(title, Qt::Key_Space);
    QCOMPARE(BookNumbers(shop.db()).size(), 3);
    // The Space replaced the selected title, which shows the selection was still in place.
    QCOMPARE(title->text(), u" "_s);
    // The proposal has moved on to 0013.
    QCOMPARE(form.text(u"图书编号框"_s), u"0013"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::escapeClosesOnlyThisWindowAskingForTypedInput() {
    TestShop shop;
    AddTypes(shop, {{u"1"_s, u"武侠类"_s}, {u"2"_s, u"言情类"_s}});
    QVERIFY(shop.addBook(u"0011-1"_s, u"天龙八部"_s, 0.5, QDate(2026, 1, 1), u"武侠类"_s) > 0);

    // Nothing typed: closes without asking. The type list open, Escape closes the list alone.
    {
        BookForm form(shop, BookWindow::Mode::Add);
        QComboBox* types = form.types();
        // With the popup open, Escape goes to the popup view and only closes the list. QTRY_VERIFY
        // waits for the popup to hide.
        types->setFocus();
        types->showPopup();
        QVERIFY(types->view()->isVisible());
        QTest::keyClick(types->view(), Qt::Key_Escape);
        QTRY_VERIFY(!types->view()->isVisible());
        QVERIFY(form.window().isVisible());
        // Nothing typed, so Escape in the combo closes the whole window without a question.
        QTest::keyClick(types, Qt::Key_Escape);
        QVERIFY(!form.window().isVisible());
    }
    // No types yet, their box empty: Escape there with a title typed asks; No keeps the window and the
    // title, Yes closes it.
    QVERIFY(shop.db().Execute(u"DELETE FROM tslx"_s));
    {
        BookForm form(shop, BookWindow::Mode::Add);
        QCOMPARE(form.types()->count(), 0);
        form.fill(u"书名框"_s, u"射雕英雄传"_s);
        form.types()->setFocus();
        // Answering No keeps the window open and keeps the title as typed.
        shop.messages().expect(QMessageBox::Question, kCloseUnsaved, QMessageBox::No, kPrompt);
        QTest::keyClick(form.types(), Qt::Key_Escape);
        QVERIFY(form.window().isVisible());
        QCOMPARE(form.text(u"书名框"_s), u"射雕英雄传"_s);
        shop.messages().expect(QMessageBox::Question, kCloseUnsaved, QMessageBox::Yes, kPrompt);
        QTest::keyClick(form.types(), Qt::Key_Escape);
        QVERIFY(!form.window().isVisible());
    }
    // Stored: nothing left to lose. Modify mode: a changed field asks.
    {
        BookForm form(shop, BookWindow::Mode::Add);
        form.book(u"0012"_s, u"射雕英雄传"_s);
        shop.messages().expect(QMessageBox::Information, kAdded);
        form.press(u"添加"_s);
        // After a successful add nothing is unsaved, so Escape closes without a question.
        QTest::keyClick(form.box(u"书名框"_s), Qt::Key_Escape);
        QVERIFY(!form.window().isVisible());
    }
    {
        BookForm form(shop, BookWindow::Mode::Modify, u"0011-1"_s);
        // In Modify mode a single changed field, here the rent, is enough for the window to ask.
        form.fill(u"租金框"_s, u"0.8"_s);
        shop.messages().expect(QMessageBox::Question, kCloseUnsaved, QMessageBox::No, kPrompt);
        QTest::keyClick(form.box(u"租金框"_s), Qt::Key_Escape);
        QVERIFY(form.window().isVisible());
    }
    // Only the one add in these blocks reached the database.
    QCOMPARE(BookNumbers(shop.db()), (QStringList{u"0011-1"_s, u"0012-1"_s}));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Each way a registration can fail, as the operator meets it: the message (its text and icon, the
// window's own words for a refused range and a number in use, the program's for the disk and the file),
// nothing stored, the form kept for another try, and the reason in the log.
void TestBookWindow::addFailuresSayWhatHappened_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The fault is carried as an int and turned back into StorageFaults::Fault when injected.
    QTest::addColumn<int>("fault");  // StorageFaults::Fault
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");  // in the log line of the failure

    using StorageFaults::Fault;
    // 5..3 is refused before any storage, logged as refused.
    QTest::newRow("结束编号比起始小") << u"5"_s << u"3"_s << int(Fault::None) << int(QMessageBox::Information)
                                      << kPrompt << kRangeInverted << u"refused"_s;
    // Copies 1..3 collide with the existing 0012-2. The message keeps the leading space from the
    // typed " 0012", while the log names the trimmed number.
    QTest::newRow("编号已被使用") << u"1"_s << u"3"_s << int(Fault::None) << int(QMessageBox::Warning)
                                  << u"出错信息："_s << Taken(u" 0012-2"_s)
                                  << u"conflict: the number 0012-2"_s;
    // Range 3..4 does not collide, so only the injected fault makes the add fail.
    QTest::newRow("磁盘已满") << u"3"_s << u"4"_s << int(Fault::DiskFull)
                              << int(FailureKindIcon(FailureKind::DiskFull)) << u"出错信息："_s
                              << FailureKindText(FailureKind::DiskFull) << u"disk full"_s;
    QTest::newRow("只读") << u"3"_s << u"4"_s << int(Fault::ReadOnly)
                          << int(FailureKindIcon(FailureKind::ReadOnly)) << u"出错信息："_s
                          << FailureKindText(FailureKind::ReadOnly) << u"read-only"_s;
    // A failing statement gives the window's own add-failure text, with no icon.
    QTest::newRow("数据库出错") << u"3"_s << u"4"_s << int(Fault::Statement) << int(QMessageBox::NoIcon)
                                << u"出错信息："_s << kAddFailed << u"database trouble"_s;
}

void TestBookWindow::addFailuresSayWhatHappened() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, fault);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    TestShop shop;
    // The copy that the conflict row collides with.
    QVERIFY(shop.addBook(u"0012-2"_s, u"旧书"_s) > 0);
    // The log is opened in the shop's directory. The scope guard closes it even when a check
    // returns early.
    Log::Open(shop.dir());
    const auto closeLog = qScopeGuard([] { Log::Close(); });
    BookForm form(shop, BookWindow::Mode::Add);
    // The last copy number first: leaving it below the first would already be said there.
    form.fill(u"图书编号框"_s, u" 0012"_s);
    form.fill(u"书名框"_s, u"围城"_s);
    form.fill(u"变量框2"_s, last);
    form.fill(u"变量框1"_s, first);
    // The fault is injected just around the press and cleared afterwards, so the later reads of
    // the database work.
    StorageFaults::Inject(shop.db(), StorageFaults::Fault(fault));
    shop.messages().expect(QMessageBox::Icon(icon), text, QMessageBox::Ok, title);
    form.press(u"添加"_s);
    StorageFaults::Inject(shop.db(), StorageFaults::Fault::None);

    QCOMPARE(BookNumbers(shop.db()), QStringList{u"0012-2"_s});
    // Nothing stored and no transaction left open, whatever the failure.
    QVERIFY(!shop.db().inTransaction());
    // The form keeps its input, leading space included, for another try.
    QCOMPARE(form.text(u"图书编号框"_s), u" 0012"_s);
    QCOMPARE(form.text(u"书名框"_s), u"围城"_s);
    QCOMPARE(form.text(u"变量框2"_s), last);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    // Closed before reading, so the file holds everything written during the press.
    Log::Close();
    QFile log(QDir(shop.dir()).filePath(u"qinglan.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    // The log line names the first copy of the run, not the failing one. For the conflict row
    // (1..3) it names 0012-1, while the conflict itself is on 0012-2.
    QVERIFY2(written.contains(u"图书登记［0012-"_s + first + u"］"_s) && written.contains(logged),
             qPrintable(written));
}

void TestBookWindow::badNumbersWriteNothing_data() {
    QTest::addColumn<bool>("adding");  // the add mode; else the modify mode
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Every case runs in both modes. Row names start with the mode, so they stay unique.
    for (const bool adding : {true, false}) {
        const QByteArray m = adding ? "添加" : "修改";
        QTest::newRow(m + "单价为空") << adding << u"单价框"_s << QString();
        QTest::newRow(m + "租金为空") << adding << u"租金框"_s << QString();
        QTest::newRow(m + "租金是字母") << adding << u"租金框"_s << u"abc"_s;
        QTest::newRow(m + "单价只有点") << adding << u"单价框"_s << u"."_s;
        // Statement-like text in the price box must be refused as a number and never run.
        QTest::newRow(m + "单价带语句") << adding << u"单价框"_s << u"1); DELETE FROM tsk; --"_s;
    }
}

void TestBookWindow::badNumbersWriteNothing() {
    QFETCH(bool, adding);
    QFETCH(QString, box);
    QFETCH(QString, text);
    TestShop shop;
    // B1 exists in both modes. In Modify mode it is the book edited; in Add mode it shows no other
    // row changes.
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    // A snapshot, to prove a failed save leaves B1 exactly as it was.
    const QStringList before = Book(shop.db(), u"B1"_s);
    BookForm form(shop, adding ? BookWindow::Mode::Add : BookWindow::Mode::Modify,
                  adding ? QString() : u"B1"_s);
    if (adding) form.book(u"0012"_s, u"家"_s, u"1"_s, u"2"_s);
    form.fill(u"书名框"_s, u"春"_s);
    form.fill(box, text);  // as a program could put it there: typing is refused by the box
    // The 清除 box is ticked: in Modify mode it is the loss mark, so even a save that also marks
    // writes nothing when a number is bad.
    form.driver().tick(u"清除"_s);
    // The two modes differ in icon and title: the add failure has no icon and a titled colon; the
    // save failure is a warning whose title has no colon.
    if (adding)
        shop.messages().expect(QMessageBox::NoIcon, kAddFailed, QMessageBox::Ok, u"出错信息："_s);
    else
        shop.messages().expect(QMessageBox::Warning, kSaveFailed, QMessageBox::Ok, u"出错信息"_s);
    form.press(u"添加"_s);
    QCOMPARE(BookNumbers(shop.db()), QStringList{u"B1"_s});
    QCOMPARE(Book(shop.db(), u"B1"_s), before);
    QVERIFY(form.window().isVisible());
    QCOMPARE(form.text(u"书名框"_s), u"春"_s);
    QCOMPARE(form.text(box), text);
    // A refused add does not advance the proposed number.
    if (adding) QCOMPARE(form.text(u"图书编号框"_s), u"0012"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::savesAndMarksLost_data() {
    QTest::addColumn<bool>("lost");
    QTest::newRow("修改") << false;
    QTest::newRow("修改并丢失") << true;
}

void TestBookWindow::savesAndMarksLost() {
    QFETCH(bool, lost);
    TestShop shop;
    AddTypes(shop, {{u"1"_s, u"武侠类"_s}});
    // A whole copy number, longer than a book number may be typed.
    const QString number = u"B000000001-10000"_s;
    QVERIFY(shop.addBook(number, u"围城"_s, 0.5, QDate(2025, 1, 1), u"武侠类"_s) > 0);
    // A book whose number is a prefix of the edited one must be untouched by the save.
    QVERIFY(shop.addBook(u"B000000001"_s, u"家"_s) > 0);
    // Opened with a lower-case number, so the lookup ignores case. The box shows the number as it
    // was given.
    BookForm form(shop, BookWindow::Mode::Modify, number.toLower());  // as the list may spell it
    QCOMPARE(form.text(u"图书编号框"_s), number.toLower());
    // A QPointer, because the window may be destroyed after a successful save.
    QPointer<BookWindow> window = &form.window();
    QSignalSpy changed(window.data(), &BookWindow::bookChanged);

    const QString longTitle = QString(50, QChar(u'书'));
    form.fill(u"书名框"_s, longTitle);
    // The pinyin follows the title: each of the 50 characters gives its initial, S.
    QCOMPARE(form.text(u"书名拼音框"_s), QString(50, u'S'));
    // Typed after the title, so the hand-written pinyin is what gets stored.
    form.fill(u"书名拼音框"_s, u"WC"_s);
    // Free text in the editable combo is stored as the type even though no such type exists.
    form.types()->setEditText(u"新类型"_s);
    form.find<QDateEdit>(u"日期框1"_s)->setDate(QDate(2024, 12, 31));
    form.fill(u"作者框"_s, u"钱钟书"_s);
    form.fill(u"单价框"_s, u"18.5"_s);
    form.fill(u"租金框"_s, u"1"_s);
    form.fill(u"书架位置框"_s, u"'%"_s);
    form.fill(u"图书版本框"_s, u"人文"_s);
    form.find<QPlainTextEdit>(u"备注框"_s)->setPlainText(u"封面'破'"_s);
    // In Modify mode the 清除 box is labelled 丢失, and ticking it marks the book lost in the same
    // save.
    form.driver().tick(u"清除"_s, lost);
    shop.messages().expect(QMessageBox::Information, kSaved, QMessageBox::Ok, u"提示信息"_s);
    form.press(u"添加"_s);

    // Stored under the original upper-case tsid, though the window was opened with lower case.
    QCOMPARE(Book(shop.db(), number),
             (QStringList{u"2024-12-31"_s, longTitle, u"WC"_s, u"新类型"_s, u"钱钟书"_s, u"18.5"_s, u"'%"_s,
                          u"人文"_s, u"封面'破'"_s, u"1"_s, lost ? u"丢失"_s : u"在库"_s, u"0"_s}));
    QCOMPARE(Book(shop.db(), u"B000000001"_s).mid(1, 1), QStringList{u"家"_s});
    QCOMPARE(Book(shop.db(), u"B000000001"_s).at(10), u"在库"_s);
    // One bookChanged per successful save; the window hides afterwards.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!window->isVisible());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::saveAndLossMarkAreOneTransaction() {
    TestShop shop;
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    // The mark fails after the save went through: the save must not stay.
    QVERIFY(
        shop.db().Execute(u"CREATE TRIGGER no_loss BEFORE UPDATE OF cjh ON tsk "
                          "BEGIN SELECT RAISE(ABORT, 'no loss'); END"_s));
    BookForm form(shop, BookWindow::Mode::Modify, u"B1"_s);
    QSignalSpy changed(&form.window(), &BookWindow::bookChanged);
    form.fill(u"书名框"_s, u"家"_s);
    form.driver().tick(u"清除"_s);
    shop.messages().expect(QMessageBox::Warning, kSaveFailed, QMessageBox::Ok, u"出错信息"_s);
    form.press(u"添加"_s);
    // The old title and pinyin remain: the field update was rolled back together with the failed
    // mark.
    QCOMPARE(Book(shop.db(), u"B1"_s).mid(1, 2), (QStringList{u"围城"_s, u"WC"_s}));
    QVERIFY(form.window().isVisible());
    // No signal and the window stays open after a failed save.
    QCOMPARE(changed.count(), 0);

    // A save that fails marks nothing: the book is gone meanwhile, which is what the message says.
    QVERIFY(shop.db().Execute(u"DROP TRIGGER no_loss"_s));
    // Renames every row, so the window's B1 no longer exists when it saves again.
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET tsid = 'B9'"_s));
    // The missing book is reported with the program's not-found text.
    shop.messages().expect(QMessageBox::Warning, FailureKindText(FailureKind::NotFound), QMessageBox::Ok,
                           u"出错信息"_s);
    form.press(u"添加"_s);
    QCOMPARE(Book(shop.db(), u"B9"_s).mid(1, 1), QStringList{u"围城"_s});
    // The failed save also left the loss mark unset.
    QCOMPARE(Book(shop.db(), u"B9"_s).at(10), u"在库"_s);
    QVERIFY(!shop.db().inTransaction());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::deleteRules_data() {
    // The state is written into cjh of B1 before the window opens.
    QTest::addColumn<QString>("state");       // tsk.cjh
    QTest::addColumn<QStringList>("rental");  // hf, qf of a rental of the book; empty: none
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("refusal");  // empty: deleted (when the answer is Yes)

    QTest::newRow("在库") << u"在库"_s << QStringList() << int(QMessageBox::Yes) << QString();
    QTest::newRow("丢失") << u"丢失"_s << QStringList() << int(QMessageBox::Yes) << QString();
    // A rental that is both returned and settled does not block deletion.
    QTest::newRow("还清的") << u"在库"_s << QStringList{u"已还"_s, u"已清"_s} << int(QMessageBox::Yes)
                            << QString();
    QTest::newRow("不删") << u"在库"_s << QStringList() << int(QMessageBox::No) << QString();
    QTest::newRow("出借") << u"出借"_s << QStringList{u"未还"_s, u"未清"_s} << int(QMessageBox::Yes)
                          << u"此书出借还没还呢，不可以删除！"_s;
    // A returned but unsettled rental blocks deletion even with the book in stock.
    QTest::newRow("还了没付钱") << u"在库"_s << QStringList{u"已还"_s, u"未清"_s} << int(QMessageBox::Yes)
                                << u"此书还有未结清的租借记录，不可以删除！"_s;
    // A lost book with an open rental is refused for the unsettled rental.
    QTest::newRow("借出后丢失") << u"丢失"_s << QStringList{u"未还"_s, u"未清"_s} << int(QMessageBox::Yes)
                                << u"此书还有未结清的租借记录，不可以删除！"_s;
}

void TestBookWindow::deleteRules() {
    QFETCH(QString, state);
    QFETCH(QStringList, rental);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    TestShop shop;
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"家"_s) > 0);
    if (!rental.isEmpty()) {
        // The rental names the book in lower case and still counts against B1, as the refusal rows
        // require.
        const qint64 id = shop.addRental(u"M1"_s, u"b1"_s, QDate(2026, 3, 1));
        QVERIFY(
            shop.db().Execute(u"UPDATE zjk SET hf = ?, qf = ? WHERE id = ?"_s, {rental[0], rental[1], id}));
    }
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET cjh = ? WHERE tsid = 'B1'"_s, {state}));
    BookForm form(shop, BookWindow::Mode::Modify, u"B1"_s);
    QPointer<BookWindow> window = &form.window();
    QSignalSpy changed(window.data(), &BookWindow::bookChanged);
    // The confirmation comes first in every row. A refusal, when there is one, follows it as a
    // warning.
    shop.messages().expect(QMessageBox::NoIcon, kReallyDelete, QMessageBox::StandardButton(answer), kPrompt);
    if (!refusal.isEmpty())
        shop.messages().expect(QMessageBox::Warning, refusal, QMessageBox::Ok, u"提示信息"_s);
    form.press(u"删除"_s);

    // Deleted only on Yes with no refusal. Only then does the window close and signal once.
    const bool deleted = answer == QMessageBox::Yes && refusal.isEmpty();
    QCOMPARE(BookNumbers(shop.db()), deleted ? QStringList{u"B2"_s} : (QStringList{u"B1"_s, u"B2"_s}));
    QCOMPARE(changed.count(), deleted ? 1 : 0);
    QCOMPARE(window->isVisible(), !deleted);
    // The first message shown is the confirmation, with exactly Yes and No.
    QCOMPARE(shop.messages().shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::typeBoxFollowsTheTypesWindow() {
    TestShop shop;
    // Types numbered 2 and 3; index 1 below is 武侠类.
    AddTypes(shop, {{u"2"_s, u"言情类"_s}, {u"3"_s, u"武侠类"_s}});
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s, 0.5, QDate(2025, 1, 1), u"武侠类"_s) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"家"_s, 0.5, QDate(2025, 1, 1), u"武侠类"_s) > 0);

    // Add mode: the box lists the types in number order after the types window, the chosen one kept.
    BookForm add(shop, BookWindow::Mode::Add);
    add.types()->setCurrentIndex(1);
    // The handler runs while the types window opened by 按钮1 is modal. It adds two types meanwhile
    // and closes the window by reject.
    shop.modals().expect([&shop](QDialog* types) {
        QCOMPARE(types->objectName(), u"BookTypeWindow"_s);
        QVERIFY(BookTypes::AddType(shop.db(), u"10"_s, u"漫画类"_s));
        QVERIFY(BookTypes::AddType(shop.db(), u"1"_s, u"魔幻类"_s));
        types->reject();
    });
    add.press(u"按钮1"_s);
    // Re-read and re-sorted by number 1, 2, 3, 10. The choice is kept by name, though its index
    // moved from 1 to 2.
    QCOMPARE(add.typeItems(), Types({"魔幻类", "言情类", "武侠类", "漫画类"}));
    QCOMPARE(add.types()->currentText(), u"武侠类"_s);

    // Renamed in the types window (twice over), the chosen type stays chosen under its last name; a
    // type that is not the chosen one renamed changes nothing of the choice.
    auto rename = [&shop](QDialog* types, int row, const QString& from, const QString& to) {
        WindowDriver t(types, &shop.messages());
        auto* list = t.find<QTreeWidget>(u"超级列表框1"_s);
        list->setCurrentItem(list->topLevelItem(row));
        QCOMPARE(t.text(u"类型框"_s), from);
        t.fill(u"类型框"_s, to);
        t.expectMessage(
            QMessageBox::Information,
            u"图书类型修改成功！库里所有原为［"_s + from + u"］的图书都改为［"_s + to + u"］了！"_s,
            QMessageBox::Ok, kPrompt);
        t.press(u"修改按钮"_s);
    };
    shop.modals().expect([&](QDialog* types) {
        // Row 2 is the chosen type. Renaming it twice while the window is open must still land on
        // the last name.
        rename(types, 2, u"武侠类"_s, u"江湖类"_s);
        rename(types, 2, u"江湖类"_s, u"侠客类"_s);
        // Renaming row 0 changes the list but not the choice.
        rename(types, 0, u"魔幻类"_s, u"奇幻类"_s);
        types->reject();
    });
    add.press(u"按钮1"_s);
    QCOMPARE(add.typeItems(), Types({"奇幻类", "言情类", "侠客类", "漫画类"}));
    QCOMPARE(add.types()->currentText(), u"侠客类"_s);
    // Back to its first name, which the books below carry again.
    shop.modals().expect([&](QDialog* types) {
        rename(types, 2, u"侠客类"_s, u"武侠类"_s);
        types->reject();
    });
    add.press(u"按钮1"_s);
    QCOMPARE(add.types()->currentText(), u"武侠类"_s);

    // Coming back to the window reads the types again and keeps the one chosen.
    add.types()->setCurrentIndex(2);
    // Type number 0 sorts first, so its presence at the top shows the list was read again.
    QVERIFY(BookTypes::AddType(shop.db(), u"0"_s, u"科幻类"_s));
    // Another window is activated and then the book window again. The reactivation alone must
    // re-read the types.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    add.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&add.window()));
    QCOMPARE(add.typeItems().first(), u"科幻类"_s);
    QCOMPARE(add.types()->currentText(), u"武侠类"_s);

    // Modify mode: the book's type stays, and follows a rename made in the types window.
    BookForm renamed(shop, BookWindow::Mode::Modify, u"B1"_s);
    shop.modals().expect([&shop](QDialog* types) {
        // Renamed through BookTypes while the modal is open, keeping type number 3.
        const qint64 id =
            shop.db().Query(u"SELECT id FROM tslx WHERE mc = '武侠类'"_s).ReadField(1).toLongLong();
        QVERIFY(BookTypes::RenameType(shop.db(), id, u"武侠类"_s, u"3"_s, u"江湖类"_s).ok());
        types->reject();
    });
    renamed.press(u"按钮1"_s);
    // The Modify window's stored type follows the rename once the types window closes.
    QCOMPARE(renamed.types()->currentText(), u"江湖类"_s);
    QVERIFY(renamed.typeItems().contains(u"江湖类"_s));

    // A type the operator typed stays whatever the types window did.
    BookForm typed(shop, BookWindow::Mode::Modify, u"B2"_s);
    // Free text typed in the combo is not replaced by any refresh.
    typed.types()->setEditText(u"自己写的"_s);
    shop.modals().expect([](QDialog* types) { types->reject(); });
    typed.press(u"按钮1"_s);
    QCOMPARE(typed.types()->currentText(), u"自己写的"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::boxesTakeWhatTheyShould() {
    TestShop shop;
    BookForm form(shop, BookWindow::Mode::Add);
    // Digits only in the number boxes, a decimal number in the money boxes.
    for (const QString& digits : {u"图书编号框"_s, u"变量框1"_s, u"变量框2"_s}) {
        QLineEdit* box = form.box(digits);
        box->clear();
        QTest::keyClicks(box, u"1a2-b 3.x"_s);
        QCOMPARE(box->text(), u"123"_s);
    }
    QLineEdit* number = form.box(u"图书编号框"_s);
    // The number box stops at ten characters: "123" followed by twelve digits keeps "1234567890".
    QTest::keyClicks(number, u"456789012345"_s);
    QCOMPARE(number->text(), u"1234567890"_s);
    QLineEdit* rent = form.box(u"租金框"_s);
    rent->clear();
    // A money box drops letters and refuses a second dot: "1a.5b.2" becomes "1.52".
    QTest::keyClicks(rent, u"1a.5b.2"_s);
    QCOMPARE(rent->text(), u"1.52"_s);

    // The title's initials follow every change of the title, also a long one; typed letters become upper
    // case, and typing stops at ten.
    form.fill(u"书名框"_s, u"笑傲江湖 2 abc 第一部 下册之十二"_s);
    QCOMPARE(form.text(u"书名拼音框"_s), u"XAJH 2 ABC DYB XCZSE"_s);
    QLineEdit* pinyin = form.box(u"书名拼音框"_s);
    // The derived text is 20 characters, over the typing limit of ten, so a typed x is refused
    // even at the end.
    QTest::keyClick(pinyin, Qt::Key_End);
    QTest::keyClicks(pinyin, u"x"_s);
    QCOMPARE(pinyin->text(), u"XAJH 2 ABC DYB XCZSE"_s);
    pinyin->clear();
    // Thirteen characters typed: the first ten are kept and upper-cased.
    QTest::keyClicks(pinyin, u"xajh-abcdefgh"_s);
    QCOMPARE(pinyin->text(), u"XAJH-ABCDE"_s);
    // Backspace frees one place, so one more letter fits.
    QTest::keyClick(pinyin, Qt::Key_Backspace);
    QTest::keyClicks(pinyin, u"z"_s);
    QCOMPARE(pinyin->text(), u"XAJH-ABCDZ"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::newBookCommandOpensTheAddWindow() {
    TestShop shop;
    MainWindow window(shop.context());
    // The new-book command is available with an empty shop.
    QVERIFY(window.commands()->isEnabled(Command::NewBook));
    // From the menu: five copies of a book in one go.
    shop.modals().expect([&shop](QDialog* dialog) {
        auto* book = qobject_cast<BookWindow*>(dialog);
        QVERIFY(book);
        QCOMPARE(book->mode(), BookWindow::Mode::Add);
        WindowDriver d(book, &shop.messages());
        d.fill(u"图书编号框"_s, u"0001"_s);
        d.fill(u"书名框"_s, u"围城"_s);
        d.fill(u"变量框2"_s, u"5"_s);
        d.expectMessage(QMessageBox::Information, kAdded);
        d.press(u"添加"_s);
        d.press(u"退出"_s);
    });
    // Triggering the menu entry opens the window modally; the handler runs inside the trigger.
    window.commands()->menuEntry(u"新书入库(&S)"_s)->trigger();
    QCOMPARE(BookNumbers(shop.db()),
             (QStringList{u"0001-1"_s, u"0001-2"_s, u"0001-3"_s, u"0001-4"_s, u"0001-5"_s}));
    // Leaving the window by 退出 stored the next proposal, 0002.
    QCOMPARE(shop.settings().ReadSetting(u"编号"_s, u"图书编号"_s), u"0002"_s);

    // Tool-bar button 1 and item 1 of the roll-up menu's first group open it too, modally.
    for (int i = 0; i < 2; ++i) {
        shop.modals().expect([](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), u"图书登记窗口"_s);
            QCOMPARE(WindowDriver(dialog).text(u"图书编号框"_s), u"0002"_s);
            dialog->reject();
        });
    }
    window.commands()->clickToolButton(1);
    window.rollUpMenu()->clickItem(0, 1);
    // All three ways opened the same kind of modal window.
    QCOMPARE(shop.modals().opened(), (QStringList{u"BookWindow"_s, u"BookWindow"_s, u"BookWindow"_s}));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::listDoubleClickOpensTheBookAndShowsTheChange() {
    TestShop shop;
    for (const QString& tsid : {u"B1"_s, u"B2"_s, u"B3"_s}) QVERIFY(shop.addBook(tsid, u"书"_s + tsid) > 0);
    MainWindow main(shop.context());
    main.show();
    main.resize(1100, 600);
    main.lists()->ShowBookList();
    QTreeWidget* list = main.mainList();
    // Finds a list row by its key through MainList::rowKey; returns null when the book is not
    // listed.
    auto row = [list](const QString& key) -> QTreeWidgetItem* {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (MainList::rowKey(list->topLevelItem(i)) == key) return list->topLevelItem(i);
        }
        return nullptr;
    };
    // All cells of a row joined by '|', or an empty string when the row is absent.
    auto rowText = [&](const QString& key) {
        QStringList cells;
        if (QTreeWidgetItem* item = row(key)) {
            for (int c = 0; c < list->columnCount(); ++c) cells << item->text(c);
        }
        return cells.join(u'|');
    };
    // A single click first selects the row, then a double click at the same point opens it.
    auto doubleClick = [list](QTreeWidgetItem* item) {
        QVERIFY(item);
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };

    // Not modal, one window per book.
    doubleClick(row(u"B2"_s));
    // The shop's window seam records non-modal windows with their kind and record.
    QCOMPARE(shop.windows().opened().size(), 1);
    QCOMPARE(shop.windows().opened().first().kind, u"BookWindow"_s);
    QCOMPARE(shop.windows().opened().first().record, u"B2"_s);
    QPointer<BookWindow> b2 = shop.windows().last<BookWindow>();
    QVERIFY(b2);
    QCOMPARE(b2->mode(), BookWindow::Mode::Modify);
    QVERIFY(b2->isVisible());
    QVERIFY(!b2->isModal());
    QVERIFY(shop.modals().opened().isEmpty());
    // A second double click on the same book is recorded but makes no new window.
    doubleClick(row(u"B2"_s));
    QCOMPARE(shop.windows().opened().size(), 2);
    QVERIFY(!shop.windows().opened().last().made);

    // A save shows in the list at once, and the window goes.
    WindowDriver d2(b2, &shop.messages());
    d2.fill(u"书名框"_s, u"改过的书名"_s);
    d2.expectMessage(QMessageBox::Information, kSaved, QMessageBox::Ok, u"提示信息"_s);
    // The list row is updated before the window goes. QTRY_VERIFY then waits for the deferred
    // deletion that nulls the pointer.
    d2.press(u"添加"_s);
    QVERIFY(rowText(u"B2"_s).contains(u"改过的书名"_s));
    QTRY_VERIFY(b2.isNull());

    // So does a loss mark (the list shows the state), and a delete.
    doubleClick(row(u"B3"_s));
    WindowDriver d3(shop.windows().last<BookWindow>(), &shop.messages());
    // The loss mark is ticked, with no field changed, and is saved through the same button.
    d3.tick(u"清除"_s);
    d3.expectMessage(QMessageBox::Information, kSaved);
    d3.press(u"添加"_s);
    QVERIFY(rowText(u"B3"_s).contains(u"丢失"_s));
    doubleClick(row(u"B1"_s));
    WindowDriver d1(shop.windows().last<BookWindow>(), &shop.messages());
    d1.expectMessage(QMessageBox::NoIcon, kReallyDelete, QMessageBox::Yes);
    d1.press(u"删除"_s);
    // A delete removes the row at once, leaving two.
    QCOMPARE(row(u"B1"_s), nullptr);
    QCOMPARE(list->topLevelItemCount(), 2);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestBookWindow::textsShowWholeUnderEveryStyle() {
    // Year-end date, so the date picker shows two-digit month and day.
    TestShop shop(QDate(2026, 12, 31));
    // A long type name, to check that the combo's edit field fits it.
    AddTypes(shop, {{u"1"_s, u"网络游戏类"_s}});
    // A 16-character copy number, to check the Modify window's number box.
    QVERIFY(shop.addBook(u"0000000001-10000"_s, u"围城"_s, 0.5, QDate(2026, 12, 31)) > 0);
    // Restores style 0 after the loop, even if a check returns early.
    const auto plainAgain = qScopeGuard([] { ApplyVisualStyle(*qApp, 0); });
    const QStringList styles = VisualStyleNames();
    for (int style = 0; style < styles.size(); ++style) {
        ApplyVisualStyle(*qApp, style);
        for (const BookWindow::Mode mode : {BookWindow::Mode::Add, BookWindow::Mode::Modify}) {
            // Both modes under every style. Each window is closed by 退出 before the next opens.
            BookForm form(shop, mode, u"0000000001-10000"_s);
            BookWindow& w = form.window();
            const QString where = styles[style] + (mode == BookWindow::Mode::Add ? u" 添加"_s : u" 修改"_s);
            QCOMPARE(w.height(), 339);
            // Lets pending layout and style events run before the sizes are measured.
            QCoreApplication::processEvents();
            // Every caption, button, drop-down list and the date picker (at 2026-12-31) on show is at least
            // as wide as it asks to be; the number boxes hold their longest numbers.
            for (QWidget* widget : w.findChildren<QWidget*>()) {
                // Only visible labels, buttons, combos and spin boxes (the date edit is one) are
                // measured against their minimum size hints.
                if (!widget->isVisible()) continue;
                if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
                    !qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget))
                    continue;
                QVERIFY2(widget->width() >= widget->minimumSizeHint().width(),
                         qPrintable(where + u' ' + widget->objectName()));
            }
            QComboBox* types = form.types();
            // Mirrors the combo's state in a style option, so the style reports the real
            // edit-field width for this style.
            QStyleOptionComboBox option;
            option.initFrom(types);
            option.editable = types->isEditable();
            option.frame = types->hasFrame();
            option.subControls = QStyle::SC_All;
            const int typeRoom =
                types->style()
                    ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, types)
                    .width();
            QVERIFY2(types->fontMetrics().horizontalAdvance(u"网络游戏类"_s) <= typeRoom, qPrintable(where));
            const QFontMetrics digits = form.box(u"图书编号框"_s)->fontMetrics();
            // Ten digits fill the number box in Add mode. The 8 pixels of slack cover the frame
            // and margins.
            QVERIFY2(form.box(u"图书编号框"_s)->width() >= digits.horizontalAdvance(u"0000000000"_s) + 8,
                     qPrintable(where));
            if (mode == BookWindow::Mode::Add) {
                for (const QString& range : {u"变量框1"_s, u"变量框2"_s})
                    QVERIFY2(form.box(range)->width() >= digits.horizontalAdvance(QString(15, u'0')) + 8,
                             qPrintable(where + u' ' + range));
            } else {
                QCOMPARE(form.text(u"图书编号框"_s), u"0000000001-10000"_s);
                QVERIFY2(
                    form.box(u"图书编号框"_s)->width() >= digits.horizontalAdvance(u"0000000001-10000"_s) + 8,
                    qPrintable(where));
            }
            form.press(u"退出"_s);
        }
    }
}

// Creates the application and runs every slot of TestBookWindow.
QTEST_MAIN(TestBookWindow)
#include "tst_bookwindow.moc"
