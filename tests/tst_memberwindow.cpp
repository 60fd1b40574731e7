/*
 * Tests the member window in its add, modify, top-up and rental top-up modes, together with the
 * top-up window it opens, the search and account trail dialogs, and the main list that shows
 * balances. Each slot builds a TestShop and seeds members, books and rentals through its helpers
 * or through raw SQL. It then fills and presses controls by object name through WindowDriver and
 * reads the results back from hyk, zsx and zhmx with the small query helpers below. Messages are
 * queued with expectMessage before the press that raises them. Modal dialogs are handled in
 * shop.modals() callbacks that run while they are open, and non-modal windows are taken from
 * shop.windows().
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "app/gui/VisualStyle.h"
#include "data/Log.h"
#include "gui/BoxFormats.h"
#include "gui/FailureMessages.h"
#include "lists/gui/ListModes.h"
#include "lists/gui/MainList.h"
#include "members/Accounts.h"
#include "members/LevelNote.h"
#include "members/gui/AccountTrailWindow.h"
#include "members/gui/MemberWindow.h"
#include "members/gui/SearchWindow.h"
#include "members/gui/TopUpWindow.h"
#include "rentals/gui/RentalWindow.h"
#include "support/StorageFaults.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

// kPrompt is the title of most information and question boxes. kCloseUnsaved is the question
// expected whenever closing would lose typed input.
const QString kPrompt = u"提示信息："_s;
const QString kCloseUnsaved = u"填写的内容还没有保存，关闭窗口就没有了。真的要关闭吗？"_s;

// The cell of a column, by its title, in the main list's row of this record.
QString ListCell(MainWindow& main, const QString& record, const QString& column) {
    // The column is found by header title. If no title matches, c ends at columnCount and text(c)
    // returns an empty string. A missing row returns "(no row)", so a compare fails with a
    // readable value.
    QTreeWidget* list = main.mainList();
    int c = 0;
    while (c < list->columnCount() && list->headerItem()->text(c) != column) ++c;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        if (MainList::rowKey(list->topLevelItem(r)) == record) return list->topLevelItem(r)->text(c);
    }
    return u"(no row)"_s;
}

double Balance(Database& db, const QString& member) {
    // Number() of the query's first row: the member's zfje in hyk.
    return db.Query(u"SELECT zfje FROM hyk WHERE hyid = ?"_s, {member}).Number();
}
double ShopBalance(Database& db) {
    // The shop's balance ye from zsx, read before and after bookings to show they leave it
    // unchanged.
    return db.Query(u"SELECT ye FROM zsx"_s).Number();
}
// The kind, amount and balance after of each trail row of the member, newest first.
QStringList Trail(Database& db, const QString& member) {
    QStringList rows;
    ResultSet trail = db.Query(u"SELECT lb, je, ye FROM zhmx WHERE hyid = ? ORDER BY id DESC"_s, {member});
    for (; !trail.AtEnd(); trail.MoveNext())
        rows << trail.FieldText(1) + u' ' + trail.FieldText(2) + u' ' + trail.FieldText(3);
    return rows;
}

// Counts the windows that a modal window keeps from taking input (QEvent::WindowBlocked), by class.
class BlockedWindows final : public QObject {
public:
    QStringList blocked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) blocked << watched->metaObject()->className();
        return false;
    }
};

// One member window, shown and active, driven by its controls.
class Window {
public:
    // Shows and activates the window before any key is sent, and stops the whole run with qFatal
    // if the window never becomes active, because keys typed later would reach some other window.
    Window(TestShop& shop, MemberWindow::Mode mode, const QString& member = QString())
        : window(shop.context(), mode, member), driver(&window, &shop.messages()) {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) qFatal("the member window did not become active");
    }
    QString text(const QString& name) const { return driver.text(name); }

    // window is declared before driver, so it is constructed first and driver is handed a window
    // that already exists.
    MemberWindow window;
    WindowDriver driver;
};

}  // namespace

class TestMemberWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addsWithTheProposedNumber();
    void levelNote_data();
    void levelNote();
    void looksUpInTheTopUpModes();
    void modifySavesAndDeleteWaitsForTheRentals();
    void topUpAndRefundThroughTheWindows();
    void topUpShowsInTheMemberList();
    void topUpFailuresSayWhatHappened_data();
    void topUpFailuresSayWhatHappened();
    void afterAnAddTheNextKeysGoToTheName();
    void escapeClosesOnlyItsWindowAskingForTypedInput();
    void shortAccountAtTheCounter();
    void trailListsEveryChangeNewestFirst();
    void textsShowWholeUnderEveryStyle();
};

void TestMemberWindow::addsWithTheProposedNumber() {
    TestShop shop;
    shop.settings().WriteSetting(u"编号"_s, u"会员编号"_s, u"0007"_s);
    // Opening an account must not move the shop's balance, which is compared again at the end.
    const double shopBalance = ShopBalance(shop.db());
    MainWindow main(shop.context());
    QVERIFY(main.commands()->isEnabled(Command::RegisterMember));

    // The register command opens the member window modally, so every check on it runs inside this
    // callback.
    shop.modals().expect([&](QDialog* dialog) {
        auto* member = qobject_cast<MemberWindow*>(dialog);
        QVERIFY(member);
        QCOMPARE(member->mode(), MemberWindow::Mode::Add);
        WindowDriver d(member, &shop.messages());
        QCOMPARE(member->windowTitle(), u"会员登记窗口"_s);
        QCOMPARE(d.text(u"会员编号框"_s), u"0007"_s);
        QCOMPARE(d.text(u"会员类型组合框"_s), u"初级会员"_s);
        QCOMPARE(d.text(u"姓别组合框"_s), u"男"_s);
        QCOMPARE(d.find<QDateEdit>(u"登记日期框"_s)->date(), shop.clock().today());
        QCOMPARE(d.text(u"标签1"_s), u"注：初级会员不打折，每本书需交押金5.00元"_s);
        QVERIFY(!d.find(u"查找会员"_s)->isVisible());
        QVERIFY(!d.find(u"帐户明细"_s)->isVisible());

        // Both number and name are needed.
        d.expectMessage(QMessageBox::Warning,
                        u"会员编号和姓名是必填的，编号可以是字母或数字但不可以重复！！"_s, QMessageBox::Ok,
                        u"出错信息："_s);
        d.press(u"添加"_s);

        // The name fills the initials; the amount must be a sum of money, or nothing is written.
        d.fill(u"姓名框"_s, u"张三"_s);
        QCOMPARE(d.text(u"姓名拼音框"_s), u"ZS"_s);
        // A quote, a percent sign and an emoji, which must reach the database unchanged (see the
        // row read back below).
        d.fill(u"联系地址框"_s, u"'%😀 路"_s);
        // 1.005 is refused with the critical message, and no row is written.
        d.fill(u"帐户金额框"_s, u"1.005"_s);
        d.expectMessage(QMessageBox::Critical, u"添加会员出错！"_s, QMessageBox::Ok, kPrompt);
        d.press(u"添加"_s);
        QCOMPARE(shop.db().Query(u"SELECT count(*) FROM hyk"_s).Number(), 0.0);
        // Left empty, the amount becomes 0.
        d.fill(u"帐户金额框"_s, QString());
        d.leave(u"帐户金额框"_s);
        QCOMPARE(d.text(u"帐户金额框"_s), u"0"_s);

        d.fill(u"帐户金额框"_s, u"100"_s);
        // Index 2 of the level box is stored as 高级会员.
        d.find<QComboBox>(u"会员类型组合框"_s)->setCurrentIndex(2);
        d.expectMessage(QMessageBox::Information, u"会员添加成功"_s, QMessageBox::Ok, kPrompt);
        d.press(u"添加"_s);
        // The number setting "0007" was used and the next one proposed is 0008. The name stays
        // because 清除选择框 was not ticked.
        QCOMPARE(d.text(u"会员编号框"_s), u"0008"_s);
        QCOMPARE(d.text(u"姓名框"_s), u"张三"_s);  // 清除 not ticked

        // A number that is no whole number stays, and is then refused as taken (in any letter case).
        d.tick(u"清除选择框"_s);
        // The space is dropped, giving A001, which is not advanced after the add. The same number
        // typed in lower case is then refused as already taken.
        d.fill(u"会员编号框"_s, u"A 001"_s);
        d.fill(u"姓名框"_s, u"李四"_s);
        d.expectMessage(QMessageBox::Information, u"会员添加成功"_s, QMessageBox::Ok, kPrompt);
        d.press(u"添加"_s);
        QCOMPARE(d.text(u"会员编号框"_s), u"A001"_s);
        QCOMPARE(d.text(u"姓名框"_s), QString());
        QCOMPARE(d.text(u"姓名拼音框"_s), QString());
        QCOMPARE(d.text(u"帐户金额框"_s), u"0"_s);
        d.fill(u"会员编号框"_s, u"a001"_s);
        d.fill(u"姓名框"_s, u"王五"_s);
        d.expectMessage(QMessageBox::Warning, u"该会员编号已经被使用，请换个编号！"_s, QMessageBox::Ok,
                        kPrompt);
        d.press(u"添加"_s);
        d.press(u"退出"_s);
    });
    main.commands()->menuEntry(u"会员登记(&R)"_s)->trigger();

    // ReadField is numbered from 1 here as well, one field per selected column from hyid to jsbs.
    ResultSet row = shop.db().Query(
        u"SELECT hyid, hyxm, xmpy, hyxb, hylx, zfje, djrq, lxdz, jsbs FROM hyk WHERE hyid = '0007'"_s);
    QCOMPARE((QVariantList{row.ReadField(1), row.ReadField(2), row.ReadField(3), row.ReadField(4),
                           row.ReadField(5), row.ReadField(6), row.ReadField(7), row.ReadField(8),
                           row.ReadField(9)}),
             (QVariantList{u"0007"_s, u"张三"_s, u"ZS"_s, u"男"_s, u"高级会员"_s, 100.0,
                           QVariant(shop.clock().today()), u"'%😀 路"_s, 0LL}));
    // Opening with 100 writes one 开户 trail row: amount 100, balance 100.
    QCOMPARE(Trail(shop.db(), u"0007"_s), QStringList{u"开户 100 100"_s});
    QCOMPARE(Balance(shop.db(), u"A001"_s), 100.0);  // the boxes kept what they held
    QCOMPARE(ShopBalance(shop.db()), shopBalance);
    // The proposal is kept for the next time.
    QCOMPARE(shop.settings().ReadSetting(u"编号"_s, u"会员编号"_s), u"a001"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMemberWindow::levelNote_data() {
    // The setting triples are written before the note is built. Rows with no settings show the
    // defaults. "VIP，原样" shows 0.80 as written. "中级，设置" turns 0.85 into 打8.5折 with a deposit of 2.
    // A level outside the four, or none at all, gives 打0折，不需交押金.
    QTest::addColumn<QStringList>("settings");  // section, key, value, ...
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("note");
    QTest::newRow("初级，默认") << QStringList{} << u"初级会员"_s
                                << u"注：初级会员不打折，每本书需交押金5.00元"_s;
    QTest::newRow("中级，默认") << QStringList{} << u"中级会员"_s << u"注：中级会员不打折，不需交押金"_s;
    QTest::newRow("高级，默认") << QStringList{} << u"高级会员"_s << u"注：高级会员打8折，不需交押金"_s;
    QTest::newRow("VIP，默认") << QStringList{} << u"VIP会员"_s
                               << u"注：VIP会员不管租什么书租金统一为0.5元"_s;
    QTest::newRow("VIP，原样") << QStringList{u"打折"_s, u"VIP会员"_s, u"0.80"_s} << u"VIP会员"_s
                               << u"注：VIP会员不管租什么书租金统一为0.80元"_s;
    QTest::newRow("中级，设置") << QStringList{u"打折"_s, u"中级会员"_s, u"0.85"_s,
                                               u"押金"_s, u"中级会员"_s, u"2"_s}
                                << u"中级会员"_s << u"注：中级会员打8.5折，每本书需交押金2元"_s;
    QTest::newRow("初级，免押金") << QStringList{u"押金"_s, u"初级会员"_s, u"0"_s} << u"初级会员"_s
                                  << u"注：初级会员不打折，不需交押金"_s;
    QTest::newRow("其他") << QStringList{} << u"租金优惠型"_s << u"注：打0折，不需交押金"_s;
    QTest::newRow("空") << QStringList{} << QString() << u"注：打0折，不需交押金"_s;
}

void TestMemberWindow::levelNote() {
    QFETCH(QStringList, settings);
    QFETCH(QString, level);
    QFETCH(QString, note);
    TestShop shop;
    // i + 2 < size reads only complete triples; a trailing partial triple is ignored.
    for (int i = 0; i + 2 < settings.size(); i += 3)
        shop.settings().WriteSetting(settings[i], settings[i + 1], settings[i + 2]);
    QCOMPARE(Members::MemberLevelNote(shop.settings(), level), note);
    // The window shows it when a level is chosen.
    if (!level.contains(u"会员"_s)) return;
    Window w(shop, MemberWindow::Mode::Add);
    auto* combo = w.driver.find<QComboBox>(u"会员类型组合框"_s);
    combo->setCurrentIndex(combo->findText(level));
    // setCurrentIndex does not emit textActivated, which fires only on user choice, so the test
    // emits it by hand as a pick would.
    Q_EMIT combo->textActivated(level);
    QCOMPARE(w.text(u"标签1"_s), note);
}

void TestMemberWindow::looksUpInTheTopUpModes() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"张三"_s, u"VIP会员"_s, 12.5) > 0);
    // Top-up mode shows 查找会员 and hides 添加 and 清除选择框. Its buttons carry captions with an inner
    // space.
    Window w(shop, MemberWindow::Mode::TopUp);
    QCOMPARE(w.window.windowTitle(), u"会员充值窗口"_s);
    QVERIFY(w.driver.find(u"查找会员"_s)->isVisible());
    QVERIFY(!w.driver.find(u"添加"_s)->isVisible());
    QVERIFY(!w.driver.find(u"清除选择框"_s)->isVisible());
    QCOMPARE(w.text(u"充值"_s), u"充 值"_s);
    QCOMPARE(w.text(u"退钱"_s), u"退 钱"_s);

    // Found (letter case and spaces aside): the fields show the member.
    w.driver.typeAndEnter(u"会员编号框"_s, u" m1"_s);
    QCOMPARE(w.text(u"会员编号框"_s), u"M1"_s);
    QCOMPARE(QApplication::focusWidget(), w.driver.find(u"充值"_s));
    QCOMPARE(w.text(u"姓名框"_s), u"张三"_s);
    QCOMPARE(w.text(u"会员类型组合框"_s), u"VIP会员"_s);
    QCOMPARE(w.text(u"帐户金额框"_s), u"12.5"_s);
    QCOMPARE(w.text(u"标签1"_s), u"注：VIP会员不管租什么书租金统一为0.5元"_s);

    // Not found, and a wildcard finds nothing: the number goes, the other fields stay.
    for (const QString& typed : {u"M9"_s, u"M%"_s}) {
        w.driver.expectMessage(QMessageBox::Information,
                               u"没有编号为［"_s + typed + u"］的会员！请重新填或按下后面的查找！"_s,
                               QMessageBox::Ok, kPrompt);
        w.driver.typeAndLeave(u"会员编号框"_s, typed);
        QCOMPARE(w.text(u"会员编号框"_s), QString());
        QCOMPARE(w.text(u"姓名框"_s), u"张三"_s);
    }

    // 查找会员: the search window (会员充值) over this one; the member picked is looked up.
    QVERIFY(shop.addMember(u"M2"_s, u"李四"_s, u"中级会员"_s, 3) > 0);
    // The search window is parented to the member window. Typing 李 leaves one row, and a click
    // followed by a double-click picks it.
    shop.modals().expect([&](QDialog* dialog) {
        auto* search = qobject_cast<SearchWindow*>(dialog);
        QVERIFY(search);
        QCOMPARE(search->mode(), SearchWindow::Mode::TopUpMember);
        QCOMPARE(search->parentWidget(), &w.window);
        WindowDriver driver(search);
        driver.typeAndEnter(u"编辑框1"_s, u"李"_s);
        auto* list = driver.find<QTreeWidget>(u"会员列表框"_s);
        QCOMPARE(list->topLevelItemCount(), 1);
        const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    w.driver.press(u"查找会员"_s);
    QCOMPARE(w.text(u"会员编号框"_s), u"M2"_s);
    QCOMPARE(w.text(u"姓名框"_s), u"李四"_s);
    QCOMPARE(w.text(u"帐户金额框"_s), u"3"_s);

    // The add mode looks nothing up.
    Window add(shop, MemberWindow::Mode::Add);
    // In add mode a number that exists loads nothing into the other fields.
    add.driver.typeAndLeave(u"会员编号框"_s, u"M1"_s);
    QCOMPARE(add.text(u"姓名框"_s), QString());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMemberWindow::modifySavesAndDeleteWaitsForTheRentals() {
    TestShop shop;
    // M1 has a level outside the four and a balance of 20. M2 has one rental and M3 has none.
    QVERIFY(shop.addMember(u"M1"_s, u"张三"_s, u"怪级别"_s, 20) > 0);
    QVERIFY(shop.addMember(u"M2"_s, u"李四"_s) > 0);
    QVERIFY(shop.addMember(u"M3"_s, u"王五"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addRental(u"M2"_s, u"B1"_s, shop.clock().today()) > 0);
    // Every row of zjk is updated, which here is M2's only rental.
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', qf = '已清'"_s));  // paid, not yet settled
    MainWindow main(shop.context());
    main.show();
    main.resize(1100, 500);
    main.lists()->ShowMemberList();
    QCOMPARE(main.mainList()->topLevelItemCount(), 3);

    // A double-click on a member row: the window for that member, not modal.
    Q_EMIT main.lists()->memberRecordRequested(u"M1"_s);
    QPointer<MemberWindow> m1 = shop.windows().last<MemberWindow>();
    QVERIFY(m1);
    QCOMPARE(m1->mode(), MemberWindow::Mode::Modify);
    WindowDriver d(m1, &shop.messages());
    QCOMPARE(m1->windowTitle(), u"修改会员信息"_s);
    // In modify mode the number cannot be edited, and 添加 and 退钱 become 修 改 and 删 除.
    QVERIFY(!d.find(u"会员编号框"_s)->isEnabled());
    QCOMPARE(d.text(u"添加"_s), u"修 改"_s);
    QCOMPARE(d.text(u"退钱"_s), u"删 除"_s);
    QCOMPARE(d.text(u"会员类型组合框"_s), u"怪级别"_s);  // any text stands in the drop-down
    QCOMPARE(d.text(u"标签1"_s), u"注：打0折，不需交押金"_s);
    QCOMPARE(d.text(u"帐户金额框"_s), u"20"_s);

    // A balance that is no sum of money: nothing written.
    d.fill(u"姓名框"_s, u"张三丰"_s);
    // A balance of "-" fails with the busy-database message, and the name in the database stays
    // 张三.
    d.fill(u"帐户金额框"_s, u"-"_s);
    d.expectMessage(QMessageBox::Warning, u"会员修改不成功！可能是数据库正在被其它程序占用！"_s,
                    QMessageBox::Ok, u"出错信息："_s);
    d.press(u"添加"_s);
    QCOMPARE(shop.db().Query(u"SELECT hyxm FROM hyk WHERE hyid = 'M1'"_s).FieldText(1), u"张三"_s);

    d.fill(u"帐户金额框"_s, u"35.5"_s);
    // The level box accepts any typed text, which is saved as it stands.
    d.find<QComboBox>(u"会员类型组合框"_s)->setEditText(u"高级会员"_s);
    d.expectMessage(QMessageBox::Information, u"会员信息修改成功！恭喜！恭喜！"_s, QMessageBox::Ok,
                    u"提示信息"_s);
    d.press(u"添加"_s);
    // A successful save closes the window, and the QPointer turns null only once the window object
    // is destroyed, hence the polling.
    QTRY_VERIFY(m1.isNull());
    ResultSet row = shop.db().Query(u"SELECT hyxm, xmpy, hylx, zfje FROM hyk WHERE hyid = 'M1'"_s);
    QCOMPARE((QStringList{row.FieldText(1), row.FieldText(2), row.FieldText(3), row.FieldText(4)}),
             (QStringList{u"张三丰"_s, u"ZSF"_s, u"高级会员"_s, u"35.5"_s}));
    // The trail amount is the change in balance, 35.5 − 20 = 15.5, and the row's balance is 35.5.
    QCOMPARE(Trail(shop.db(), u"M1"_s), QStringList{u"修改 15.5 35.5"_s});
    // Row 0 of the member list is M1 and shows the new name at once.
    QCOMPARE(main.mainList()->topLevelItem(0)->text(2), u"张三丰"_s);

    // Delete: asked first; refused while a rental record of the member remains, paid or not.
    Q_EMIT main.lists()->memberRecordRequested(u"M2"_s);
    QPointer<MemberWindow> m2 = shop.windows().last<MemberWindow>();
    WindowDriver d2(m2, &shop.messages());
    // A first No leaves everything as it was. A Yes is then refused because M2 still has a rental
    // row, paid or not.
    d2.expectMessage(QMessageBox::Warning, u"删除会员后将不可恢复，是否真的要删除？"_s, QMessageBox::No,
                     kPrompt);
    d2.press(u"退钱"_s);
    d2.expectMessage(QMessageBox::Warning, u"删除会员后将不可恢复，是否真的要删除？"_s, QMessageBox::Yes,
                     kPrompt);
    d2.expectMessage(QMessageBox::Warning, u"该用户还有帐没结清，不可以删除！"_s, QMessageBox::Ok,
                     u"提示信息"_s);
    d2.press(u"退钱"_s);
    QVERIFY(m2->isVisible());
    QCOMPARE(shop.db().Query(u"SELECT count(*) FROM hyk"_s).Number(), 3.0);
    d2.press(u"退出"_s);
    QTRY_VERIFY(m2.isNull());

    // Without rentals: gone, and the list shows its page again without the member.
    Q_EMIT main.lists()->memberRecordRequested(u"M3"_s);
    QPointer<MemberWindow> m3 = shop.windows().last<MemberWindow>();
    WindowDriver d3(m3, &shop.messages());
    d3.expectMessage(QMessageBox::Warning, u"删除会员后将不可恢复，是否真的要删除？"_s, QMessageBox::Yes,
                     kPrompt);
    d3.press(u"退钱"_s);
    QTRY_VERIFY(m3.isNull());
    QCOMPARE(shop.db().Query(u"SELECT count(*) FROM hyk WHERE hyid = 'M3'"_s).Number(), 0.0);
    // The list goes from three rows to two after the page is shown again.
    QCOMPARE(main.mainList()->topLevelItemCount(), 2);

    // A member deleted meanwhile (by another program): the save says the record is gone, writes nothing
    // and leaves the window open.
    Q_EMIT main.lists()->memberRecordRequested(u"M1"_s);
    QPointer<MemberWindow> gone = shop.windows().last<MemberWindow>();
    WindowDriver dg(gone, &shop.messages());
    // The row is deleted behind the open window's back.
    QVERIFY(shop.db().Execute(u"DELETE FROM hyk WHERE hyid = 'M1'"_s));
    dg.fill(u"姓名框"_s, u"张三"_s);
    dg.expectMessage(QMessageBox::Warning, FailureKindText(FailureKind::NotFound), QMessageBox::Ok,
                     u"出错信息："_s);
    dg.press(u"添加"_s);
    QVERIFY(gone->isVisible());
    QCOMPARE(shop.db().Query(u"SELECT count(*) FROM hyk WHERE hyid = 'M1'"_s).Number(), 0.0);
    // The trail still holds only the earlier 修改 row; the failed save added nothing.
    QCOMPARE(Trail(shop.db(), u"M1"_s), QStringList{u"修改 15.5 35.5"_s});
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMemberWindow::topUpAndRefundThroughTheWindows() {
    TestShop shop;
    QVERIFY(shop.addMember(u"0007"_s, u"张三"_s, u"初级会员"_s, 20) > 0);
    QVERIFY(shop.addMember(u"0008"_s, u"李四"_s, u"初级会员"_s, 20) > 0);
    const double shopBalance = ShopBalance(shop.db());
    MainWindow main(shop.context());
    main.commands()->menuEntry(u"会员充值(&C)"_s)->trigger();
    QPointer<MemberWindow> member = shop.windows().last<MemberWindow>();
    QVERIFY(member);
    QCOMPARE(member->mode(), MemberWindow::Mode::TopUp);
    WindowDriver d(member, &shop.messages());

    // No member yet: neither button opens a window.
    d.expectMessage(QMessageBox::Information, u"请先指定要充值的会员！"_s, QMessageBox::Ok, kPrompt);
    d.press(u"充值"_s);
    d.expectMessage(QMessageBox::Information, u"请先指定要退钱给哪位会员！"_s, QMessageBox::Ok, kPrompt);
    d.press(u"退钱"_s);
    // Neither refusal opened a second window; only the member window is in the list.
    QCOMPARE(shop.windows().opened().size(), 1);

    // One booking in a window of its own, which closes after its message; the balance is read again.
    auto book = [&](const QString& button, const QString& amount, QMessageBox::Icon icon, const QString& text,
                    const QString& title) {
        d.press(button);
        QPointer<TopUpWindow> topUp = shop.windows().last<TopUpWindow>();
        QVERIFY(topUp);
        QCOMPARE(topUp->parentWidget(), member.data());
        WindowDriver t(topUp, &shop.messages());
        t.fill(u"编辑框1"_s, amount);
        t.expectMessage(icon, text, QMessageBox::Ok, title);
        t.press(u"充值"_s);
        QTRY_VERIFY(topUp.isNull());
    };
    d.typeAndLeave(u"会员编号框"_s, u"0007"_s);
    QCOMPARE(d.text(u"帐户金额框"_s), u"20"_s);
    // This first window is opened only to check its title, caption and defaults, and it is closed
    // without booking.
    d.press(u"充值"_s);
    QPointer<TopUpWindow> first = shop.windows().last<TopUpWindow>();
    QCOMPARE(first->windowTitle(), u"会员充值［0007］"_s);
    QCOMPARE(WindowDriver(first).text(u"充值"_s), u"会员充值"_s);
    QCOMPARE(WindowDriver(first).text(u"编辑框1"_s), u"0"_s);
    QCOMPARE(WindowDriver(first).text(u"标签1"_s), u"充值金额："_s);
    // Closed without booking: nothing changes.
    first->close();
    QTRY_VERIFY(first.isNull());
    // abc fails first. Then 50.00 books, 20 + 50 = 70, and the message echoes the amount as typed.
    book(u"充值"_s, u"abc"_s, QMessageBox::Warning, u"充值失败！"_s, u"出错信息"_s);
    book(u"充值"_s, u"50.00"_s, QMessageBox::Information, u"已经给［0007］号会员充了50.00元钱！"_s,
         u"提示信息"_s);
    QCOMPARE(d.text(u"帐户金额框"_s), u"70"_s);
    QCOMPARE(Balance(shop.db(), u"0007"_s), 70.0);

    d.typeAndLeave(u"会员编号框"_s, u"0008"_s);
    d.press(u"退钱"_s);
    QCOMPARE(shop.windows().last<TopUpWindow>()->windowTitle(), u"会员退钱［0008］"_s);
    QCOMPARE(WindowDriver(shop.windows().last<TopUpWindow>()).text(u"标签1"_s), u"退钱金额："_s);
    shop.windows().last<TopUpWindow>()->close();
    // An empty refund fails. Refunding 30 from 20 is allowed and leaves −10.
    book(u"退钱"_s, u""_s, QMessageBox::Warning, u"退款过程失败！"_s, u"出错信息"_s);
    book(u"退钱"_s, u"30"_s, QMessageBox::Information, u"已经退还［0008］号会员30元钱！"_s, u"提示信息"_s);
    QCOMPARE(d.text(u"帐户金额框"_s), u"-10"_s);
    QCOMPARE(Balance(shop.db(), u"0008"_s), -10.0);

    QCOMPARE(Trail(shop.db(), u"0007"_s), QStringList{u"充值 50 70"_s});
    // Trail amounts carry their sign, so the refund is −30 with −10 after it.
    QCOMPARE(Trail(shop.db(), u"0008"_s), QStringList{u"退钱 -30 -10"_s});
    QCOMPARE(ShopBalance(shop.db()), shopBalance);
    // 会员充值 again: the window already open comes forward.
    main.commands()->menuEntry(u"会员充值(&C)"_s)->trigger();
    // made is false: the open member window was brought forward instead of a new one being built.
    QVERIFY(!shop.windows().opened().last().made);
    QCOMPARE(shop.windows().last<MemberWindow>(), member.data());
    // Closed while a top-up window is open: both go, nothing booked.
    d.press(u"充值"_s);
    QPointer<TopUpWindow> open = shop.windows().last<TopUpWindow>();
    QVERIFY(open);
    d.press(u"退出"_s);
    // The top-up window is the member window's child, so closing the member window destroys both,
    // and nothing is booked.
    QTRY_VERIFY(member.isNull() && open.isNull());
    QCOMPARE(Balance(shop.db(), u"0008"_s), -10.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMemberWindow::topUpShowsInTheMemberList() {
    TestShop shop;
    QVERIFY(shop.addMember(u"0007"_s, u"张三"_s, u"初级会员"_s, 20) > 0);
    QVERIFY(shop.addMember(u"0008"_s, u"李四"_s, u"中级会员"_s, 5) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addRental(u"0007"_s, u"B1"_s, shop.clock().today().addDays(-4)) > 0);
    MainWindow main(shop.context());
    main.lists()->ShowMemberList();
    // 帐户金额 is found by its column title, so the check does not depend on the column order.
    QCOMPARE(ListCell(main, u"0007"_s, u"帐户金额"_s), u"20"_s);

    main.commands()->menuEntry(u"会员充值(&C)"_s)->trigger();
    WindowDriver d(shop.windows().last<MemberWindow>(), &shop.messages());
    d.typeAndLeave(u"会员编号框"_s, u"0007"_s);
    auto book = [&](const QString& button, const QString& amount, const QString& message) {
        d.press(button);
        QPointer<TopUpWindow> topUp = shop.windows().last<TopUpWindow>();
        WindowDriver t(topUp, &shop.messages());
        t.fill(u"编辑框1"_s, amount);
        t.expectMessage(QMessageBox::Information, message, QMessageBox::Ok, u"提示信息"_s);
        t.press(u"充值"_s);
        QTRY_VERIFY(topUp.isNull());
    };
    book(u"充值"_s, u"50"_s, u"已经给［0007］号会员充了50元钱！"_s);
    // 20 + 50 = 70 shows in the list at once, then 70 − 12.5 = 57.5. The other member's 5 is
    // untouched.
    QCOMPARE(ListCell(main, u"0007"_s, u"帐户金额"_s), u"70"_s);
    book(u"退钱"_s, u"12.5"_s, u"已经退还［0007］号会员12.5元钱！"_s);
    QCOMPARE(ListCell(main, u"0007"_s, u"帐户金额"_s), u"57.5"_s);
    QCOMPARE(ListCell(main, u"0008"_s, u"帐户金额"_s), u"5"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Each way a top-up or a refund can fail, as the operator meets it in the top-up window: the message (its
// text and icon: the window's own words for an amount it cannot book, the program's for the database, the
// disk, the file and another program holding it), the balance and the trail as they were, and the reason
// in the log.
void TestMemberWindow::topUpFailuresSayWhatHappened_data() {
    // Each row gives the direction, the amount typed, the fault injected, and the icon, text and
    // log word expected.
    QTest::addColumn<bool>("refund");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("fault");  // StorageFaults::Fault
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");  // in the log line of the failure

    using StorageFaults::Fault;
    // For storage faults the icon, text and log name come from FailureKind, so they match whatever
    // the program reports for that kind. Busy maps to Conflict.
    auto row = [](const char* name, bool refund, const QString& amount, Fault fault, FailureKind kind) {
        QTest::newRow(name) << refund << amount << int(fault) << int(FailureKindIcon(kind))
                            << FailureKindText(kind) << FailureKindName(kind);
    };
    // Amounts the window cannot book use its own words and log "refused". 0 is refused for a
    // refund.
    QTest::newRow("金额不对") << false << u"abc"_s << int(Fault::None) << int(QMessageBox::Warning)
                              << u"充值失败！"_s << u"refused"_s;
    QTest::newRow("退钱金额不对") << true << u"0"_s << int(Fault::None) << int(QMessageBox::Warning)
                                  << u"退款过程失败！"_s << u"refused"_s;
    // A failing statement gives the program's general database message.
    QTest::newRow("数据库出错") << false << u"50"_s << int(Fault::Statement) << int(QMessageBox::Warning)
                                << kDatabaseTrouble << u"database trouble"_s;
    row("磁盘已满", false, u"50"_s, Fault::DiskFull, FailureKind::DiskFull);
    row("退钱时磁盘已满", true, u"5"_s, Fault::DiskFull, FailureKind::DiskFull);
    row("只读", false, u"50"_s, Fault::ReadOnly, FailureKind::ReadOnly);
    row("被别的程序占用", false, u"50"_s, Fault::Busy, FailureKind::Conflict);
}

void TestMemberWindow::topUpFailuresSayWhatHappened() {
    QFETCH(bool, refund);
    QFETCH(QString, amount);
    QFETCH(int, fault);
    QFETCH(int, icon);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    TestShop shop;
    QVERIFY(shop.addMember(u"0007"_s, u"张三"_s, u"初级会员"_s, 20) > 0);
    // An earlier top-up of 10 brings the balance to 30 and gives a trail for the failure to leave
    // unchanged.
    QVERIFY(Members::TopUp(shop.db(), u"0007"_s, u"10"_s, u"书店员工"_s, shop.clock().now()).ok());
    const QStringList trail = Trail(shop.db(), u"0007"_s);
    Log::Open(shop.dir());
    // The guard closes the log even when a check returns early. The explicit Close below comes
    // before the file is read.
    const auto closeLog = qScopeGuard([] { Log::Close(); });

    Window w(shop, MemberWindow::Mode::TopUp);
    w.driver.typeAndLeave(u"会员编号框"_s, u"0007"_s);
    w.driver.press(refund ? u"退钱"_s : u"充值"_s);
    QPointer<TopUpWindow> topUp = shop.windows().last<TopUpWindow>();
    QVERIFY(topUp);
    WindowDriver t(topUp, &shop.messages());
    t.fill(u"编辑框1"_s, amount);
    // The fault is set only after the amount is typed and cleared right after the press, so only
    // the booking meets it.
    StorageFaults::Inject(shop.db(), StorageFaults::Fault(fault));
    t.expectMessage(QMessageBox::Icon(icon), text, QMessageBox::Ok, u"出错信息"_s);
    t.press(u"充值"_s);
    StorageFaults::Inject(shop.db(), StorageFaults::Fault::None);
    QTRY_VERIFY(topUp.isNull());

    // A failure must leave 30 both in the database and in the window, the trail as it was, and no
    // open transaction.
    QCOMPARE(Balance(shop.db(), u"0007"_s), 30.0);
    QCOMPARE(w.text(u"帐户金额框"_s), u"30"_s);
    QCOMPARE(Trail(shop.db(), u"0007"_s), trail);
    QVERIFY(!shop.db().inTransaction());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    Log::Close();
    QFile log(QDir(shop.dir()).filePath(u"qinglan.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    // The log line names the action with the member in brackets followed by the amount typed, e.g.
    // 会员充值［0007］50.
    const QString doing = (refund ? u"会员退钱［0007］"_s : u"会员充值［0007］"_s) + amount;
    QVERIFY2(written.contains(doing) && written.contains(logged), qPrintable(written));
}

void TestMemberWindow::afterAnAddTheNextKeysGoToTheName() {
    TestShop shop;
    // A regular with a book out, beside whom the new members come.
    QVERIFY(shop.addMember(u"0006"_s, u"老顾客"_s, u"中级会员"_s, 3) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addRental(u"0006"_s, u"B1"_s, shop.clock().today().addDays(-3)) > 0);
    shop.settings().WriteSetting(u"编号"_s, u"会员编号"_s, u"0007"_s);
    Window w(shop, MemberWindow::Mode::Add);
    WindowDriver& d = w.driver;
    auto* add = d.find<QPushButton>(u"添加"_s);
    // 添加 pressed from the keyboard, as after tabbing to it.
    auto addByKeys = [&] {
        // Focus by Tab and then Space clicks a push button the way a keyboard user would.
        add->setFocus(Qt::TabFocusReason);
        d.expectMessage(QMessageBox::Information, u"会员添加成功"_s, QMessageBox::Ok, kPrompt);
        QTest::keyClick(add, Qt::Key_Space);
    };
    auto members = [&] { return shop.db().Query(u"SELECT count(*) FROM hyk"_s).Number(); };

    d.fill(u"姓名框"_s, u"张三"_s);
    d.fill(u"帐户金额框"_s, u"100"_s);
    addByKeys();
    QCOMPARE(members(), 2.0);
    // Next the name of the next member, over the last one: more keys register nobody again.
    auto* name = d.find<QLineEdit>(u"姓名框"_s);
    // After an add, focus goes to the name with its text selected, so typing replaces it. Return
    // then registers nobody, and Space only replaces the selection, giving " ".
    QCOMPARE(QApplication::focusWidget(), name);
    QCOMPARE(name->selectedText(), u"张三"_s);
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClick(name, Qt::Key_Space);
    QCOMPARE(members(), 2.0);
    QCOMPARE(Balance(shop.db(), u"0007"_s), 100.0);
    QCOMPARE(name->text(), u" "_s);

    // A number of letters is not advanced and is taken now: next, a new number.
    d.fill(u"会员编号框"_s, u"A001"_s);
    d.fill(u"姓名框"_s, u"李四"_s);
    addByKeys();
    // A number made of letters is not advanced, so focus goes to the number with it selected.
    // Return there adds no fourth member: 0006, 0007 and A001 make 3.
    auto* number = d.find<QLineEdit>(u"会员编号框"_s);
    QCOMPARE(QApplication::focusWidget(), number);
    QCOMPARE(number->selectedText(), u"A001"_s);
    QTest::keyClick(number, Qt::Key_Return);
    QCOMPARE(members(), 3.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMemberWindow::escapeClosesOnlyItsWindowAskingForTypedInput() {
    TestShop shop;
    QVERIFY(shop.addMember(u"0006"_s, u"老顾客"_s, u"中级会员"_s, 3) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addRental(u"0006"_s, u"B1"_s, shop.clock().today().addDays(-3)) > 0);
    shop.settings().WriteSetting(u"编号"_s, u"会员编号"_s, u"0007"_s);
    // Sends Escape to the named control, so it reaches the window through that control.
    auto escape = [](Window& w, const QString& in) { QTest::keyClick(w.driver.find(in), Qt::Key_Escape); };

    // Add mode, nothing typed: closes without asking. A drop-down's open list closes alone.
    {
        Window w(shop, MemberWindow::Mode::Add);
        auto* level = w.driver.find<QComboBox>(u"会员类型组合框"_s);
        level->setFocus();
        // With the popup open, the first Escape closes only the popup and the window stays. The
        // second Escape then closes the window.
        level->showPopup();
        QVERIFY(level->view()->isVisible());
        QTest::keyClick(level->view(), Qt::Key_Escape);
        QTRY_VERIFY(!level->view()->isVisible());
        QVERIFY(w.window.isVisible());
        escape(w, u"会员类型组合框"_s);
        QVERIFY(!w.window.isVisible());
    }
    // Typed and not stored: asked first; No keeps the window and the text, Yes closes. Stored, nothing
    // is left to lose.
    {
        Window w(shop, MemberWindow::Mode::Add);
        w.driver.fill(u"姓名框"_s, u"张三"_s);
        w.driver.expectMessage(QMessageBox::Question, kCloseUnsaved, QMessageBox::No, kPrompt);
        escape(w, u"姓名框"_s);
        QVERIFY(w.window.isVisible());
        QCOMPARE(w.text(u"姓名框"_s), u"张三"_s);
        w.driver.expectMessage(QMessageBox::Question, kCloseUnsaved, QMessageBox::Yes, kPrompt);
        escape(w, u"姓名框"_s);
        QVERIFY(!w.window.isVisible());
        // Only the seeded 0006 is stored: answering Yes discarded the typed name.
        QCOMPARE(shop.db().Query(u"SELECT count(*) FROM hyk"_s).Number(), 1.0);
    }
    {
        Window w(shop, MemberWindow::Mode::Add);
        w.driver.fill(u"姓名框"_s, u"张三"_s);
        w.driver.expectMessage(QMessageBox::Information, u"会员添加成功"_s, QMessageBox::Ok, kPrompt);
        // After a successful add the name is still shown (清除 is not ticked), yet Escape closes
        // without asking.
        w.driver.press(u"添加"_s);
        escape(w, u"姓名框"_s);
        QVERIFY(!w.window.isVisible());
    }
    // Modify mode: untouched closes at once; a changed field asks.
    {
        Window w(shop, MemberWindow::Mode::Modify, u"0006"_s);
        escape(w, u"姓名框"_s);
        QVERIFY(!w.window.isVisible());
    }
    {
        Window w(shop, MemberWindow::Mode::Modify, u"0006"_s);
        // A changed contact number is enough to make Escape ask.
        w.driver.fill(u"联系号码框"_s, u"13900000000"_s);
        w.driver.expectMessage(QMessageBox::Question, kCloseUnsaved, QMessageBox::No, kPrompt);
        escape(w, u"联系号码框"_s);
        QVERIFY(w.window.isVisible());
    }
    // Top-up mode: a number typed there is only looked up, nothing to lose. Escape in the top-up window
    // closes that window alone, asking when an amount was typed.
    {
        Window w(shop, MemberWindow::Mode::TopUp);
        // A number typed in top-up mode is only a lookup and does not count as input to lose.
        w.driver.typeAndLeave(u"会员编号框"_s, u"0006"_s);
        w.driver.press(u"充值"_s);
        QPointer<TopUpWindow> topUp = shop.windows().last<TopUpWindow>();
        QVERIFY(topUp);
        WindowDriver t(topUp, &shop.messages());
        t.fill(u"编辑框1"_s, u"30"_s);
        t.expectMessage(QMessageBox::Question, kCloseUnsaved, QMessageBox::No, kPrompt);
        QTest::keyClick(t.find(u"编辑框1"_s), Qt::Key_Escape);
        QVERIFY(topUp->isVisible());
        t.expectMessage(QMessageBox::Question, kCloseUnsaved, QMessageBox::Yes, kPrompt);
        QTest::keyClick(t.find(u"编辑框1"_s), Qt::Key_Escape);
        // The top-up window may be destroyed or only hidden; either is accepted.
        QTRY_VERIFY(topUp.isNull() || !topUp->isVisible());
        QVERIFY(w.window.isVisible());
        // The amount typed was discarded, so the balance stays 3.
        QCOMPARE(Balance(shop.db(), u"0006"_s), 3.0);
        escape(w, u"会员编号框"_s);
        QVERIFY(!w.window.isVisible());
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMemberWindow::shortAccountAtTheCounter() {
    TestShop shop;
    // The member holds 1 and the rental owes 2. The counter reports 1.00 held, 2.00 due and 1.00
    // short.
    shop.settings().WriteSetting(u"收费方式"_s, u"中级会员"_s, u"1"_s);
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s, u"中级会员"_s, 1) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s, 2.0) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, shop.clock().today().addDays(-1), 2.0) > 0);
    MainWindow main(shop.context());
    main.lists()->ShowMemberList();

    // The counter from 租借管理, modal: the account cannot pay, the member window opens beside it (its
    // child, so that it takes input while the counter is modal), a top-up, back to the counter.
    BlockedWindows blocked;
    qApp->installEventFilter(&blocked);
    shop.modals().expect([&](QDialog* counter) {
        // Modal as exec() makes it: every window outside it is blocked.
        counter->hide();
        counter->setWindowModality(Qt::ApplicationModal);
        counter->show();
        // The main window being blocked proves the filter sees the modal.
        QVERIFY(blocked.blocked.contains(u"MainWindow"_s));
        WindowDriver rental(counter, &shop.messages());
        rental.typeAndEnter(u"会员编号"_s, u"M1"_s);
        rental.tickRow(u"超级列表框1"_s, 0);
        rental.expectMessage(QMessageBox::Information,
                             u"您的帐户余额只有：1.00 元，应收租金为：2.00 元，还差：1.00 元，请先充值！"_s,
                             QMessageBox::Ok, u"提示信息"_s);
        rental.press(u"归还按钮"_s);
        QPointer<MemberWindow> member = shop.windows().last<MemberWindow>();
        QVERIFY(member);
        // The member window opens as the counter's child and is not modal, so it can take input
        // while the counter is modal.
        QCOMPARE(member->mode(), MemberWindow::Mode::RentalTopUp);
        QCOMPARE(member->parentWidget(), counter);
        QVERIFY(!member->isModal());
        WindowDriver d(member, &shop.messages());
        QCOMPARE(d.text(u"会员编号框"_s), u"M1"_s);
        QCOMPARE(d.text(u"帐户金额框"_s), u"1"_s);

        d.press(u"充值"_s);
        QPointer<TopUpWindow> topUp = shop.windows().last<TopUpWindow>();
        QVERIFY(topUp);
        WindowDriver t(topUp, &shop.messages());
        t.fill(u"编辑框1"_s, u"5"_s);
        t.expectMessage(QMessageBox::Information, u"已经给［M1］号会员充了5元钱！"_s, QMessageBox::Ok,
                        u"提示信息"_s);
        t.press(u"充值"_s);
        QTRY_VERIFY(topUp.isNull());
        QCOMPARE(d.text(u"帐户金额框"_s), u"6"_s);
        // The counter keeps showing 1 while the member window is open, whereas the main list shows
        // 6 at once.
        QCOMPARE(rental.text(u"帐户金额框"_s), u"1"_s);
        QCOMPARE(ListCell(main, u"M1"_s, u"帐户金额"_s), u"6"_s);  // the list behind, at once
        d.press(u"退出"_s);
        QTRY_VERIFY(member.isNull());
        // The counter shows the new balance with the row still ticked; the same return now goes through.
        QCOMPARE(rental.text(u"帐户金额框"_s), u"6"_s);
        QCOMPARE(
            rental.find<QTreeView>(u"超级列表框1"_s)->model()->index(0, 0).data(Qt::CheckStateRole).toInt(),
            int(Qt::Checked));
        rental.expectMessage(QMessageBox::Information,
                             u"已从帐户扣 2.00 元租金，余额 4.00 元！欢迎下次再来！"_s);
        rental.press(u"归还按钮"_s);
        QCOMPARE(rental.text(u"帐户金额框"_s), u"4"_s);
        counter->reject();
    });
    main.commands()->menuEntry(u"租借管理(&J)"_s)->trigger();
    // The filter is removed before blocked goes out of scope at the end of the slot.
    qApp->removeEventFilter(&blocked);
    // The member window and the top-up window took input while the counter was modal.
    QVERIFY2(!blocked.blocked.contains(u"MemberWindow"_s) && !blocked.blocked.contains(u"TopUpWindow"_s),
             qPrintable(blocked.blocked.join(u' ')));
    QCOMPARE(Balance(shop.db(), u"M1"_s), 4.0);
    // Newest first: 扣租 −2 leaving 4, then 充值 5 leaving 6.
    QCOMPARE(Trail(shop.db(), u"M1"_s), (QStringList{u"扣租 -2 4"_s, u"充值 5 6"_s}));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMemberWindow::trailListsEveryChangeNewestFirst() {
    TestShop shop;
    shop.context().currentOperator = u"书店员工"_s;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    // The rows are inserted with fixed times, out of account order, and include one for M2 that
    // must not appear in M1's trail.
    QVERIFY(
        shop.db().Execute(u"INSERT INTO zhmx (sj, hyid, czy, lb, je, ye) VALUES "
                          "('2026-03-01 09:00:00', 'M1', '书店老板', '开户', 100, 100), "
                          "('2026-03-02 10:30:00', 'M1', '书店员工', '充值', 50, 150), "
                          "('2026-03-03 11:00:00', 'M2', '书店员工', '充值', 9, 9), "
                          "('2026-03-04 12:00:00', 'M1', '书店员工', '扣租', -2.5, 147.5)"_s));
    for (const MemberWindow::Mode mode : {MemberWindow::Mode::Modify, MemberWindow::Mode::TopUp}) {
        Window w(shop, mode, u"M1"_s);
        QVERIFY(w.driver.find(u"帐户明细"_s)->isVisible());
        shop.modals().expect([&](QDialog* dialog) {
            auto* trail = qobject_cast<AccountTrailWindow*>(dialog);
            QVERIFY(trail);
            QTreeWidget* list = trail->list();
            QStringList rows;
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(r)->text(c);
                rows << cells.join(u'|');
            }
            // Columns are time, kind, amount, balance and operator. Amounts and balances show two
            // decimals, and the M2 row is absent.
            QCOMPARE(rows, (QStringList{u"2026-03-04 12:00:00|扣租|-2.50|147.50|书店员工"_s,
                                        u"2026-03-02 10:30:00|充值|50.00|150.00|书店员工"_s,
                                        u"2026-03-01 09:00:00|开户|100.00|100.00|书店老板"_s}));
            // Pending layout events run first, so that the column widths read below are final.
            QCoreApplication::processEvents();
            for (int c = 0; c < list->columnCount(); ++c)
                QVERIFY(list->columnWidth(c) >= static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c));
            // Each column is at least as wide as its content, and together they fit the viewport
            // without a horizontal scroll.
            QVERIFY(list->header()->length() <= list->viewport()->width());
            dialog->reject();
        });
        w.driver.press(u"帐户明细"_s);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Clipped texts: a caption or a box narrower than it needs, a window taller than its client area.
void TestMemberWindow::textsShowWholeUnderEveryStyle() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    // The guard puts style 0 back even when a check fails partway through.
    const auto plainAgain = qScopeGuard([] { ApplyVisualStyle(*qApp, 0); });
    const QStringList styles = VisualStyleNames();
    for (int style = 0; style < styles.size(); ++style) {
        ApplyVisualStyle(*qApp, style);
        for (const auto& [mode, word] : {std::pair{MemberWindow::Mode::Add, u"添加"_s},
                                         {MemberWindow::Mode::Modify, u"修改"_s},
                                         {MemberWindow::Mode::TopUp, u"充值"_s}}) {
            Window w(shop, mode, mode == MemberWindow::Mode::Add ? QString() : u"M1"_s);
            // The window is rendered and pending events are run before any size is read.
            w.window.grab();
            QCoreApplication::processEvents();
            const QString where = styles[style] + u' ' + word;
            // The height is fixed at 266 in every style, and the minimum the layout asks for must
            // fit in it.
            QCOMPARE(w.window.height(), 266);
            QVERIFY2(w.window.minimumSizeHint().height() <= 266, qPrintable(where));
            for (QWidget* widget : w.window.findChildren<QWidget*>()) {
                // Only visible labels, buttons and combo boxes are checked. Each must be as wide
                // as its size hint, so no caption is cut.
                if (!widget->isVisible()) continue;
                if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
                    !qobject_cast<QComboBox*>(widget))
                    continue;
                QVERIFY2(widget->width() >= widget->sizeHint().width() &&
                             widget->height() >= widget->minimumSizeHint().height(),
                         qPrintable(where + u' ' + widget->objectName()));
            }
        }
        TopUpWindow topUp(shop.context(), u"M1"_s, true);
        topUp.show();
        // The top-up window's height is fixed at 127 in every style, and each child must reach its
        // minimum width.
        QCOMPARE(topUp.height(), 127);
        for (QWidget* widget : topUp.findChildren<QWidget*>())
            QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), qPrintable(widget->objectName()));
    }
}

QTEST_MAIN(TestMemberWindow)
#include "tst_memberwindow.moc"
