/*
 * Tests the profit window and account settlement over a TestShop. Helpers plant paid rentals in
 * zjk, read the balance zsx.ye and the ids in zjk or zjkls, and capture what a freshly built
 * ProfitWindow shows. Message boxes and modal windows go through shop.messages() and
 * shop.modals(), which are scripted in advance with the expected box and the answer to give;
 * seamsSatisfied confirms every scripted step was used. Settlement is driven both through
 * RunAccountSettlement, with its question, refusal and result boxes, and through SettleAccounts,
 * whose Result names the failing SettlementStep. The failure tests make one write fail, with an
 * SQLite trigger or StorageFaults, then check that balance, zjk, the settlement list and zjkls are
 * unchanged.
 */
#include <QAction>
#include <QChartView>
#include <QLabel>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "accounts/Profit.h"
#include "accounts/Settlement.h"
#include "accounts/gui/ProfitWindow.h"
#include "accounts/gui/SettlementCommand.h"
#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "gui/RollUpMenu.h"
#include "support/StorageFaults.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"提示信息："_s;
const QString kQuestion = u"帐簿结算将清除所有今天以前帐已结清的租借记录？是否继续？"_s;
const QString kFailed = u"帐簿清算时出错！可能是数据库出问题，请退出重来！"_s;

// The amount is passed as text exactly as the box shows it, for example "5.75" or "0".
QString earned(const QString& amount) {
    return u"恭喜！恭喜！这次您又赚了 "_s + amount + u"元钱"_s;
}

// The amounts of the five rows of the profit table, and the labels and values of the four pie parts.
struct Shown {
    QStringList amounts;
    QStringList labels;
    QList<double> values;
};

// A new window is built on each call, so it reads the database as it is now. Column 1 of each
// table row is the amount, and the slices come in pie order.
Shown showProfit(TestShop& shop) {
    ProfitWindow window(shop.context());
    Shown shown;
    auto* table = window.findChild<QTreeWidget*>(u"超级列表框"_s);
    for (int row = 0; row < table->topLevelItemCount(); ++row)
        shown.amounts << table->topLevelItem(row)->text(1);
    for (QPieSlice* part : window.pieSeries()->slices()) {
        shown.labels << part->label();
        shown.values << part->value();
    }
    return shown;
}

// A rental returned and paid up, with its rent.
qint64 addPaidRental(TestShop& shop, const QString& member, const QString& book, double rent,
                     double deposit = 0) {
    // The rent and return date are set after the rental is created, so hjzj holds exactly the
    // given amount and hsrq is today whatever the start date. Returns -1 if the update fails.
    shop.addBook(book, u"书"_s + book);
    const qint64 id = shop.addRental(member, book, shop.clock().today().addDays(-3), 0.5, deposit);
    if (!shop.db().Execute(u"UPDATE zjk SET hf = '已还', qf = '已清', hjzj = ?, hsrq = ? WHERE id = ?"_s,
                           {rent, shop.clock().today(), id}))
        return -1;
    return id;
}

// zsx holds one row, id 1, whose ye is the balance the settlement replaces.
double balance(TestShop& shop) {
    return shop.db().Query(u"SELECT ye FROM zsx WHERE id = 1"_s).Number();
}

// The where text is spliced into the SQL as it stands, so callers pass a raw condition; the
// default "1" matches every row. Ordering by id lets lists be compared directly.
QStringList rentalIds(TestShop& shop, const QString& table, const QString& where = u"1"_s) {
    QStringList ids;
    for (ResultSet rows = shop.db().Query(u"SELECT id FROM %1 WHERE %2 ORDER BY id"_s.arg(table, where));
         !rows.AtEnd(); rows.MoveNext())
        ids << rows.FieldText(1);
    return ids;
}

}  // namespace

class TestProfit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyShopShowsZeros();
    void figuresToTheCent();
    void pieSaysWhatItCannotDraw_data();
    void pieSaysWhatItCannotDraw();
    void opensModallyFromTheThreeEntries();
    void refusedForEmployeeAndOnNo();
    void settlementsInARowAreAllKept();
    void failingStepChangesNothing_data();
    void failingStepChangesNothing();
    void settlementFailureKinds_data();
    void settlementFailureKinds();
};

// With no data, every row reads 0.00 and every pie part is 0, so each label gives its amount in 元
// instead of a share.
void TestProfit::emptyShopShowsZeros() {
    TestShop shop;
    ProfitWindow window(shop.context());
    WindowDriver driver(&window);
    QCOMPARE(window.objectName(), u"ProfitWindow"_s);
    QCOMPARE(window.windowTitle(), u"利润统计窗口"_s);
    QCOMPARE(driver.text(u"标签1"_s), u"利 润 统 计"_s);
    QCOMPARE(driver.find<QPushButton>(u"确定"_s)->text(), u"确  定"_s);
    QVERIFY(window.width() >= 345);
    QVERIFY(window.height() >= 313);

    auto* table = driver.find<QTreeWidget>(u"超级列表框"_s);
    QCOMPARE(table->headerItem()->text(0), u"     项    目"_s);
    QCOMPARE(table->headerItem()->text(1), u"金   额"_s);
    const QStringList captions{u"    以 前 收 入："_s, u"    本 期 收 入："_s, u"    图 书 押 金："_s,
                               u"    客 户 帐 户："_s, u"    合       计："_s};
    QCOMPARE(table->topLevelItemCount(), 5);
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(table->topLevelItem(row)->text(0), captions[row]);
        QCOMPARE(table->topLevelItem(row)->text(1), u"0.00"_s);
    }

    auto* chart = driver.find<QChartView>(u"饼形图控件"_s);
    QCOMPARE(chart->chart()->title(), u"书 店 利 润 统 计 图"_s);
    const QList<QPieSlice*> parts = window.pieSeries()->slices();
    QCOMPARE(parts.size(), 4);
    const QColor colours[] = {QColor(128, 128, 255), QColor(0, 255, 0), QColor(255, 255, 0),
                              QColor(255, 0, 0)};
    const QStringList names{u"以前收入"_s, u"本期收入"_s, u"图书押金"_s, u"客户帐户"_s};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(parts[i]->color(), colours[i]);
        QCOMPARE(parts[i]->label(), names[i] + u" 0.00元"_s);
        QCOMPARE(parts[i]->value(), 0.0);
    }

    driver.press(u"确定"_s);
    // Pressing the confirm button closes the window as accepted.
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void TestProfit::figuresToTheCent() {
    TestShop shop;
    // A member's balance that single precision would show as 1,234,567.88; a negative balance is not drawn.
    shop.addMember(u"M1"_s, u"张三"_s, u"初级会员"_s, 1234567.89);
    QCOMPARE(showProfit(shop).amounts.at(3), u"1,234,567.89"_s);

    // This sets the earlier income to 100.1; the 1,234,567.89 balance checked above still counts
    // towards the account row.
    QVERIFY(shop.db().Execute(u"UPDATE zsx SET ye = 100.1"_s));
    shop.addMember(u"M2"_s, u"李四"_s, u"初级会员"_s, -1234600);
    addPaidRental(shop, u"M1"_s, u"B1"_s, 0.1, 20);
    addPaidRental(shop, u"M1"_s, u"B2"_s, 0.2);
    shop.addBook(u"B3"_s, u"书三"_s);
    shop.addRental(u"M2"_s, u"B3"_s, shop.clock().today(), 0.5, 30.05);  // still out: deposit, no income

    const Shown shown = showProfit(shop);
    // Traced: earlier 100.10; current income 0.1 + 0.2 = 0.30; deposits 20 + 30.05 = 50.05 (B2 has
    // none); account 1234567.89 - 1234600 = -32.11; total 100.10 + 0.30 + 50.05 - 32.11 = 118.34.
    QCOMPARE(shown.amounts, QStringList({u"100.10"_s, u"0.30"_s, u"50.05"_s, u"-32.11"_s, u"118.34"_s}));
    // The legend gives the share of each part drawn; a part of 0 or less is not drawn and says what it holds.
    QCOMPARE(shown.labels, QStringList({u"以前收入 66.5%"_s, u"本期收入 0.2%"_s, u"图书押金 33.3%"_s,
                                        u"客户帐户 -32.11元"_s}));
    // Shares are taken over the drawn parts only, 150.45 in all: 100.1/150.45 gives 66.5%, 0.3
    // gives 0.2% and 50.05 gives 33.3%. The negative account part is drawn with value 0.
    QCOMPARE(shown.values, QList<double>({100.1, 0.3, 50.05, 0.0}));

    const ProfitFigures figures = ReadProfitFigures(shop.db());
    // QCOMPARE on doubles is a fuzzy comparison, so the total matches 118.34 despite binary
    // rounding in the sum.
    QCOMPARE(figures.total(), 118.34);
}

void TestProfit::pieSaysWhatItCannotDraw_data() {
    QTest::addColumn<double>("earlier");  // zsx.ye
    QTest::addColumn<double>("account");  // one member's balance
    QTest::addColumn<QString>("note");    // empty: no note shown
    QTest::addColumn<bool>("drawn");      // some part of the pie drawn
    QTest::newRow("只有负数")
        << 0.0 << -50.5 << u"没有可以画的部分：饼图画不出负数（客户帐户 -50.50 元），其余各项都是 0.00 元。"_s
        << false;
    QTest::newRow("两项负数")
        << -3.0 << -50.5
        << u"没有可以画的部分：饼图画不出负数（以前收入 -3.00 元、客户帐户 -50.50 元），"
           u"其余各项都是 0.00 元。"_s
        << false;
    QTest::newRow("正负都有") << 1200.0 << -50.5 << u"饼图只画正数部分，负数未画出：客户帐户 -50.50 元"_s
                              << true;
    QTest::newRow("都是正数") << 1200.0 << 50.5 << QString() << true;
    QTest::newRow("都是零") << 0.0 << 0.0 << u"没有可以画的部分：四项都是 0.00 元。"_s << false;
}

void TestProfit::pieSaysWhatItCannotDraw() {
    QFETCH(double, earlier);
    QFETCH(double, account);
    QFETCH(QString, note);
    QFETCH(bool, drawn);
    TestShop shop;
    // Binding the value as a parameter lets each row set a negative or zero earlier income.
    QVERIFY(shop.db().Execute(u"UPDATE zsx SET ye = ?"_s, {earlier}));
    QVERIFY(shop.addMember(u"M1"_s, u"张三"_s, u"高级会员"_s, account) > 0);
    // With an earlier income, a book out with its deposit as well.
    if (earlier > 0) {
        QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
        QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, shop.clock().today(), 0.5, 20) > 0);
    }
    ProfitWindow window(shop.context());
    // The window must be shown, since isVisible is false for any label whose window is hidden,
    // whatever the label's own state.
    WindowDriver(&window).showActive();
    double sum = 0;
    for (QPieSlice* part : window.pieSeries()->slices()) {
        // No slice may carry a negative value, so a positive sum means exactly that some part is
        // drawn.
        QVERIFY(part->value() >= 0);
        sum += part->value();
    }
    QCOMPARE(sum > 0, drawn);
    QLabel* shown = window.pieNote();
    QCOMPARE(shown->objectName(), u"饼形图说明"_s);
    QCOMPARE(shown->isVisible(), !note.isEmpty());
    if (note.isEmpty()) return;
    QCOMPARE(shown->text(), note);
    // In the chart area, whole: below the pie when there is a pie, in its place when there is none.
    auto* chart = window.findChild<QChartView*>(u"饼形图控件"_s);
    QVERIFY(chart->geometry().contains(shown->geometry()));
    // The label must be at least as tall as its wrapped text needs at its width, so no line of the
    // note is cut off.
    QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
    if (drawn)
        QCOMPARE(shown->geometry().bottom(), chart->geometry().bottom());
    else
        QVERIFY(qAbs(shown->geometry().center().y() - chart->geometry().center().y()) <= 1);
}

// Each of the three entries, menu, tool button and roll-up list, must open the window modally
// once; one scripted close is queued per opening, and opened() records the window names in order.
void TestProfit::opensModallyFromTheThreeEntries() {
    TestShop shop;
    MainWindow window(shop.context());
    shop.context().currentOperator = u"书店员工"_s;  // no right is tested
    auto closes = [](QDialog* dialog) {
        QCOMPARE(dialog->objectName(), u"ProfitWindow"_s);
        WindowDriver(dialog).press(u"确定"_s);
    };
    for (int i = 0; i < 3; ++i) shop.modals().expect(closes);
    window.commands()->menuEntry(u"利润统计(&A)"_s)->trigger();
    window.commands()->clickToolButton(9);
    QListWidget* group = window.rollUpMenu()->groupList(1);
    // The roll-up entry is found by its text and clicked by its row, so the test does not depend
    // on where it sits in the group.
    const QList<QListWidgetItem*> found = group->findItems(u"利润统计"_s, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    window.rollUpMenu()->clickItem(1, group->row(found.first()));
    QCOMPARE(shop.modals().opened(), QStringList(3, u"ProfitWindow"_s));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The employee gets the refusal box without the question; the owner gets the question and answers
// No. Both runs return false and leave balance, rentals, settlements and archive as they were.
void TestProfit::refusedForEmployeeAndOnNo() {
    TestShop shop;
    addPaidRental(shop, u"M1"_s, u"B1"_s, 4.5);
    QVERIFY(shop.db().Execute(u"UPDATE zsx SET ye = 9"_s));

    shop.context().currentOperator = u"书店员工"_s;
    shop.messages().expect(QMessageBox::Warning, u"您无权对系统进行设置！"_s, QMessageBox::Ok, kTitle);
    QVERIFY(!RunAccountSettlement(shop.context(), nullptr));

    shop.context().currentOperator = u"书店老板"_s;
    shop.messages().expect(QMessageBox::Warning, kQuestion, QMessageBox::No, kTitle);
    QVERIFY(!RunAccountSettlement(shop.context(), nullptr));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    QCOMPARE(balance(shop), 9.0);
    QCOMPARE(rentalIds(shop, u"zjk"_s).size(), 1);
    QVERIFY(ListAccountSettlements(shop.db()).value().isEmpty());
    QVERIFY(rentalIds(shop, u"zjkls"_s).isEmpty());
}

void TestProfit::settlementsInARowAreAllKept() {
    // Fixing the date and the time of day makes each settlement's timestamp exact, so it can be
    // compared with a literal QDateTime.
    TestShop shop(QDate(2026, 3, 10));
    shop.clock().setNow(QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
    shop.context().currentOperator = u"书店老板"_s;
    QVERIFY(shop.db().Execute(u"UPDATE zsx SET ye = 50"_s));
    const qint64 first = addPaidRental(shop, u"M1"_s, u"B1"_s, 3.5);
    const qint64 second = addPaidRental(shop, u"M2"_s, u"B2"_s, 2.25, 10);  // returned and paid today
    shop.addBook(u"B3"_s, u"书三"_s);
    const qint64 out = shop.addRental(u"M1"_s, u"B3"_s, shop.clock().today(), 0.5, 15);
    // This rental is marked returned with rent 4.5 below, but qf is never set, so it is not paid
    // up and must stay in zjk.
    const qint64 owed = shop.addRental(u"M2"_s, u"B3"_s, shop.clock().today().addDays(-9));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', hjzj = 4.5 WHERE id = ?"_s, {owed}));

    // The balance is replaced by the settled amount, not added to; what is not paid up stays.
    shop.messages().expect(QMessageBox::Warning, kQuestion, QMessageBox::Yes, kTitle);
    shop.messages().expect(QMessageBox::Warning, earned(u"5.75"_s), QMessageBox::Ok, kTitle);
    // Traced: the two paid rentals give 3.5 + 2.25 = 5.75, which replaces the earlier 50. After
    // archiving, earlier income is 5.75, current income 0.00, and only the open rental's deposit
    // of 15 is left.
    QVERIFY(RunAccountSettlement(shop.context(), nullptr));
    QCOMPARE(balance(shop), 5.75);
    QCOMPARE(rentalIds(shop, u"zjk"_s), QStringList({QString::number(out), QString::number(owed)}));
    Shown shown = showProfit(shop);
    QCOMPARE(shown.amounts.at(0), u"5.75"_s);
    QCOMPARE(shown.amounts.at(1), u"0.00"_s);
    QCOMPARE(shown.amounts.at(2), u"15.00"_s);

    // The second, a day later, with nothing paid up: the balance becomes 0.
    shop.clock().advanceDays(1);
    shop.messages().expect(QMessageBox::Warning, kQuestion, QMessageBox::Yes, kTitle);
    shop.messages().expect(QMessageBox::Warning, earned(u"0"_s), QMessageBox::Ok, kTitle);
    QVERIFY(RunAccountSettlement(shop.context(), nullptr));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(balance(shop), 0.0);
    QCOMPARE(showProfit(shop).amounts.at(0), u"0.00"_s);

    // Both are kept, newest first, and the first one's rentals with every column.
    const QVector<AccountSettlementRecord> settlements = ListAccountSettlements(shop.db()).value();
    QCOMPARE(settlements.size(), 2);
    QCOMPARE(settlements[0].when, QDateTime(QDate(2026, 3, 11), QTime(18, 30)));
    QCOMPARE(settlements[0].amount, 0.0);
    QCOMPARE(settlements[0].rentals, 0);
    QCOMPARE(settlements[1].when, QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
    QCOMPARE(settlements[1].operatorName, u"书店老板"_s);
    QCOMPARE(settlements[1].amount, 5.75);
    QCOMPARE(settlements[1].rentals, 2);
    // Archived rentals carry qsid, the id of the settlement that moved them, so each settlement's
    // rentals can be picked out.
    QCOMPARE(rentalIds(shop, u"zjkls"_s, u"qsid = %1"_s.arg(settlements[1].id)),
             QStringList({QString::number(first), QString::number(second)}));
    // The archived row is checked column by column to show the move from zjk keeps member, book,
    // rent, deposit, flags and return date.
    ResultSet kept =
        shop.db().Query(u"SELECT hyid, tsid, hjzj, bsyj, hf, qf, hsrq FROM zjkls WHERE id = ?"_s, {second});
    QCOMPARE(kept.FieldText(1), u"M2"_s);
    QCOMPARE(kept.FieldText(2), u"B2"_s);
    QCOMPARE(kept.Number(3), 2.25);
    QCOMPARE(kept.Number(4), 10.0);
    QCOMPARE(kept.FieldText(5) + kept.FieldText(6), u"已还已清"_s);
    QCOMPARE(kept.ReadField(7).toDate(), QDate(2026, 3, 10));

    // The history page of the profit window.
    ProfitWindow window(shop.context());
    auto* history = window.findChild<QTreeWidget*>(u"清算列表框"_s);
    QCOMPARE(history->topLevelItemCount(), 2);
    QCOMPARE(history->topLevelItem(0)->text(2), u"0.00"_s);
    QCOMPARE(history->topLevelItem(1)->text(0), u"2026-03-10 18:30"_s);
    QCOMPARE(history->topLevelItem(1)->text(2), u"5.75"_s);
    QCOMPARE(history->topLevelItem(1)->text(3), u"2"_s);
    // The summary counts both settlements and adds their amounts: 5.75 + 0.00 = 5.75.
    QCOMPARE(window.findChild<QLabel*>(u"清算合计"_s)->text(), u"共 2 次，合计：5.75 元"_s);
}

// Each row installs a trigger that aborts one kind of write and names the SettlementStep that must
// be reported for it.
void TestProfit::failingStepChangesNothing_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("step");
    QTest::newRow("余额") << u"BEFORE UPDATE ON zsx"_s << int(SettlementStep::Balance);
    QTest::newRow("清算记录") << u"BEFORE INSERT ON zbqs"_s << int(SettlementStep::Record);
    QTest::newRow("归档") << u"BEFORE INSERT ON zjkls"_s << int(SettlementStep::Archive);
    QTest::newRow("删除") << u"BEFORE DELETE ON zjk"_s << int(SettlementStep::Remove);
}

void TestProfit::failingStepChangesNothing() {
    QFETCH(QString, trigger);
    QFETCH(int, step);
    TestShop shop;
    shop.context().currentOperator = u"书店老板"_s;
    QVERIFY(shop.db().Execute(u"UPDATE zsx SET ye = 7"_s));
    addPaidRental(shop, u"M1"_s, u"B1"_s, 3.5);
    addPaidRental(shop, u"M1"_s, u"B2"_s, 1.5);
    // RAISE(ABORT) makes SQLite refuse the statement with the message 'refused', which must show
    // up in failure().reason.
    QVERIFY(shop.db().Execute(
        u"CREATE TRIGGER fails %1 BEGIN SELECT RAISE(ABORT, 'refused'); END"_s.arg(trigger)));

    // Calling SettleAccounts directly exposes the failing step; afterwards no transaction may be
    // left open.
    const Result<AccountSettlement> outcome = SettleAccounts(shop.db(), shop.clock().now(), u"书店老板"_s);
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.failure().code, step);
    QVERIFY(outcome.failure().reason.contains(u"refused"_s));
    QVERIFY(!shop.db().inTransaction());

    // The trigger is still in place, so the run through the dialogs fails too and must end with
    // the generic failure box.
    shop.messages().expect(QMessageBox::Warning, kQuestion, QMessageBox::Yes, kTitle);
    shop.messages().expect(QMessageBox::Warning, kFailed, QMessageBox::Ok, kTitle);
    QVERIFY(!RunAccountSettlement(shop.context(), nullptr));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    // After both failed runs the balance is still 7 and both paid rentals are still in zjk, so no
    // step's write survived.
    QCOMPARE(balance(shop), 7.0);
    QCOMPARE(rentalIds(shop, u"zjk"_s, u"qf = '已清'"_s).size(), 2);
    QVERIFY(ListAccountSettlements(shop.db()).value().isEmpty());
    QVERIFY(rentalIds(shop, u"zjkls"_s).isEmpty());
}

// Full disk and read-only faults use a critical icon and their own text; a busy database and a
// refused statement use a warning, the latter with the command's own failure text.
void TestProfit::settlementFailureKinds_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("磁盘已满") << int(StorageFaults::Fault::DiskFull)
                              << u"磁盘已满，刚才的操作没有保存（数据库完好）。请腾出磁盘空间后再试一次！"_s
                              << int(QMessageBox::Critical);
    QTest::newRow("只读")
        << int(StorageFaults::Fault::ReadOnly)
        << u"程序目录不能写入（只读），刚才的操作没有保存（数据库完好）。请换一个可以写的目录或去掉只读！"_s
        << int(QMessageBox::Critical);
    QTest::newRow("别的程序占用") << int(StorageFaults::Fault::Busy)
                                  << u"这条记录正被别的操作占用，什么也没有改动，请稍等一下再试一次！"_s
                                  << int(QMessageBox::Warning);
    QTest::newRow("语句出错") << int(StorageFaults::Fault::Statement) << kFailed << int(QMessageBox::Warning);
}

// 帐簿清算 on a disk that refuses its writes: the message says what happened (a full disk, a read-only
// file, a file in use; the command's own words for a statement the database refused), and nothing is
// written.
void TestProfit::settlementFailureKinds() {
    QFETCH(int, fault);
    QFETCH(QString, text);
    QFETCH(int, icon);
    TestShop shop;
    shop.context().currentOperator = u"书店老板"_s;
    QVERIFY(shop.db().Execute(u"UPDATE zsx SET ye = 7"_s));
    addPaidRental(shop, u"M1"_s, u"B1"_s, 3.5);
    addPaidRental(shop, u"M1"_s, u"B2"_s, 1.5);
    // The ids are taken before the fault is injected, to show afterwards that zjk holds the same
    // rows.
    const QStringList rentals = rentalIds(shop, u"zjk"_s);

    StorageFaults::Inject(shop.db(), StorageFaults::Fault(fault));
    shop.messages().expect(QMessageBox::Warning, kQuestion, QMessageBox::Yes, kTitle);
    shop.messages().expect(QMessageBox::Icon(icon), text, QMessageBox::Ok, kTitle);
    QVERIFY(!RunAccountSettlement(shop.context(), nullptr));
    // The fault is cleared before the checks below, which read the same database.
    StorageFaults::Inject(shop.db(), StorageFaults::Fault::None);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    QVERIFY(!shop.db().inTransaction());
    QCOMPARE(balance(shop), 7.0);
    QCOMPARE(rentalIds(shop, u"zjk"_s), rentals);
    QCOMPARE(rentalIds(shop, u"zjk"_s, u"qf = '已清'"_s).size(), 2);
    QVERIFY(ListAccountSettlements(shop.db()).value().isEmpty());
    QVERIFY(rentalIds(shop, u"zjkls"_s).isEmpty());
}

// The profit tests build widgets and charts, so they need a full GUI application.
QTEST_MAIN(TestProfit)
#include "tst_profit.moc"
