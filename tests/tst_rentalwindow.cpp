#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <QtTest>

#include "app/gui/VisualStyle.h"
#include "data/Numbers.h"
#include "gui/FailureMessages.h"
#include "rentals/RentalCounter.h"
#include "rentals/gui/RentalListModel.h"
#include "rentals/gui/RentalWindow.h"
#include "support/DrivenWindow.h"
#include "support/StorageFaults.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(StorageFaults::Fault)

namespace {

const QString kPrompt = u"提示信息："_s;
const QString kDatabaseTrouble =
    u"数据库被其它程序所占用或是已损坏，可能是您电脑有病毒！请重启！如果还不行请找作者处理！"_s;
const QString kMarkFailed = u"记录已出借否时出错，请退出再进来！"_s;

// Drives one counter window the way the operator does: typing into boxes and leaving them, ticking
// rows, pressing buttons.
class Counter : public DrivenWindow<RentalWindow> {
public:
    Counter(TestShop& shop, RentalWindow::Mode mode, const QString& member = QString())
        : DrivenWindow(shop, mode, member) {}

    QTreeView* list() { return find<QTreeView>(u"超级列表框1"_s); }
    int rowCount() { return list()->model()->rowCount(); }
    QRadioButton* radio(const QString& name) { return find<QRadioButton>(name); }

    // Types a number and confirms it with Enter, which looks it up as leaving the box does.
    void type(const QString& boxName, const QString& text) { driver().typeAndEnter(boxName, text); }
    void lookUpMember(const QString& number) { type(u"会员编号"_s, number); }
    void lookUpBook(const QString& number) { type(u"图书编号框"_s, number); }
    void lend(const QString& book) {
        lookUpBook(book);
        press(u"租借按钮"_s);
    }
    // Ticks a row's check box; clicking into the list first takes the focus from the box left last.
    void tick(int row, bool on = true) { driver().tickRow(u"超级列表框1"_s, row, on); }
    // Puts the focus into a box and leaves it again without typing.
    void passThrough(const QString& boxName) { driver().leave(boxName); }
    // A barcode scanner: types the number into whatever has the focus and presses Enter.
    void scan(const QString& number) {
        QWidget* at = focus();
        QTest::keyClicks(at, number);
        QTest::keyClick(at, Qt::Key_Return);
    }
    void key(Qt::Key key) { QTest::keyClick(focus(), key); }
    QWidget* focus() {
        QWidget* at = QApplication::focusWidget();
        if (!at || at->window() != &window()) qFatal("the counter has no keyboard focus");
        return at;
    }
    QString focusName() { return focus()->objectName(); }
    // The objectNames that Tab visits from the focus on, once round.
    QStringList tabOrder() {
        QStringList names;
        QWidget* start = focus();
        do {
            names << focusName();
            QTest::keyClick(focus(), Qt::Key_Tab);
        } while (focus() != start && names.size() < 50);
        return names;
    }
    // The book numbers of the ticked rows, in list order.
    QStringList tickedBooks() {
        QStringList books;
        for (const RentalListRow& row : window().listRows())
            if (row.ticked) books << row.bookNumber;
        return books;
    }
    QStringList row(int r) {
        QStringList cells;
        const QAbstractItemModel* rows = list()->model();
        for (int c = 0; c < rows->columnCount(); ++c) cells << rows->index(r, c).data().toString();
        return cells;
    }
};

QVariantList Rental(Database& db, qint64 id) {
    const ResultSet r = db.Query(u"SELECT hf, qf, hsrq, zjts, hjzj, bsyj FROM zjk WHERE id = ?"_s, {id});
    return {r.FieldText(1),
            r.FieldText(2),
            r.ReadField(3),
            r.ReadField(4).toLongLong(),
            r.ReadField(5).toDouble(),
            r.ReadField(6).toDouble()};
}

QString BookState(Database& db, const QString& tsid) {
    return db.Query(u"SELECT cjh FROM tsk WHERE tsid = ?"_s, {tsid}).FieldText(1);
}

double Balance(Database& db, const QString& hyid) {
    return db.Query(u"SELECT zfje FROM hyk WHERE hyid = ?"_s, {hyid}).Number();
}

double Count(Database& db, const QString& sql, const QVariantList& params = {}) {
    return db.Query(sql, params).Number();
}

// Every row of the tables a lending or a settlement writes to, one line each: what "nothing written"
// compares.
QStringList Stored(Database& db) {
    QStringList lines;
    for (const QString& table : {u"zjk"_s, u"tsk"_s, u"hyk"_s, u"syls"_s, u"zhmx"_s}) {
        ResultSet rows = db.Query(u"SELECT * FROM "_s + table + u" ORDER BY rowid"_s);
        if (!rows.ok()) return {u"unreadable "_s + table};
        for (; !rows.AtEnd(); rows.MoveNext()) {
            QStringList cells{table};
            for (int f = 1; f <= rows.fieldCount(); ++f) cells << rows.FieldText(f);
            lines << cells.join(u'|');
        }
    }
    return lines;
}

// A second program on the shop's file (another counter, another computer) takes these rentals of the
// member back and settles them in cash, through its own connection. False when it could not.
bool ReturnElsewhere(TestShop& shop, const QString& member, const QVector<qint64>& rentals) {
    Database other;
    if (!other.OpenDatabase(shop.context().databasePath(), u"7351"_s)) return false;
    RentalCounter::SettlementRequest request;
    request.memberNumber = member;
    request.payment = PaymentChoice::Cash;
    request.when = shop.clock().now();
    request.today = request.when.date();
    request.operatorName = u"另一台电脑"_s;
    for (qint64 id : rentals) {
        const ResultSet rental = other.Query(u"SELECT tsid FROM zjk WHERE id = ?"_s, {id});
        request.returning << RentalCounter::SettlementRow{id, rental.FieldText(1), 1, Money::FromCents(50)};
    }
    const Result<RentalCounter::Settlement> settled = RentalCounter::ReturnAndSettle(other, request);
    if (!settled) qWarning().noquote() << "the other program failed:" << settled.failure().describe();
    return settled.ok();
}

}  // namespace

// The counter window: looking members and books up, lending, and taking back with settlement.
class TestRentalWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensInItsTwoModes();
    void lendsThreeBooksAndSettlesThemDaysLater();
    void sameCopyIsNeverLentTwice();
    void bookLookUpFollowsTheMember();
    void leavingANumberBoxLooksItUpAgain();
    void listShowsBooksOutFirstNewBeforeOld();
    void badNumberBoxesWriteNothing_data();
    void badNumberBoxesWriteNothing();
    void numbersAreLookedUpSafely_data();
    void numbersAreLookedUpSafely();
    void unknownMemberClearsPanelAndList();
    void failedLookUpsAreNotMissingRecords();
    void failingStatementRollsBackTheWholeReturn();
    void accountDebitUsesTheStoredBalance();
    void escapeAfterTheTopUpRequestClosesTheCounter();
    void textsShowWholeUnderEveryStyle();
    void scannerRentsAndTakesBackWithKeysAlone();
    void scannedBookFindsItsPlace_data();
    void scannedBookFindsItsPlace();
    void wholeVisitByScanner_data();
    void wholeVisitByScanner();
    void leavingTheBookBoxSaysNothingOfReturns();
    void totalsFollowEveryLookUp();
    void totalsAndSettlementAreWholeCents_data();
    void totalsAndSettlementAreWholeCents();
    void rowReturnedElsewhereIsStale();
    void failuresSayWhatHappened_data();
    void failuresSayWhatHappened();
    void keyboardVisitsOnlyWhatTheOperatorUses();
    void titlesAreReadAsRowsAreShown();
};

void TestRentalWindow::opensInItsTwoModes() {
    TestShop shop;
    shop.context().currentOperator = u"书店员工"_s;
    Counter renting(shop, RentalWindow::Mode::Renting);
    RentalWindow& w = renting.window();
    QCOMPARE(w.windowTitle(), u"图书租借管理窗口"_s);
    QCOMPARE(w.height(), 498);
    QCOMPARE(w.mode(), RentalWindow::Mode::Renting);
    QVERIFY(renting.find(u"分组框图书信息"_s)->isVisibleTo(&w));
    QVERIFY(!renting.find(u"分组框租借信息"_s)->isVisibleTo(&w));
    QVERIFY(!renting.find(u"提示标签"_s)->isVisibleTo(&w));
    QCOMPARE(renting.find<QPushButton>(u"租借按钮"_s)->text(), u"租借确认"_s);
    QCOMPARE(renting.find<QPushButton>(u"归还按钮"_s)->text(), u"转结帐操作"_s);
    // The two 查找 buttons ask for the search window, which the main window opens.
    QSignalSpy memberSearch(&w, &RentalWindow::memberSearchRequested);
    QSignalSpy bookSearch(&w, &RentalWindow::bookSearchRequested);
    renting.press(u"查找会员"_s);
    renting.press(u"查找图书"_s);
    QCOMPARE(memberSearch.count(), 1);
    QCOMPARE(bookSearch.count(), 1);
    QCOMPARE(w.statusText(0), u"操作员：书店员工"_s);
    w.showClockText(u"2026年3月10日 10:00:01"_s);
    QCOMPARE(w.statusText(1), u"2026年3月10日 10:00:01"_s);
    QTreeView* list = renting.list();
    QCOMPARE(list->model()->columnCount(), 9);
    QCOMPARE(list->model()->headerData(2, Qt::Horizontal).toString(), u"图   书   名   称"_s);
    QCOMPARE(list->model()->headerData(8, Qt::Horizontal).toString(), u"还否"_s);
    // A ten-character number shows whole in its box and in the list, and so does a long date.
    const QFontMetrics digits = list->fontMetrics();
    for (const QString& name : {u"会员编号"_s, u"图书编号框"_s})
        QVERIFY(renting.box(name)->width() >= digits.horizontalAdvance(u"0000000000"_s) + 8);
    QVERIFY(list->columnWidth(1) >= digits.horizontalAdvance(u"0000000000"_s) + 8);
    QVERIFY(list->columnWidth(3) >= digits.horizontalAdvance(u"2026年12月28日"_s) + 8);

    // The caption "转结帐操作" only switches the mode; "转租借操作" switches back.
    renting.press(u"归还按钮"_s);
    QCOMPARE(w.mode(), RentalWindow::Mode::Settling);
    QCOMPARE(renting.find<QPushButton>(u"租借按钮"_s)->text(), u"转租借操作"_s);
    QCOMPARE(renting.find<QPushButton>(u"归还按钮"_s)->text(), u"结帐归还"_s);
    QVERIFY(renting.find(u"分组框租借信息"_s)->isVisibleTo(&w));
    QVERIFY(renting.find(u"提示标签"_s)->isVisibleTo(&w));
    QVERIFY(renting.find(u"图书编号框"_s)->isVisibleTo(&w));  // the book number stays in both modes
    renting.press(u"租借按钮"_s);
    QCOMPARE(w.mode(), RentalWindow::Mode::Renting);

    Counter settling(shop, RentalWindow::Mode::Settling);
    QCOMPARE(settling.window().mode(), RentalWindow::Mode::Settling);
    QCOMPARE(settling.window().height(), 498);
    QVERIFY(!settling.find(u"分组框图书信息"_s)->isVisibleTo(&settling.window()));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::lendsThreeBooksAndSettlesThemDaysLater() {
    TestShop shop;
    shop.context().currentOperator = u"书店员工"_s;
    QVERIFY(shop.addMember(u"M001"_s, u"张三"_s, u"初级会员"_s, 10) > 0);
    for (const QString& tsid : {u"B1"_s, u"B2"_s, u"B3"_s})
        QVERIFY(shop.addBook(tsid, u"书"_s + tsid, 0.5) > 0);
    const QDate lentOn = shop.clock().today();

    {
        Counter counter(shop, RentalWindow::Mode::Renting);
        counter.lookUpMember(u"M001"_s);
        QCOMPARE(counter.text(u"姓名框"_s), u"张三"_s);
        counter.lookUpBook(u"B1"_s);
        QCOMPARE(counter.text(u"书名框"_s), u"书B1"_s);
        QCOMPARE(counter.text(u"日租金框"_s), u"0.50"_s);
        QCOMPARE(counter.text(u"押金框"_s), u"5.00"_s);
        counter.press(u"租借按钮"_s);
        QCOMPARE(counter.text(u"图书编号框"_s), QString());
        QCOMPARE(counter.rowCount(), 1);
        QCOMPARE(counter.row(0).mid(1), (QStringList{u"B1"_s, u"书B1"_s, u"2026年3月10日"_s, u"1"_s, u"0.5"_s,
                                                     u"0.5"_s, u"5"_s, u"未还"_s}));
        counter.lend(u"B2"_s);
        counter.lend(u"B3"_s);
        QCOMPARE(counter.rowCount(), 3);
        for (int r = 0; r < 3; ++r) QCOMPARE(counter.row(r).at(6), u"0.5"_s);  // lent today: one day
    }
    QCOMPARE(Count(shop.db(),
                   u"SELECT count(*) FROM zjk WHERE hyid = 'M001' AND rzj = 0.5 AND bsyj = 5 "
                   "AND xjs = '旧' AND jsrq = ? AND hf = '未还' AND qf = '未清'"_s,
                   {lentOn}),
             3.0);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM tsk WHERE cjh = '出借' AND bjcs = 1"_s), 3.0);
    QCOMPARE(Count(shop.db(), u"SELECT jsbs FROM hyk WHERE hyid = 'M001'"_s), 3.0);
    // The deposits went into the till journal with the operator and the clock's time.
    QCOMPARE(
        Count(shop.db(),
              u"SELECT count(*) FROM syls WHERE lb = '收押金' AND je = 5 AND czy = '书店员工' AND sj = ?"_s,
              {shop.clock().now().toString(u"yyyy-MM-dd HH:mm:ss"_s)}),
        3.0);

    // Three days later: three old books of one day are billed in periods of 2 days, so two periods each.
    shop.clock().advanceDays(3);
    Counter counter(shop, RentalWindow::Mode::Settling, u"M001"_s);
    QCOMPARE(counter.rowCount(), 3);
    QCOMPARE(counter.row(0).mid(4, 3), (QStringList{u"3"_s, u"0.5"_s, u"1"_s}));
    const qint64 first = counter.row(0).at(0).trimmed().toLongLong();

    // In cash.
    counter.tick(0);
    QCOMPARE(counter.text(u"归还数标签"_s), u"1"_s);
    QCOMPARE(counter.text(u"共未还书标签"_s), u"3"_s);
    QCOMPARE(counter.text(u"押金标签"_s), u"5.00"_s);
    QCOMPARE(counter.text(u"租金标签"_s), u"1.00"_s);
    QVERIFY(counter.radio(u"现金单选框"_s)->isChecked());
    shop.messages().expect(QMessageBox::Information, u"退您5.00 元押金，请付1.00 元租金！欢迎下次再来！"_s,
                           QMessageBox::Ok, kPrompt);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Rental(shop.db(), first),
             (QVariantList{u"已还"_s, u"已清"_s, QVariant(shop.clock().today()), 3LL, 1.0, 0.0}));
    QCOMPARE(BookState(shop.db(), u"B1"_s), u"在库"_s);
    QCOMPARE(counter.rowCount(), 2);

    // Owed: the book comes back and its deposit is handed back, the rent stays on the slate.
    const qint64 owed = counter.row(0).at(0).trimmed().toLongLong();
    counter.tick(0);
    counter.press(u"欠帐单选框"_s);
    QVERIFY(counter.radio(u"欠帐单选框"_s)->isChecked());
    shop.messages().expect(QMessageBox::Information, u"退您5.00 元押金，请付1.00 元租金！欢迎下次再来！"_s);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Rental(shop.db(), owed),
             (QVariantList{u"已还"_s, u"未清"_s, QVariant(shop.clock().today()), 3LL, 1.0, 0.0}));
    QCOMPARE(counter.rowCount(), 2);
    QCOMPARE(counter.row(1).mid(4), (QStringList{u"3"_s, u"0.5"_s, u"1"_s, u"0"_s, u"已还"_s}));

    // From the account.
    counter.tick(0);
    QCOMPARE(counter.text(u"以前欠标签"_s), u"1.00"_s);
    QCOMPARE(counter.text(u"此次收标签"_s), u"0.00"_s);
    counter.press(u"帐户单选框"_s);
    shop.messages().expect(QMessageBox::Information,
                           u"退您5.00 元押金，已从帐户扣 1.00 元租金，余额 9.00 元！欢迎下次再来！"_s);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Balance(shop.db(), u"M001"_s), 9.0);
    QCOMPARE(counter.text(u"帐户金额框"_s), u"9"_s);
    QCOMPARE(BookState(shop.db(), u"B3"_s), u"在库"_s);

    // The debt, settled later: it cannot be put off again.
    shop.clock().advanceDays(5);
    counter.lookUpMember(u"M001"_s);
    QCOMPARE(counter.rowCount(), 1);
    QCOMPARE(counter.row(0).at(6), u"1"_s);  // the stored rent, whatever today is
    counter.tick(0);
    QVERIFY(!counter.radio(u"欠帐单选框"_s)->isEnabled());
    QVERIFY(counter.radio(u"现金单选框"_s)->isChecked());
    QCOMPARE(counter.text(u"此次收标签"_s), u"1.00"_s);
    shop.messages().expect(QMessageBox::Information, u"退您0.00 元押金，请付1.00 元租金！欢迎下次再来！"_s);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Rental(shop.db(), owed).mid(0, 2), (QVariantList{u"已还"_s, u"已清"_s}));
    QCOMPARE(counter.rowCount(), 0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    ResultSet journal = shop.db().Query(u"SELECT lb, je FROM syls ORDER BY id"_s);
    QStringList rows;
    for (; !journal.AtEnd(); journal.MoveNext()) rows << journal.FieldText(1) + journal.FieldText(2);
    QCOMPARE(rows, (QStringList{u"收押金5"_s, u"收押金5"_s, u"收押金5"_s, u"现金租金1"_s, u"退押金5"_s,
                                u"欠租1"_s, u"退押金5"_s, u"帐户租金1"_s, u"退押金5"_s, u"现金还欠1"_s}));
}

void TestRentalWindow::sameCopyIsNeverLentTwice() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    QVERIFY(shop.addMember(u"M2"_s, u"乙"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    Counter fromMenu(shop, RentalWindow::Mode::Renting);
    Counter fromList(shop, RentalWindow::Mode::Renting);
    fromMenu.lookUpMember(u"M1"_s);
    fromMenu.lookUpBook(u"B1"_s);
    fromList.lookUpMember(u"M2"_s);
    fromList.lookUpBook(u"B1"_s);
    fromList.passThrough(u"图书编号框"_s);  // moved on: the copy is not looked up again at the press

    fromMenu.press(u"租借按钮"_s);
    shop.messages().expect(QMessageBox::Warning, kMarkFailed, QMessageBox::Ok, u"出错信息："_s);
    fromList.press(u"租借按钮"_s);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk"_s), 1.0);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk WHERE hyid = 'M1'"_s), 1.0);
    QCOMPARE(Count(shop.db(), u"SELECT bjcs FROM tsk"_s), 1.0);
    QCOMPARE(Count(shop.db(), u"SELECT jsbs FROM hyk WHERE hyid = 'M2'"_s), 0.0);
    QCOMPARE(fromList.rowCount(), 0);

    // Scanned again, the copy is refused at once: it is out to another member.
    shop.messages().expect(QMessageBox::Information,
                           u"此书借给了［M1］号会员甲，还没还呢！要还这本书，请先换成这位会员。"_s,
                           QMessageBox::Ok, kPrompt);
    fromList.lookUpBook(u"B1"_s);
    QCOMPARE(fromList.text(u"图书编号框"_s), QString());
    QCOMPARE(fromList.text(u"书名框"_s), QString());
    // With no book number the rental is refused before anything is written.
    shop.messages().expect(QMessageBox::Warning, u"图书编号忘填了吧！"_s, QMessageBox::Ok, u"出错信息"_s);
    fromList.press(u"租借按钮"_s);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk"_s), 1.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::bookLookUpFollowsTheMember() {
    TestShop shop;
    QVERIFY(shop.addMember(u"V1"_s, u"贵宾"_s, u"VIP会员"_s) > 0);
    QVERIFY(shop.addMember(u"G1"_s, u"高级"_s, u"高级会员"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"红楼梦"_s, 1.0) > 0);
    Counter counter(shop, RentalWindow::Mode::Renting);
    counter.fill(u"押金框"_s, u"9"_s);

    // A book before any member: no level yet, so no rent and the deposit box keeps its text.
    counter.lookUpBook(u"B1"_s);
    QCOMPARE(counter.text(u"日租金框"_s), u"0.00"_s);
    QCOMPARE(counter.text(u"押金框"_s), u"9"_s);
    counter.lookUpMember(u"G1"_s);
    QCOMPARE(counter.text(u"日租金框"_s), u"0.80"_s);
    QCOMPARE(counter.text(u"押金框"_s), u"0.00"_s);
    shop.settings().WriteSetting(u"打折"_s, u"VIP会员"_s, u"0.60"_s);
    counter.lookUpMember(u"V1"_s);
    QCOMPARE(counter.text(u"日租金框"_s), u"0.60"_s);

    // An empty member number does nothing, not even the book look-up.
    counter.fill(u"日租金框"_s, u"7"_s);
    counter.lookUpMember(QString());
    QCOMPARE(counter.text(u"日租金框"_s), u"7"_s);
    QCOMPARE(counter.text(u"姓名框"_s), u"贵宾"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::leavingANumberBoxLooksItUpAgain() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s, u"初级会员"_s, 1) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s, 1.0) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"家"_s) > 0);
    {
        Counter counter(shop, RentalWindow::Mode::Renting);
        counter.lookUpMember(u"M1"_s);
        counter.lookUpBook(u"B1"_s);
        counter.fill(u"日租金框"_s, u"7"_s);
        // Meanwhile another window tops the account up and lends the member a book.
        QVERIFY(shop.db().Execute(u"UPDATE hyk SET zfje = 6 WHERE hyid = 'M1'"_s));
        QVERIFY(shop.addRental(u"M1"_s, u"B2"_s, shop.clock().today()) > 0);

        // Passing through the member box without typing shows the member as stored now.
        counter.passThrough(u"会员编号"_s);
        QCOMPARE(counter.text(u"帐户金额框"_s), u"6"_s);
        QCOMPARE(counter.rowCount(), 1);
        QCOMPARE(counter.text(u"日租金框"_s), u"1.00"_s);
        counter.fill(u"日租金框"_s, u"7"_s);
        counter.passThrough(u"图书编号框"_s);
        QCOMPARE(counter.text(u"日租金框"_s), u"1.00"_s);

        // Closing the window with an unknown number typed but not yet looked up looks nothing up.
        counter.box(u"会员编号"_s)->setFocus(Qt::MouseFocusReason);
        counter.box(u"会员编号"_s)->setText(u"M9"_s);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::listShowsBooksOutFirstNewBeforeOld() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    for (const QString& tsid : {u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"B5"_s})
        QVERIFY(shop.addBook(tsid, tsid) > 0);
    const QDate today = shop.clock().today();
    const qint64 owed = shop.addRental(u"M1"_s, u"B1"_s, today.addDays(-9));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', zjts = 9, hjzj = 4.5 WHERE id = ?"_s, {owed}));
    const qint64 paid = shop.addRental(u"M1"_s, u"B2"_s, today.addDays(-9));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', qf = '已清' WHERE id = ?"_s, {paid}));
    QVERIFY(shop.addRental(u"M1"_s, u"B3"_s, today.addDays(-2)) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B4"_s, today.addDays(-2), 0.5, 0, u"新"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B5"_s, today.addDays(-4)) > 0);

    Counter counter(shop, RentalWindow::Mode::Settling, u"M1"_s);
    QStringList books;
    for (int r = 0; r < counter.rowCount(); ++r) books << counter.row(r).at(1);
    QCOMPARE(books, (QStringList{u"B5"_s, u"B4"_s, u"B3"_s, u"B1"_s}));
    QCOMPARE(counter.row(3).mid(4, 3), (QStringList{u"9"_s, u"0.5"_s, u"4.5"_s}));
}

void TestRentalWindow::badNumberBoxesWriteNothing_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("dailyRent");  // null: as the look-up left it
    QTest::addColumn<QString>("deposit");

    QTest::newRow("其它级别空押金") << u"普通会员"_s << QString() << QString();
    QTest::newRow("押金是字母") << u"初级会员"_s << QString() << u"abc"_s;
    QTest::newRow("押金带引号") << u"初级会员"_s << QString() << u"5.00'"_s;
    QTest::newRow("日租金为空") << u"初级会员"_s << u""_s << QString();
    QTest::newRow("日租金带引号") << u"初级会员"_s << u"1'); DELETE FROM tsk; --"_s << QString();
    QTest::newRow("日租金两个数") << u"初级会员"_s << u"0.5 1"_s << QString();
}

void TestRentalWindow::badNumberBoxesWriteNothing() {
    QFETCH(QString, level);
    QFETCH(QString, dailyRent);
    QFETCH(QString, deposit);
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s, level) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    Counter counter(shop, RentalWindow::Mode::Renting);
    counter.lookUpMember(u"M1"_s);
    counter.lookUpBook(u"B1"_s);
    if (!dailyRent.isNull()) counter.fill(u"日租金框"_s, dailyRent);
    if (!deposit.isNull()) counter.fill(u"押金框"_s, deposit);

    shop.messages().expect(QMessageBox::Warning, kDatabaseTrouble, QMessageBox::Ok, kPrompt);
    counter.press(u"租借按钮"_s);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk"_s), 0.0);
    QCOMPARE(BookState(shop.db(), u"B1"_s), u"在库"_s);
    QCOMPARE(Count(shop.db(), u"SELECT bjcs FROM tsk"_s), 0.0);
    QCOMPARE(Count(shop.db(), u"SELECT jsbs FROM hyk"_s), 0.0);
    QCOMPARE(counter.text(u"图书编号框"_s), u"B1"_s);  // the window keeps its contents
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::numbersAreLookedUpSafely_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("member");  // name shown, or null when not found
    QTest::addColumn<QString>("book");    // title shown, or null when not found

    QTest::newRow("百分号") << u"A%"_s << QString() << QString();
    QTest::newRow("下划线") << u"A_C"_s << QString() << QString();
    QTest::newRow("引号") << u"O'N"_s << u"单引号"_s << u"引号书"_s;
    QTest::newRow("十个字符") << u"1234567890"_s << u"十位"_s << QString();
    QTest::newRow("十五个字符") << u"ABCDEFGHIJKLMNO"_s << QString() << u"十五位"_s;
    QTest::newRow("空格都去掉") << u" A B　C"_s << u"大写"_s << u"大写书"_s;
    QTest::newRow("大小写不分") << u"abc"_s << u"大写"_s << u"大写书"_s;
}

void TestRentalWindow::numbersAreLookedUpSafely() {
    QFETCH(QString, typed);
    QFETCH(QString, member);
    QFETCH(QString, book);
    TestShop shop;
    QVERIFY(shop.addMember(u"ABC"_s, u"大写"_s) > 0);
    QVERIFY(shop.addMember(u"O'N"_s, u"单引号"_s) > 0);
    QVERIFY(shop.addMember(u"1234567890"_s, u"十位"_s) > 0);
    QVERIFY(shop.addBook(u"ABC"_s, u"大写书"_s) > 0);
    QVERIFY(shop.addBook(u"O'N"_s, u"引号书"_s) > 0);
    QVERIFY(shop.addBook(u"ABCDEFGHIJKLMNO"_s, u"十五位"_s) > 0);
    // The member box holds 10 characters, the book box 15; every space is taken out of a number.
    auto clean = [](QString number) { return number.remove(u' ').remove(u'　'); };
    const QString memberNumber = clean(typed.left(10));
    const QString bookNumber = clean(typed.left(15));
    Counter counter(shop, RentalWindow::Mode::Renting);

    if (member.isNull())
        shop.messages().expect(QMessageBox::Information,
                               u"没有编号为［"_s + memberNumber + u"］的会员！请重新填或按下后面的查找！"_s,
                               QMessageBox::Ok, kPrompt);
    counter.lookUpMember(typed);
    QCOMPARE(counter.text(u"会员编号"_s), member.isNull() ? QString() : memberNumber);
    QCOMPARE(counter.text(u"姓名框"_s), member.isNull() ? QString() : member);

    if (book.isNull())
        shop.messages().expect(QMessageBox::Information,
                               u"库里没有编号为［"_s + bookNumber + u"］的图书！请重新填或按下后面的查找！"_s,
                               QMessageBox::Ok, kPrompt);
    counter.lookUpBook(typed);
    QCOMPARE(counter.text(u"书名框"_s), book.isNull() ? QString() : book);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM tsk"_s), 3.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::unknownMemberClearsPanelAndList() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s, u"初级会员"_s, 20) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, shop.clock().today().addDays(-2)) > 0);
    Counter counter(shop, RentalWindow::Mode::Settling, u"M1"_s);
    QCOMPARE(counter.rowCount(), 1);
    counter.press(u"全选"_s);
    QCOMPARE(counter.window().totals().returnSelection, QList<int>{0});

    shop.messages().expect(QMessageBox::Information, u"没有编号为［M9］的会员！请重新填或按下后面的查找！"_s);
    counter.lookUpMember(u"M9"_s);
    QCOMPARE(counter.text(u"会员编号"_s), QString());
    QCOMPARE(counter.text(u"姓名框"_s), QString());
    QCOMPARE(counter.text(u"帐户金额框"_s), QString());
    QCOMPARE(counter.rowCount(), 0);
    QVERIFY(!counter.radio(u"全选"_s)->isChecked());

    shop.messages().expect(QMessageBox::Information, u"请先选择你要归还的图书，谢谢！"_s, QMessageBox::Ok,
                           kPrompt);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk WHERE hf = '未还'"_s), 1.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::failedLookUpsAreNotMissingRecords() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s, u"初级会员"_s, 20) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"家"_s) > 0);
    Counter counter(shop, RentalWindow::Mode::Renting, u"M1"_s);
    counter.lookUpBook(u"B1"_s);
    QCOMPARE(counter.text(u"书名框"_s), u"围城"_s);

    // The database goes away (another program holds it): the look-ups say so, keep what was typed, and
    // show nothing of the records found before.
    shop.db().CloseDatabase();
    shop.messages().expect(QMessageBox::Warning, kDatabaseTrouble, QMessageBox::Ok, kPrompt);
    counter.lookUpBook(u"B2"_s);
    QCOMPARE(counter.text(u"图书编号框"_s), u"B2"_s);
    QCOMPARE(counter.text(u"书名框"_s), QString());
    QCOMPARE(counter.text(u"日租金框"_s), QString());

    // Leaving the box right after Enter does not say it twice; passing through it again tries again.
    shop.messages().expect(QMessageBox::Warning, kDatabaseTrouble, QMessageBox::Ok, kPrompt);
    counter.lookUpMember(u"M1"_s);
    QCOMPARE(counter.text(u"会员编号"_s), u"M1"_s);
    QCOMPARE(counter.text(u"姓名框"_s), QString());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    shop.messages().expect(QMessageBox::Warning, kDatabaseTrouble, QMessageBox::Ok, kPrompt);
    counter.passThrough(u"图书编号框"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::failingStatementRollsBackTheWholeReturn() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s, u"初级会员"_s, 10) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"家"_s) > 0);
    const QDate lent = shop.clock().today().addDays(-1);
    const qint64 first = shop.addRental(u"M1"_s, u"B1"_s, lent, 0.5, 5);
    const qint64 second = shop.addRental(u"M1"_s, u"B2"_s, lent, 0.5, 5);
    QVERIFY(
        shop.db().Execute(u"CREATE TRIGGER refuse_b2 BEFORE UPDATE ON tsk WHEN NEW.tsid = 'B2' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));

    Counter counter(shop, RentalWindow::Mode::Renting, u"M1"_s);
    counter.press(u"全选"_s);
    QCOMPARE(counter.window().mode(), RentalWindow::Mode::Settling);
    QCOMPARE(counter.text(u"租金标签"_s), u"1.00"_s);
    counter.press(u"帐户单选框"_s);
    shop.messages().expect(QMessageBox::Warning, kDatabaseTrouble, QMessageBox::Ok, kPrompt);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Rental(shop.db(), first).mid(0, 2), (QVariantList{u"未还"_s, u"未清"_s}));
    QCOMPARE(Rental(shop.db(), second).mid(0, 2), (QVariantList{u"未还"_s, u"未清"_s}));
    QCOMPARE(BookState(shop.db(), u"B1"_s), u"出借"_s);
    QCOMPARE(Balance(shop.db(), u"M1"_s), 10.0);
    QVERIFY(!shop.db().inTransaction());

    // The ticks stay: once the cause is gone, the same press goes through.
    QVERIFY(shop.db().Execute(u"DROP TRIGGER refuse_b2"_s));
    shop.messages().expect(QMessageBox::Information,
                           u"退您10.00 元押金，已从帐户扣 1.00 元租金，余额 9.00 元！欢迎下次再来！"_s);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Balance(shop.db(), u"M1"_s), 9.0);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk WHERE hf = '已还' AND qf = '已清' AND zjts = 1"_s),
             2.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::accountDebitUsesTheStoredBalance() {
    TestShop shop;
    shop.settings().WriteSetting(u"收费方式"_s, u"中级会员"_s, u"1"_s);
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s, u"中级会员"_s, 1) > 0);
    for (const QString& tsid : {u"B1"_s, u"B2"_s, u"B3"_s}) QVERIFY(shop.addBook(tsid, tsid, 1.0) > 0);
    const QDate today = shop.clock().today();
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, today, 1.0) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B2"_s, today, 1.0, 0, u"新"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B3"_s, today, 1.0, 0, u"新"_s) > 0);

    shop.context().currentOperator = u"书店员工"_s;
    Counter counter(shop, RentalWindow::Mode::Settling, u"M1"_s);
    const qint64 first = counter.row(0).at(0).trimmed().toLongLong();
    QCOMPARE(counter.text(u"帐户金额框"_s), u"1"_s);
    // A top-up made in another window after this look-up is kept, whatever the box shows.
    QVERIFY(shop.db().Execute(u"UPDATE hyk SET zfje = 5.5 WHERE hyid = 'M1'"_s));
    counter.fill(u"帐户金额框"_s, u"abc"_s);
    counter.tick(0);
    QVERIFY(counter.radio(u"帐户单选框"_s)->isChecked());
    shop.messages().expect(QMessageBox::Information,
                           u"已从帐户扣 1.00 元租金，余额 4.50 元！欢迎下次再来！"_s);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Balance(shop.db(), u"M1"_s), 4.5);
    QCOMPARE(Count(shop.db(),
                   u"SELECT count(*) FROM zhmx WHERE hyid = 'M1' AND lb = '扣租' AND je = -1 AND ye = 4.5 "
                   "AND czy = '书店员工' AND sj = ?"_s,
                   {shop.clock().now().toString(u"yyyy-MM-dd HH:mm:ss"_s)}),
             1.0);
    QCOMPARE(Rental(shop.db(), first), (QVariantList{u"已还"_s, u"已清"_s, QVariant(today), 1LL, 1.0, 0.0}));

    // The stored balance no longer covers the rent: nothing is written, and a top-up is asked for. The
    // amounts show to the cent; the ticks stay.
    QVERIFY(shop.db().Execute(u"UPDATE hyk SET zfje = -0.5 WHERE hyid = 'M1'"_s));
    QSignalSpy topUp(&counter.window(), &RentalWindow::topUpRequested);
    counter.press(u"全选"_s);
    QCOMPARE(counter.text(u"租金标签"_s), u"2.00"_s);
    shop.messages().expect(QMessageBox::Information,
                           u"您的帐户余额只有：-0.50 元，应收租金为：2.00 元，还差：2.50 元，请先充值！"_s,
                           QMessageBox::Ok, u"提示信息"_s);
    counter.press(u"归还按钮"_s);
    QCOMPARE(topUp.count(), 1);
    QCOMPARE(topUp.at(0).at(0).toString(), u"M1"_s);
    QCOMPARE(Balance(shop.db(), u"M1"_s), -0.5);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk WHERE hf = '未还' AND qf = '未清'"_s), 2.0);
    QCOMPARE(BookState(shop.db(), u"B1"_s), u"出借"_s);
    QCOMPARE(counter.tickedBooks().size(), 2);  // both books still out

    // Topped up to exactly the rent; the member window, closing, looks the member up again: the new
    // balance shows, the ticks are still there, and the same press settles them, leaving 0.
    QVERIFY(shop.db().Execute(u"UPDATE hyk SET zfje = 2 WHERE hyid = 'M1'"_s));
    QVERIFY(counter.window().LookUpRentalMember());
    QCOMPARE(counter.text(u"帐户金额框"_s), u"2"_s);
    QCOMPARE(counter.tickedBooks().size(), 2);  // both books still out
    QCOMPARE(counter.text(u"租金标签"_s), u"2.00"_s);
    QVERIFY(counter.radio(u"帐户单选框"_s)->isChecked());
    shop.messages().expect(QMessageBox::Information,
                           u"已从帐户扣 2.00 元租金，余额 0.00 元！欢迎下次再来！"_s);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Balance(shop.db(), u"M1"_s), 0.0);
    QCOMPARE(counter.rowCount(), 0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The refusal asks for a top-up (the main window opens the member window on that request); the counter
// itself keeps the keyboard, and one Escape closes it.
void TestRentalWindow::escapeAfterTheTopUpRequestClosesTheCounter() {
    TestShop shop;
    shop.settings().WriteSetting(u"收费方式"_s, u"初级会员"_s, u"1"_s);
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, shop.clock().today().addDays(-1)) > 0);
    Counter counter(shop, RentalWindow::Mode::Settling, u"M1"_s);
    QSignalSpy topUp(&counter.window(), &RentalWindow::topUpRequested);
    counter.scan(u"B1"_s);
    shop.messages().expect(QMessageBox::Information,
                           u"您的帐户余额只有：0.00 元，应收租金为：0.50 元，还差：0.50 元，请先充值！"_s);
    counter.key(Qt::Key_F6);
    QCOMPARE(topUp.count(), 1);
    QCOMPARE(counter.focusName(), u"图书编号框"_s);
    counter.key(Qt::Key_Escape);
    QVERIFY(!counter.window().isVisible());
    QCOMPARE(counter.window().result(), int(QDialog::Rejected));
    QCOMPARE(BookState(shop.db(), u"B1"_s), u"出借"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Clipped texts: a caption wider than the room its control leaves for it, a record number cut short in
// the list. The room depends on the style (a style sheet's padding) as much as on the font.
void TestRentalWindow::textsShowWholeUnderEveryStyle() {
    TestShop shop(QDate(2026, 12, 31));
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    const qint64 rental = shop.addRental(u"M1"_s, u"B1"_s, shop.clock().today(), 0.5, 0, u"新"_s);
    // Ten million rentals: the longest record number the list is made for.
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET id = 9999999 WHERE id = ?"_s, {rental}));
    const auto plainAgain = qScopeGuard([] { ApplyVisualStyle(*qApp, 0); });

    // The width a push button's style leaves for its caption, and a drop-down list's for its text.
    auto buttonRoom = [](QPushButton* button) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    };
    auto comboRoom = [](QComboBox* combo) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.subControls = QStyle::SC_All;
        return combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .width();
    };

    const QStringList styles = VisualStyleNames();
    for (int style = 0; style < styles.size(); ++style) {
        ApplyVisualStyle(*qApp, style);
        Counter counter(shop, RentalWindow::Mode::Renting, u"M1"_s);
        RentalWindow& w = counter.window();
        QCOMPARE(w.size(), QSize(800, 498));

        for (const QString& name : {u"查找会员"_s, u"查找图书"_s}) {
            auto* button = counter.find<QPushButton>(name);
            const int advance = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(advance <= buttonRoom(button), qPrintable(styles[style] + u' ' + name));
        }
        auto* sex = counter.find<QComboBox>(u"姓别组合框"_s);
        for (int i = 0; i < sex->count(); ++i)
            QVERIFY2(sex->fontMetrics().horizontalAdvance(sex->itemText(i)) <= comboRoom(sex),
                     qPrintable(styles[style] + u' ' + sex->itemText(i)));

        QTreeView* list = counter.list();
        QCOMPARE(counter.rowCount(), 1);
        QCOMPARE(counter.row(0).at(0).trimmed(), u"9999999"_s);
        const QAbstractItemView* view = list;  // the width the view itself asks for a column's cells
        QVERIFY2(list->columnWidth(0) >= view->sizeHintForColumn(0), qPrintable(styles[style]));
        QVERIFY2(list->header()->length() <= list->viewport()->width(), qPrintable(styles[style]));

        // In both modes, every caption, button, drop-down list and date picker on show (a date picker
        // holding 2026-12-31) is at least as wide as it asks to be.
        for (RentalWindow::Mode mode : {RentalWindow::Mode::Renting, RentalWindow::Mode::Settling}) {
            w.SetRentalWindowMode(mode);
            QCoreApplication::processEvents();
            for (QWidget* widget : w.findChildren<QWidget*>()) {
                if (!widget->isVisible()) continue;
                if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
                    !qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget))
                    continue;
                QVERIFY2(widget->width() >= widget->minimumSizeHint().width(),
                         qPrintable(styles[style] + u' ' + widget->objectName()));
            }
        }
    }
}

// A member and three books by scanner alone: the member card and each book label with its Enter, and
// Enter on 租借确认; days later the three labels and F6.
void TestRentalWindow::scannerRentsAndTakesBackWithKeysAlone() {
    TestShop shop;
    QVERIFY(shop.addMember(u"HY00001"_s, u"张三"_s, u"初级会员"_s, 10) > 0);
    const QStringList books{u"TS00001"_s, u"TS00002"_s, u"TS00003"_s};
    for (const QString& book : books) QVERIFY(shop.addBook(book, u"书"_s + book, 0.5) > 0);
    {
        Counter counter(shop, RentalWindow::Mode::Renting);
        QCOMPARE(counter.focusName(), u"会员编号"_s);
        counter.scan(u"HY00001"_s);
        QCOMPARE(counter.text(u"姓名框"_s), u"张三"_s);
        QCOMPARE(counter.focusName(), u"图书编号框"_s);
        for (int i = 0; i < books.size(); ++i) {
            counter.scan(books[i]);
            QCOMPARE(counter.text(u"书名框"_s), u"书"_s + books[i]);
            QCOMPARE(counter.focusName(), u"租借按钮"_s);
            counter.key(Qt::Key_Return);
            QCOMPARE(counter.focusName(), u"图书编号框"_s);
            QCOMPARE(counter.text(u"图书编号框"_s), QString());
            QCOMPARE(counter.rowCount(), i + 1);
            QCOMPARE(counter.text(u"共未还书标签"_s), QString::number(i + 1));
        }
        // No book label ran on into the member number.
        QCOMPARE(counter.text(u"会员编号"_s), u"HY00001"_s);
    }
    QCOMPARE(
        Count(shop.db(), u"SELECT count(*) FROM zjk WHERE hyid = 'HY00001' AND hf = '未还' AND bsyj = 5"_s),
        3.0);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM tsk WHERE cjh = '出借'"_s), 3.0);

    // Three days later (two periods of 0.5 each) the counter opens for returns with the keyboard in the
    // book box; each label finds its member and ticks its row.
    shop.clock().advanceDays(3);
    Counter counter(shop, RentalWindow::Mode::Settling);
    QCOMPARE(counter.focusName(), u"图书编号框"_s);
    for (int i = 0; i < books.size(); ++i) {
        counter.scan(books[i]);
        QCOMPARE(counter.focusName(), u"图书编号框"_s);
        QCOMPARE(counter.text(u"图书编号框"_s), QString());
        QCOMPARE(counter.text(u"归还数标签"_s), QString::number(i + 1));
    }
    QCOMPARE(counter.text(u"会员编号"_s), u"HY00001"_s);
    QCOMPARE(counter.tickedBooks(), books);
    QCOMPARE(counter.text(u"共未还书标签"_s), u"3"_s);
    QCOMPARE(counter.text(u"押金标签"_s), u"15.00"_s);
    QCOMPARE(counter.text(u"租金标签"_s), u"3.00"_s);
    QVERIFY(counter.radio(u"现金单选框"_s)->isChecked());
    shop.messages().expect(QMessageBox::Information, u"退您15.00 元押金，请付3.00 元租金！欢迎下次再来！"_s,
                           QMessageBox::Ok, kPrompt);
    counter.key(Qt::Key_F6);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk WHERE hf = '已还' AND qf = '已清' AND hjzj = 1"_s),
             3.0);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM tsk WHERE cjh = '在库'"_s), 3.0);
    QCOMPARE(counter.rowCount(), 0);
    QCOMPARE(counter.text(u"共未还书标签"_s), u"0"_s);
    QCOMPARE(counter.focusName(), u"图书编号框"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::scannedBookFindsItsPlace_data() {
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<bool>("renting");     // scanned after F5 back to renting, B1 still ticked
    QTest::addColumn<QString>("message");  // the information shown; empty for none
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("focus");  // where the keyboard is afterwards: renting goes on to 租借确认

    const QString other = u"此书借给了［M2］号会员乙，还没还呢！要还这本书，请先换成这位会员。"_s;
    const QString owed = u"此书已经还了，只是租金还欠着！要结清请在下面的列表里勾上它。"_s;
    const QString unknown = u"库里没有编号为［B9］的图书！请重新填或按下后面的查找！"_s;
    const QString box = u"图书编号框"_s, rent = u"租借按钮"_s;
    const QStringList b1{u"B1"_s}, both{u"B1"_s, u"B2"_s};
    QTest::newRow("同一会员的书") << u"B2"_s << false << QString() << both << box;
    QTest::newRow("租借时同一会员的书") << u"B2"_s << true << QString() << both << box;
    QTest::newRow("小写也认得") << u"b2"_s << false << QString() << both << box;
    QTest::newRow("又扫一次") << u"B1"_s << false << QString() << b1 << box;
    QTest::newRow("在库的书借出") << u"B4"_s << false << QString() << b1 << rent;
    QTest::newRow("丢失的书也能借") << u"B6"_s << false << QString() << b1 << rent;
    QTest::newRow("别的会员的书") << u"B3"_s << false << other << b1 << box;
    QTest::newRow("租借时别的会员的书") << u"B3"_s << true << other << b1 << box;
    QTest::newRow("已还欠租的书") << u"B5"_s << false << owed << b1 << box;
    QTest::newRow("租借时已还欠租的书") << u"B5"_s << true << owed << b1 << box;
    QTest::newRow("没有的书") << u"B9"_s << false << unknown << b1 << box;
    QTest::newRow("租借时没有的书") << u"B9"_s << true << unknown << b1 << box;
}

// In either mode a scanned book number finds its place in the visit of the member shown: the member's
// book is ticked for the return, a book that can be lent is shown for renting, anything else is
// refused with its reason and changes nothing: not the member, not the ticks, not the mode.
void TestRentalWindow::scannedBookFindsItsPlace() {
    QFETCH(QString, scanned);
    QFETCH(bool, renting);
    QFETCH(QString, message);
    QFETCH(QStringList, ticked);
    QFETCH(QString, focus);
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    QVERIFY(shop.addMember(u"M2"_s, u"乙"_s) > 0);
    for (const QString& book : {u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"B5"_s, u"B6"_s})
        QVERIFY(shop.addBook(book, u"书"_s + book) > 0);
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET cjh = '丢失' WHERE tsid = 'B6'"_s));
    const QDate lent = shop.clock().today().addDays(-2);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, lent) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B2"_s, lent) > 0);
    QVERIFY(shop.addRental(u"M2"_s, u"B3"_s, lent) > 0);
    // B5 went out to M1 once and came back; the rent is still owed.
    const qint64 owed = shop.addRental(u"M1"_s, u"B5"_s, lent.addDays(-5));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', zjts = 5, hjzj = 2.5 WHERE id = ?"_s, {owed}));
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET cjh = '在库' WHERE tsid = 'B5'"_s));

    Counter counter(shop, RentalWindow::Mode::Settling, u"M1"_s);
    QCOMPARE(counter.focusName(), u"图书编号框"_s);
    counter.scan(u"B1"_s);
    QCOMPARE(counter.tickedBooks(), QStringList{u"B1"_s});
    if (renting) {
        counter.key(Qt::Key_F5);  // 转租借操作: the tick stays
        QCOMPARE(counter.window().mode(), RentalWindow::Mode::Renting);
    }
    const RentalWindow::Mode before = counter.window().mode();
    if (!message.isEmpty())
        shop.messages().expect(QMessageBox::Information, message, QMessageBox::Ok, kPrompt);
    counter.scan(scanned);
    QCOMPARE(counter.text(u"会员编号"_s), u"M1"_s);
    QCOMPARE(counter.tickedBooks(), ticked);
    QCOMPARE(counter.text(u"归还数标签"_s), QString::number(ticked.size()));
    QCOMPARE(counter.window().totals().returnSelection.size(), ticked.size());
    QCOMPARE(counter.focusName(), focus);
    QCOMPARE(counter.text(u"图书编号框"_s), focus == u"租借按钮"_s ? scanned : QString());
    if (focus == u"租借按钮"_s) {
        QCOMPARE(counter.window().mode(), RentalWindow::Mode::Renting);
        QCOMPARE(counter.text(u"书名框"_s), u"书"_s + scanned);
    } else if (message.isEmpty()) {
        QCOMPARE(counter.window().mode(), RentalWindow::Mode::Settling);
    } else {
        QCOMPARE(counter.window().mode(), before);
        QCOMPARE(counter.text(u"书名框"_s), QString());
    }
    // Scanning only ticks or shows: nothing is taken back or lent before its key.
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk WHERE hf = '未还'"_s), 3.0);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM tsk WHERE cjh = '出借'"_s), 3.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::wholeVisitByScanner_data() {
    // Each step: a book label scanned (a book in stock is then lent with Enter on 租借确认), or F6.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("先还后借") << QStringList{u"HB01"_s, u"HB02"_s, u"F6"_s, u"HB03"_s, u"HB04"_s};
    QTest::newRow("先借后还") << QStringList{u"HB03"_s, u"HB04"_s, u"HB01"_s, u"HB02"_s, u"F6"_s};
    // The ticks outlive the rentals between them, and F6 in renting mode settles them at once.
    QTest::newRow("还借穿插") << QStringList{u"HB01"_s, u"HB03"_s, u"HB02"_s, u"HB04"_s, u"F6"_s};
}

// A member who has two books out and owes for a third brings the two back and takes two new ones: the
// member card, the four book labels and F6, by keys alone, whatever the order. After every step the
// database holds exactly what has been done, and the panel totals the rows ticked.
void TestRentalWindow::wholeVisitByScanner() {
    QFETCH(QStringList, steps);
    TestShop shop;
    QVERIFY(shop.addMember(u"HY001"_s, u"张三"_s, u"初级会员"_s, 10) > 0);
    const QStringList books{u"HB01"_s, u"HB02"_s, u"HB03"_s, u"HB04"_s, u"HB05"_s};
    for (const QString& book : books) QVERIFY(shop.addBook(book, u"书"_s + book, 0.5) > 0);
    const QDate lent = shop.clock().today().addDays(-3);  // two old books of one day: 1.00 each by now
    QVERIFY(shop.addRental(u"HY001"_s, u"HB01"_s, lent, 0.5, 5) > 0);
    QVERIFY(shop.addRental(u"HY001"_s, u"HB02"_s, lent, 0.5, 5) > 0);
    const qint64 owed = shop.addRental(u"HY001"_s, u"HB05"_s, lent.addDays(-7));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', zjts = 7, hjzj = 3.5 WHERE id = ?"_s, {owed}));
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET cjh = '在库' WHERE tsid = 'HB05'"_s));

    Counter counter(shop, RentalWindow::Mode::Renting);
    counter.scan(u"HY001"_s);
    QCOMPARE(counter.focusName(), u"图书编号框"_s);
    QStringList ticked, returned, lentNow;
    for (const QString& step : steps) {
        if (step == u"F6"_s) {
            shop.messages().expect(
                QMessageBox::Information,
                u"退您%1 元押金，请付%2 元租金！欢迎下次再来！"_s.arg(TwoDecimalText(5.0 * ticked.size()),
                                                                      TwoDecimalText(1.0 * ticked.size())),
                QMessageBox::Ok, kPrompt);
            counter.key(Qt::Key_F6);
            returned += ticked;
            ticked.clear();
            QCOMPARE(counter.window().mode(), RentalWindow::Mode::Settling);
            QCOMPARE(counter.focusName(), u"图书编号框"_s);
        } else if (step == u"HB01"_s || step == u"HB02"_s) {
            counter.scan(step);
            ticked << step;
            QCOMPARE(counter.window().mode(), RentalWindow::Mode::Settling);
            QCOMPARE(counter.focusName(), u"图书编号框"_s);
            QCOMPARE(counter.text(u"图书编号框"_s), QString());
        } else {
            counter.scan(step);
            QCOMPARE(counter.window().mode(), RentalWindow::Mode::Renting);
            QCOMPARE(counter.text(u"书名框"_s), u"书"_s + step);
            QCOMPARE(counter.focusName(), u"租借按钮"_s);
            counter.key(Qt::Key_Return);
            lentNow << step;
            QCOMPARE(counter.focusName(), u"图书编号框"_s);
            QCOMPARE(counter.text(u"图书编号框"_s), QString());
        }
        const QString at = step + u" of "_s + steps.join(u' ');
        QVERIFY2(counter.tickedBooks() == ticked, qPrintable(at));
        QVERIFY2(counter.text(u"归还数标签"_s) == QString::number(ticked.size()), qPrintable(at));
        QVERIFY2(counter.text(u"租金标签"_s) == TwoDecimalText(1.0 * ticked.size()), qPrintable(at));
        QVERIFY2(counter.text(u"押金标签"_s) == TwoDecimalText(5.0 * ticked.size()), qPrintable(at));
        QVERIFY2(counter.text(u"以前欠标签"_s) == u"3.50"_s, qPrintable(at));
        for (const QString& book : books.mid(0, 4)) {
            const bool out = lentNow.contains(book) || (book < u"HB03"_s && !returned.contains(book));
            QVERIFY2(BookState(shop.db(), book) == (out ? u"出借"_s : u"在库"_s), qPrintable(book + at));
            QVERIFY2(Count(shop.db(),
                           u"SELECT count(*) FROM zjk WHERE tsid = ? AND hyid = 'HY001' AND hf = '未还'"_s,
                           {book}) == (out ? 1.0 : 0.0),
                     qPrintable(book + at));
            QVERIFY2(Count(shop.db(),
                           u"SELECT count(*) FROM zjk WHERE tsid = ? AND hf = '已还' AND qf = '已清' "
                           "AND hjzj = 1 AND bsyj = 0"_s,
                           {book}) == (returned.contains(book) ? 1.0 : 0.0),
                     qPrintable(book + at));
        }
        QVERIFY2(Rental(shop.db(), owed).mid(0, 2) == (QVariantList{u"已还"_s, u"未清"_s}), qPrintable(at));
    }
    QCOMPARE(Count(shop.db(), u"SELECT jsbs FROM hyk WHERE hyid = 'HY001'"_s), 5.0);
    QCOMPARE(counter.text(u"共未还书标签"_s), u"2"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Passing through the book box with the number of a book that is out brings up nothing: it may be a
// book brought back, ticked on Enter or with F6. Lending it is refused.
void TestRentalWindow::leavingTheBookBoxSaysNothingOfReturns() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"家"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, shop.clock().today().addDays(-1)) > 0);
    Counter counter(shop, RentalWindow::Mode::Renting, u"M1"_s);
    counter.lookUpBook(u"B2"_s);
    QCOMPARE(counter.text(u"书名框"_s), u"家"_s);
    counter.driver().typeAndLeave(u"图书编号框"_s, u"B1"_s);
    QCOMPARE(counter.text(u"图书编号框"_s), u"B1"_s);
    QCOMPARE(counter.text(u"书名框"_s), QString());  // the terms of 家 are not lent with B1
    shop.messages().expect(QMessageBox::Warning, u"晕！此书已经借出去还没还呢！怎么回事？"_s, QMessageBox::Ok,
                           kPrompt);
    counter.press(u"租借按钮"_s);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM zjk"_s), 1.0);

    // Typed and F6 straight away: ticked and settled.
    QTest::keyClicks(counter.box(u"图书编号框"_s), u"B1"_s);
    shop.messages().expect(QMessageBox::Information, u"退您0.00 元押金，请付0.50 元租金！欢迎下次再来！"_s);
    counter.key(Qt::Key_F6);
    QCOMPARE(BookState(shop.db(), u"B1"_s), u"在库"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The six totals always describe the ticked rows of the list on show, whatever was ticked before.
void TestRentalWindow::totalsFollowEveryLookUp() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    QVERIFY(shop.addMember(u"M2"_s, u"乙"_s) > 0);
    for (const QString& book : {u"B1"_s, u"B2"_s, u"B3"_s}) QVERIFY(shop.addBook(book, book) > 0);
    const QDate lent = shop.clock().today().addDays(-1);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, lent, 0.5, 5) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B2"_s, lent, 0.5, 5) > 0);
    QVERIFY(shop.addRental(u"M2"_s, u"B3"_s, lent, 0.5, 5) > 0);

    Counter counter(shop, RentalWindow::Mode::Settling, u"M1"_s);
    QCOMPARE(counter.text(u"共未还书标签"_s), u"2"_s);
    counter.key(Qt::Key_F7);  // 全选
    QCOMPARE(counter.text(u"归还数标签"_s), u"2"_s);
    QCOMPARE(counter.text(u"押金标签"_s), u"10.00"_s);
    QCOMPARE(counter.text(u"租金标签"_s), u"1.00"_s);

    counter.lookUpMember(u"M2"_s);
    QCOMPARE(counter.tickedBooks(), QStringList());
    QCOMPARE(counter.text(u"共未还书标签"_s), u"1"_s);
    QCOMPARE(counter.text(u"归还数标签"_s), u"0"_s);
    QCOMPARE(counter.text(u"押金标签"_s), u"0.00"_s);
    QCOMPARE(counter.text(u"租金标签"_s), u"0.00"_s);

    shop.messages().expect(QMessageBox::Information, u"没有编号为［M9］的会员！请重新填或按下后面的查找！"_s);
    counter.lookUpMember(u"M9"_s);
    QCOMPARE(counter.text(u"共未还书标签"_s), u"0"_s);
    QCOMPARE(counter.focusName(), u"会员编号"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Tab stops only at what an operator types into or presses; the buttons have function keys, shown in
// their tooltips and in the status bar.
void TestRentalWindow::keyboardVisitsOnlyWhatTheOperatorUses() {
    TestShop shop;
    shop.context().currentOperator = u"书店员工"_s;
    Counter counter(shop, RentalWindow::Mode::Renting);
    RentalWindow& w = counter.window();
    // A group of radio buttons is one stop; the arrow keys move within it.
    const QStringList ends{u"超级列表框1"_s, u"全选"_s, u"租借按钮"_s, u"归还按钮"_s, u"退出按钮"_s};
    QCOMPARE(counter.tabOrder(), QStringList({u"会员编号"_s, u"查找会员"_s, u"图书编号框"_s, u"查找图书"_s,
                                              u"押金框"_s, u"日租金框"_s}) +
                                     ends);

    counter.key(Qt::Key_F6);  // 转结帐操作
    QCOMPARE(w.mode(), RentalWindow::Mode::Settling);
    QCOMPARE(counter.focusName(), u"图书编号框"_s);
    counter.box(u"会员编号"_s)->setText(u"HY1"_s);
    counter.key(Qt::Key_F2);
    QCOMPARE(counter.focusName(), u"会员编号"_s);
    QCOMPARE(counter.box(u"会员编号"_s)->selectedText(), u"HY1"_s);
    counter.box(u"会员编号"_s)->clear();
    QCOMPARE(
        counter.tabOrder(),
        QStringList({u"会员编号"_s, u"查找会员"_s, u"图书编号框"_s, u"查找图书"_s, u"帐户单选框"_s}) + ends);

    QSignalSpy memberSearch(&w, &RentalWindow::memberSearchRequested);
    QSignalSpy bookSearch(&w, &RentalWindow::bookSearchRequested);
    counter.key(Qt::Key_F3);
    counter.key(Qt::Key_F4);
    QCOMPARE(memberSearch.count(), 1);
    QCOMPARE(bookSearch.count(), 1);
    counter.key(Qt::Key_F5);  // 转租借操作
    QCOMPARE(w.mode(), RentalWindow::Mode::Renting);

    const QString banner = counter.text(u"快捷键标签"_s);
    const QList<std::pair<QString, QString>> keys{{u"查找会员"_s, u"F3"_s}, {u"查找图书"_s, u"F4"_s},
                                                  {u"租借按钮"_s, u"F5"_s}, {u"归还按钮"_s, u"F6"_s},
                                                  {u"全选"_s, u"F7"_s},     {u"全清"_s, u"F8"_s}};
    for (const auto& [button, key] : keys) {
        QVERIFY2(counter.find(button)->toolTip().contains(key), qPrintable(button));
        QVERIFY2(banner.contains(key + u' '), qPrintable(key));
    }
    QVERIFY(banner.contains(u"F2 "_s));
    QVERIFY(!banner.contains(u"F1 "_s));
    QCOMPARE(w.statusText(0), u"操作员：书店员工"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::totalsAndSettlementAreWholeCents_data() {
    // A rental is "rent" (lent today), "rent/days" (lent that many days ago, new books by the day) or
    // "欠rent" (returned earlier, its rent owed); `ticked` lists the rows ticked, none for 全选.
    QTest::addColumn<QStringList>("rentals");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("rentLabel");

    QTest::newRow("0.10+0.20+0.30") << QStringList{u"0.1"_s, u"0.2"_s, u"0.3"_s} << QList<int>() << u"0.60"_s;
    QTest::newRow("0.1+0.2") << QStringList{u"0.1"_s, u"0.2"_s} << QList<int>() << u"0.30"_s;
    QTest::newRow("一百个0.01") << QStringList(100, u"0.01"_s) << QList<int>() << u"1.00"_s;
    QTest::newRow("三天的0.1加0.7") << QStringList{u"0.1/3"_s, u"0.7/3"_s} << QList<int>() << u"2.40"_s;
    QTest::newRow("只勾一部分") << QStringList{u"0.1"_s, u"0.2"_s, u"0.3"_s, u"0.7"_s} << QList<int>{0, 2}
                                << u"0.40"_s;
    QTest::newRow("书和旧欠") << QStringList{u"0.2"_s, u"0.1"_s, u"欠0.1"_s, u"欠0.2"_s} << QList<int>()
                              << u"0.60"_s;
    QTest::newRow("大额加一分") << QStringList{u"99999.99"_s, u"0.01"_s} << QList<int>() << u"100000.00"_s;
    QTest::newRow("大额加0.1加0.2") << QStringList{u"123456.78"_s, u"0.1"_s, u"欠0.2"_s, u"欠876543.21"_s}
                                    << QList<int>{0, 1, 2} << u"123457.08"_s;
}

void TestRentalWindow::totalsAndSettlementAreWholeCents() {
    QFETCH(QStringList, rentals);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, rentLabel);
    TestShop shop;
    Database& db = shop.db();
    const qint64 cents = qRound64(rentLabel.toDouble() * 100);
    // From the account: the balance shows what was taken to the cent. It holds 100.00, or the rent when
    // that is more.
    const qint64 opening = std::max<qint64>(10000, cents);
    shop.settings().WriteSetting(u"收费方式"_s, u"中级会员"_s, u"1"_s);
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s, u"中级会员"_s, Money::FromCents(opening).toDouble()) > 0);
    const QDate today = shop.clock().today();
    for (int i = 0; i < rentals.size(); ++i) {
        QString rental = rentals[i];
        const bool owed = rental.startsWith(u'欠');
        if (owed) rental.remove(0, 1);
        const QStringList parts = rental.split(u'/');
        const double dailyRent = parts[0].toDouble();
        const QString tsid = u"B%1"_s.arg(i);
        QVERIFY(shop.addBook(tsid, tsid, dailyRent) > 0);
        const qint64 id =
            shop.addRental(u"M1"_s, tsid, today.addDays(-parts.value(1).toInt()), dailyRent, 0, u"新"_s);
        QVERIFY(id > 0);
        if (owed) {
            QVERIFY(db.Execute(u"UPDATE zjk SET hf = '已还', hsrq = ?, zjts = 1, hjzj = ? WHERE id = ?"_s,
                               {today, dailyRent, id}));
            QVERIFY(db.Execute(u"UPDATE tsk SET cjh = '在库' WHERE tsid = ?"_s, {tsid}));
        }
    }

    Counter counter(shop, RentalWindow::Mode::Settling, u"M1"_s);
    QCOMPARE(counter.rowCount(), rentals.size());
    if (ticked.isEmpty())
        counter.press(u"全选"_s);
    else
        for (int r : ticked) counter.tick(r);

    // The total is the sum of the ticked rows' cents, and the label shows it.
    qint64 sum = 0;
    QHash<qint64, qint64> rentOf;  // ticked rental id -> cents
    for (const RentalListRow& row : counter.window().listRows()) {
        if (!row.ticked) continue;
        sum += row.rent.cents();
        rentOf.insert(row.id, row.rent.cents());
    }
    QCOMPARE(sum, cents);
    QCOMPARE(counter.window().totals().rentTotal.cents(), cents);
    QCOMPARE(counter.text(u"租金标签"_s), rentLabel);

    // The settlement writes exactly those cents: each rental's rent, the till journal and the balance.
    QVERIFY(counter.radio(u"帐户单选框"_s)->isChecked());
    const QString balance = Money::FromCents(opening - cents).twoDecimalText();
    shop.messages().expect(QMessageBox::Information, u"已从帐户扣 "_s + rentLabel + u" 元租金，余额 "_s +
                                                         balance + u" 元！欢迎下次再来！"_s);
    counter.press(u"归还按钮"_s);
    for (auto it = rentOf.cbegin(); it != rentOf.cend(); ++it) {
        const ResultSet rental = db.Query(u"SELECT qf, hjzj FROM zjk WHERE id = ?"_s, {it.key()});
        QCOMPARE(rental.FieldText(1), u"已清"_s);
        QCOMPARE(rental.Number(2), Money::FromCents(it.value()).toDouble());
    }
    ResultSet journal = db.Query(u"SELECT je FROM syls WHERE lb IN ('帐户租金', '帐户还欠')"_s);
    QCOMPARE(journal.rowCount(), rentOf.size());
    qint64 journalCents = 0;
    for (; !journal.AtEnd(); journal.MoveNext()) journalCents += Money::FromNumber(journal.Number()).cents();
    QCOMPARE(journalCents, cents);
    QCOMPARE(Balance(db, u"M1"_s), Money::FromCents(opening - cents).toDouble());
    QCOMPARE(counter.rowCount(), rentals.size() - rentOf.size());
}

// A book the list shows out is taken back meanwhile by another program on the same file. Settling it
// here books nothing, says the record changed, and shows the member's list as stored now; the tick of
// the row still out stays, and the next press settles it.
void TestRentalWindow::rowReturnedElsewhereIsStale() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    for (const QString& book : {u"B1"_s, u"B2"_s, u"B3"_s}) QVERIFY(shop.addBook(book, u"书"_s + book) > 0);
    const QDate lent = shop.clock().today().addDays(-1);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, lent, 0.5, 5) > 0);
    const qint64 second = shop.addRental(u"M1"_s, u"B2"_s, lent, 0.5, 5);
    QVERIFY(shop.addRental(u"M1"_s, u"B3"_s, lent, 0.5, 5) > 0);

    Counter counter(shop, RentalWindow::Mode::Settling, u"M1"_s);
    QCOMPARE(counter.rowCount(), 3);
    counter.tick(0);
    QVERIFY(ReturnElsewhere(shop, u"M1"_s, {second}));
    counter.tick(1);  // B2, as the list still shows it
    QCOMPARE(counter.tickedBooks(), (QStringList{u"B1"_s, u"B2"_s}));
    const QStringList before = Stored(shop.db());

    shop.messages().expect(QMessageBox::Warning, kStaleRecord, QMessageBox::Ok, kPrompt);
    counter.press(u"归还按钮"_s);
    QCOMPARE(Stored(shop.db()), before);
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM syls WHERE czy <> '另一台电脑'"_s), 0.0);
    // Looked up again: B2 is no longer listed, B1 keeps its tick.
    QCOMPARE(counter.text(u"会员编号"_s), u"M1"_s);
    QStringList books;
    for (const RentalListRow& row : counter.window().listRows()) books << row.bookNumber;
    QCOMPARE(books, (QStringList{u"B1"_s, u"B3"_s}));
    QCOMPARE(counter.rowCount(), 2);
    QCOMPARE(counter.tickedBooks(), QStringList{u"B1"_s});
    QCOMPARE(counter.text(u"共未还书标签"_s), u"2"_s);
    QCOMPARE(counter.text(u"归还数标签"_s), u"1"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    shop.messages().expect(QMessageBox::Information, u"退您5.00 元押金，请付0.50 元租金！欢迎下次再来！"_s,
                           QMessageBox::Ok, kPrompt);
    counter.press(u"归还按钮"_s);
    QCOMPARE(BookState(shop.db(), u"B1"_s), u"在库"_s);
    QCOMPARE(BookState(shop.db(), u"B3"_s), u"出借"_s);
    // The rent and the deposit of B1.
    QCOMPARE(Count(shop.db(), u"SELECT count(*) FROM syls WHERE czy <> '另一台电脑'"_s), 2.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestRentalWindow::failuresSayWhatHappened_data() {
    // A lending of B1 (in stock) or a settlement of B2 (out to M1 since yesterday: 0.50 of rent, 5.00
    // of deposit) that fails: the message the counter shows for it, and nothing written.
    QTest::addColumn<bool>("lending");
    QTest::addColumn<QString>("meanwhile");  // what happens before the press
    QTest::addColumn<StorageFaults::Fault>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("title");

    using Fault = StorageFaults::Fault;
    const QString none;
    const QString diskFull = FailureKindText(FailureKind::DiskFull);
    const QString readOnly = FailureKindText(FailureKind::ReadOnly);
    const auto W = QMessageBox::Warning, C = QMessageBox::Critical, I = QMessageBox::Information;
    QTest::newRow("租借: 日租金不是数")
        << true << u"日租金abc"_s << Fault::None << kDatabaseTrouble << W << kPrompt;
    QTest::newRow("租借: 书刚被借走")
        << true << u"书已借出"_s << Fault::None << kMarkFailed << W << u"出错信息："_s;
    QTest::newRow("租借: 文件被占用") << true << none << Fault::Busy << kDatabaseTrouble << W << kPrompt;
    QTest::newRow("租借: 语句出错") << true << none << Fault::Statement << kDatabaseTrouble << W << kPrompt;
    QTest::newRow("租借: 磁盘已满") << true << none << Fault::DiskFull << diskFull << C << kPrompt;
    QTest::newRow("租借: 只读") << true << none << Fault::ReadOnly << readOnly << C << kPrompt;
    QTest::newRow("结帐: 余额不足")
        << false << u"帐户"_s << Fault::None
        << u"您的帐户余额只有：0.00 元，应收租金为：0.50 元，还差：0.50 元，请先充值！"_s << I
        << u"提示信息"_s;
    QTest::newRow("结帐: 书已被别处归还")
        << false << u"别处归还"_s << Fault::None << kStaleRecord << W << kPrompt;
    QTest::newRow("结帐: 文件被占用") << false << none << Fault::Busy << kDatabaseTrouble << W << kPrompt;
    QTest::newRow("结帐: 语句出错") << false << none << Fault::Statement << kDatabaseTrouble << W << kPrompt;
    QTest::newRow("结帐: 磁盘已满") << false << none << Fault::DiskFull << diskFull << C << kPrompt;
    QTest::newRow("结帐: 只读") << false << none << Fault::ReadOnly << readOnly << C << kPrompt;
    QTest::newRow("结帐帐户: 磁盘已满")
        << false << u"帐户有钱"_s << Fault::DiskFull << diskFull << C << kPrompt;
}

void TestRentalWindow::failuresSayWhatHappened() {
    QFETCH(bool, lending);
    QFETCH(QString, meanwhile);
    QFETCH(StorageFaults::Fault, fault);
    QFETCH(QString, text);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, title);
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s, u"初级会员"_s, meanwhile == u"帐户有钱"_s ? 10 : 0) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"家"_s) > 0);
    const qint64 owed = shop.addRental(u"M1"_s, u"B2"_s, shop.clock().today().addDays(-1), 0.5, 5);
    QVERIFY(owed > 0);

    Counter counter(shop, lending ? RentalWindow::Mode::Renting : RentalWindow::Mode::Settling, u"M1"_s);
    if (lending) {
        counter.lookUpBook(u"B1"_s);
        QCOMPARE(counter.text(u"书名框"_s), u"围城"_s);
        if (meanwhile == u"日租金abc"_s) counter.fill(u"日租金框"_s, u"abc"_s);
        if (meanwhile == u"书已借出"_s) {
            QVERIFY(shop.addMember(u"M2"_s, u"乙"_s) > 0);
            QVERIFY(shop.addRental(u"M2"_s, u"B1"_s, shop.clock().today()) > 0);
        }
    } else {
        counter.tick(0);
        QCOMPARE(counter.text(u"租金标签"_s), u"0.50"_s);
        if (meanwhile.startsWith(u"帐户"_s)) counter.press(u"帐户单选框"_s);
        if (meanwhile == u"别处归还"_s) QVERIFY(ReturnElsewhere(shop, u"M1"_s, {owed}));
    }
    const QStringList before = Stored(shop.db());
    QSignalSpy topUp(&counter.window(), &RentalWindow::topUpRequested);

    StorageFaults::Inject(shop.db(), fault);
    shop.messages().expect(icon, text, QMessageBox::Ok, title);
    counter.press(lending ? u"租借按钮"_s : u"归还按钮"_s);
    StorageFaults::Inject(shop.db(), StorageFaults::Fault::None);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(Stored(shop.db()), before);
    QVERIFY(!shop.db().inTransaction());
    QCOMPARE(topUp.count(), meanwhile == u"帐户"_s ? 1 : 0);
    if (lending) {
        QCOMPARE(counter.text(u"图书编号框"_s), u"B1"_s);  // kept for another try
    } else if (meanwhile == u"别处归还"_s) {
        QCOMPARE(counter.rowCount(), 0);  // looked up again: nothing left to settle
    } else {
        QCOMPARE(counter.tickedBooks(), QStringList{u"B2"_s});  // the tick stays for another try
    }
}

// A long list is read with the titles of its first rows; the others are read when shown, a block at a time,
// and a read that fails is told once, after the painting, leaving those titles empty.
void TestRentalWindow::titlesAreReadAsRowsAreShown() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    const int books = 3 * RentalListModel::kTitleBlock;
    for (int b = 0; b < books; ++b) {
        const QString number = u"B%1"_s.arg(b, 3, 10, QChar(u'0'));
        QVERIFY(shop.addBook(number, u"书"_s + number) > 0);
        QVERIFY(shop.addRental(u"M1"_s, number, shop.clock().today().addDays(-1 - b)) > 0);
    }
    Counter counter(shop, RentalWindow::Mode::Settling, u"M1"_s);
    QCOMPARE(counter.rowCount(), books);
    const QVector<RentalListRow>& rows = counter.window().listRows();
    // Books out by the day they were lent: the last row is the book lent first.
    QVERIFY(rows.at(0).titled);
    QVERIFY(!rows.at(books - 1).titled);
    QCOMPARE(counter.row(books - 1).at(2), u"书B000"_s);
    QVERIFY(rows.at(2 * RentalListModel::kTitleBlock).titled);  // the row's block

    int reads = 0;
    shop.db().setStatementGate([&](const QString& sql) {
        if (!sql.contains(u"FROM tsk INDEXED BY tsk_tsid_sm WHERE tsid IN"_s)) return 0;
        ++reads;
        return 10;  // SQLITE_IOERR
    });
    shop.messages().expect(QMessageBox::Warning, kDatabaseTrouble, QMessageBox::Ok, kPrompt);
    const int middle = RentalListModel::kTitleBlock;
    QCOMPARE(counter.row(middle).at(2), QString());
    QCOMPARE(counter.row(middle + 1).at(2), QString());  // asked once for its block
    QCOMPARE(counter.row(middle).at(1), rows.at(middle).bookNumber);
    QCOMPARE(reads, 1);
    QTRY_VERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    shop.db().setStatementGate({});
}

QTEST_MAIN(TestRentalWindow)
#include "tst_rentalwindow.moc"
