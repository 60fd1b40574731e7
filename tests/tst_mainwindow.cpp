/*
 * Drives the shop's main window through Qt Test, in slots that each build a fresh TestShop and a
 * MainWindow on its context and then act through menus, tool-bar places, the roll-up menu, keys
 * and mouse clicks. Message boxes and modal dialogs go through the shop's seams: each expect() is
 * queued before the action that raises it, modal callbacks run while the dialog is open, and most
 * slots end by checking seamsSatisfied() with problems() as the failure text. Geometry checks work
 * from fixed margins, so a changed margin in the window's layout shows up here as a number
 * mismatch.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <QtTest>

#include "app/gui/CommandEntries.h"
#include "app/gui/LoginWindow.h"
#include "app/gui/MainWindow.h"
#include "data/Log.h"
#include "gui/RollUpMenu.h"
#include "lists/gui/ListModes.h"
#include "lists/gui/MainList.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

// Texts compared exactly with what the message seam records: kNoRight is expected for each
// owner-only command refused, and kReallyExit for each way of leaving that asks first.
const QString kNoRight = u"您无权对系统进行设置！"_s;
const QString kReallyExit = u"您真的要退出系统吗？"_s;

// A style that activates list items on a single click, as some desktops do.
class SingleClickActivates : public QProxyStyle {
public:
    // Answers 1 only for the single-click activation hint and leaves every other hint to the base
    // style. A list given this style therefore activates its item on a plain click as well as
    // reporting the click, which is how the roll-up test checks that the item still runs only
    // once.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        return hint == SH_ItemView_ActivateItemOnSingleClick
                   ? 1
                   : QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Reads a status-bar part through the object name built from its number. In these tests part 0
// carries the operator and part 1 the clock.
QString statusPart(MainWindow& window, int part) {
    return WindowDriver(&window).text(u"状态条1部分%1"_s.arg(part));
}

}  // namespace

// Each slot builds its own shop and window, so no state carries over from one slot to the next.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutFollowsTheWindowSize();
    void namedControlsAndStatusBarParts();
    void menusToolBarAndRollUpMenu();
    void ownerOnlyFunctions();
    void loginShowsOperatorAndPlaysSound();
    void awayAndBackWithoutTray();
    void exitAsksAndBacksUp_data();
    void exitAsksAndBacksUp();
    void closeBoxEndsWithoutQuestion();
    void clockWritesTheTime();
    void groupZeroShowsCover();
    void aboutOpensModally();
    void rentalsOpenTheRentalWindow();
    void rollUpItemRunsOncePerClickAndOnEnter();
    void altFOpensTheFirstMenu();
};

// Worked numbers at 1000×700 when the roll-up menu sits at its 127 minimum: the list starts at x
// 133 and is 1000 − 18 − 127 − 9 = 846 wide, with the 18-wide scroll bar at x 966. The list height
// h is what remains of the 700 after the menu bar and a further 57. The list and the roll-up menu
// then take h − 12, and the scroll bar takes h − 28.
void TestMainWindow::layoutFollowsTheWindowSize() {
    TestShop shop;
    MainWindow window(shop.context());
    // Before show() the window's height below the menu bar is a fixed 454, whatever the layout
    // later does with it.
    QCOMPARE(window.height() - window.menuBar()->sizeHint().height(), 454);
    window.show();
    window.resize(1000, 700);
    QCOMPARE(window.pageScrollBar()->x(), 966);
    QCOMPARE(window.pageScrollBar()->width(), 18);
    // The list starts beside the roll-up menu, which is as wide as the lists' side panel needs.
    const int side = window.rollUpMenu()->width();
    QVERIFY(side >= 127);
    // The roll-up menu is never narrower than 127, and it widens to the lists' side panel when
    // that panel needs more.
    QCOMPARE(side, qMax(127, window.lists()->sidePanelWidth()));
    QCOMPARE(window.mainList()->x(), side + 6);
    QCOMPARE(window.mainList()->width(), 1000 - 18 - side - 9);
    const int h = 700 - window.menuBar()->sizeHint().height() - 57;
    QCOMPARE(window.mainList()->height(), h - 12);
    QCOMPARE(window.pageScrollBar()->height(), h - 28);
    QCOMPARE(window.rollUpMenu()->height(), h - 12);
    // Although its geometry is already set, the page scroll bar starts out hidden.
    QVERIFY(window.pageScrollBar()->isHidden());
    // A resize can deliver more than one resize event, so the spy only needs at least one
    // listAreaResized.
    QSignalSpy resized(&window, &MainWindow::listAreaResized);
    window.resize(800, 600);
    QVERIFY(resized.count() >= 1);
    // At 800 wide the list loses exactly the 200 taken from the window; the side width and both
    // margins stay the same.
    QCOMPARE(window.mainList()->width(), 800 - 18 - side - 9);
}

void TestMainWindow::namedControlsAndStatusBarParts() {
    TestShop shop;
    MainWindow window(shop.context());
    // The main window's controls keep the names the program and its tests know them by.
    const QList<std::pair<QString, const char*>> controls = {
        {u"客户区"_s, "QWidget"},         {u"工具条1"_s, "QToolBar"},     {u"分组框1"_s, "QGroupBox"},
        {u"卷帘式菜单1"_s, "RollUpMenu"}, {u"超级列表框1"_s, "MainList"}, {u"纵向滚动条1"_s, "QScrollBar"},
        {u"图片框1"_s, "QLabel"},         {u"外形框1"_s, "QFrame"},       {u"图片框2"_s, "QLabel"},
        {u"状态条1"_s, "QStatusBar"},     {u"状态条1部分0"_s, "QLabel"},  {u"状态条1部分1"_s, "QLabel"},
        {u"状态条1部分2"_s, "QLabel"}};
    for (const auto& [name, className] : controls) {
        // findChild searches the whole widget tree by object name. inherits() compares class
        // names, so a subclass also passes. QVERIFY2 prints the name that failed.
        const QWidget* control = window.findChild<QWidget*>(name);
        QVERIFY2(control && control->inherits(className), qPrintable(name));
    }
    QCOMPARE(window.centralWidget()->objectName(), u"客户区"_s);
    QCOMPARE(window.statusBar()->objectName(), u"状态条1"_s);

    // The status bar's parts stand side by side in it: the operator, the clock, and the messages in
    // the rest of the width.
    window.show();
    window.resize(1000, 700);
    // The status bar lays its parts out only once the window is exposed. The operator part's width
    // is therefore polled below with QTRY_COMPARE, and the remaining widths are read after it
    // settles.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStatusBar* bar = window.statusBar();
    const auto* op = bar->findChild<QLabel*>(u"状态条1部分0"_s);
    const auto* clock = bar->findChild<QLabel*>(u"状态条1部分1"_s);
    const auto* message = bar->findChild<QLabel*>(u"状态条1部分2"_s);
    QTRY_COMPARE(op->width(), 130);
    QCOMPARE(clock->width(), 180);
    QCOMPARE(bar->height(), 22);
    // The three parts must not overlap and must run left to right. The message part takes the rest
    // of the width, past 900 of the 1000.
    QVERIFY(op->geometry().right() < clock->x());
    QVERIFY(clock->geometry().right() < message->x());
    QVERIFY2(message->geometry().right() > 900, qPrintable(QString::number(message->geometry().right())));
}

void TestMainWindow::menusToolBarAndRollUpMenu() {
    TestShop shop;
    MainWindow window(shop.context());
    QStringList titles;
    for (QAction* menu : window.menuBar()->actions()) titles << menu->text();
    // The order of the menu bar's actions is the order of the menus. The &F, &E, &X and &H
    // mnemonics are what Alt+F relies on in altFOpensTheFirstMenu.
    QCOMPARE(titles, (QStringList{u"日常操作(&F)"_s, u"数据管理(&E)"_s, u"系统维护(&X)"_s, u"帮助(&H)"_s}));
    // menuEntry finds an entry by its full text, mnemonic and inner spaces included. These six
    // entries come from all four menus.
    for (const QString& entry : {u"新书入库(&S)"_s, u"提  醒  器(&S)"_s, u"还原数据(&O)"_s, u"关于(&A)"_s,
                                 u"显 示(&X)"_s, u"退 出(&Q)"_s})
        QVERIFY2(window.commands()->menuEntry(entry), qPrintable(entry));

    // Fifteen tool-bar places: separators at 0, 5, 11 and 14; caption and tooltip alike.
    const QHash<int, QString> buttons = {
        {1, u"新书入库"_s}, {3, u"租借管理"_s}, {10, u"帐簿清算"_s}, {13, u"退出系统"_s}};
    // Every place from 0 to kToolButtonCount − 1 must exist. Only the four places in buttons have
    // their caption and tooltip compared.
    for (int number = 0; number < CommandEntries::kToolButtonCount; ++number) {
        QAction* button = window.commands()->toolButton(number);
        QVERIFY(button);
        QCOMPARE(button->isSeparator(), number == 0 || number == 5 || number == 11 || number == 14);
        if (buttons.contains(number)) {
            QCOMPARE(button->text(), buttons[number]);
            QCOMPARE(button->toolTip(), buttons[number]);
        }
    }
    // Every function of the shop is there to be used.
    for (int c = int(Command::NewBook); c <= int(Command::About); ++c)
        QVERIFY2(window.commands()->isEnabled(Command(c)), qPrintable(QString::number(c)));
    RollUpMenu* rollUp = window.rollUpMenu();
    // There are three groups. The third group's page is the lists' own side panel widget, not a
    // copy of it.
    QCOMPARE(rollUp->count(), 3);
    QCOMPARE(rollUp->itemText(2), u"统计信息"_s);
    QCOMPARE(rollUp->widget(2), window.sidePanel());
    QCOMPARE(rollUp->groupList(0)->item(0)->text(), u"租借管理"_s);
    QCOMPARE(rollUp->groupList(1)->item(4)->text(), u"帐簿清算"_s);

    // Tool-bar button 13 and the roll-up menu reach the same functions as the menu.
    shop.messages().expect(QMessageBox::Information, kReallyExit, QMessageBox::No);
    window.commands()->clickToolButton(13);
    shop.messages().expect(QMessageBox::Information, kReallyExit, QMessageBox::No);
    window.commands()->menuEntry(u"退出系统(&Q)"_s)->trigger();
    // No message is queued for a separator place or for an out-of-range place such as 99, so
    // neither click may raise one.
    window.commands()->clickToolButton(0);  // a separator does nothing
    window.commands()->clickToolButton(99);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMainWindow::ownerOnlyFunctions() {
    TestShop shop;
    MainWindow window(shop.context());
    // The operator is changed after the window is built, so the owner-only rule reads the context
    // at the moment the command runs.
    shop.context().currentOperator = u"书店员工"_s;
    shop.messages().expect(QMessageBox::Warning, kNoRight, QMessageBox::Ok, u"提示信息："_s);
    window.runCommand(Command::Settings);
    shop.messages().expect(QMessageBox::Warning, kNoRight, QMessageBox::Ok, u"提示信息："_s);
    window.runCommand(Command::Settlement);
    // shown() keeps the messages in order; first() is the refusal for Settings.
    QCOMPARE(shop.messages().shown().first().icon, QMessageBox::Warning);
    // While refused, neither command opened a dialog.
    QVERIFY(shop.modals().opened().isEmpty());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    // The owner passes the rule; other functions are open to both.
    shop.context().currentOperator = u"书店老板"_s;
    // For the owner, Settings opens its dialog; the callback rejects it at once.
    shop.modals().expect([](QDialog* settings) { settings->reject(); });
    window.runCommand(Command::Settings);
    // For the owner, Settlement asks before clearing records. Answering No ends the command
    // without further messages.
    shop.messages().expect(QMessageBox::Warning,
                           u"帐簿结算将清除所有今天以前帐已结清的租借记录？是否继续？"_s, QMessageBox::No,
                           u"提示信息："_s);
    window.runCommand(Command::Settlement);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMainWindow::loginShowsOperatorAndPlaysSound() {
    TestShop shop;
    MainWindow window(shop.context());
    // Before login, parts 0 and 1 hold their bare captions.
    QCOMPARE(statusPart(window, 0), u"操作员"_s);
    QCOMPARE(statusPart(window, 1), u"时间"_s);
    shop.context().currentOperator = u"书店员工"_s;
    // afterLogin puts the operator into part 0, shows the window maximized and plays the login
    // sound from the resources.
    window.afterLogin();
    QCOMPARE(statusPart(window, 0), u"操作员：书店员工"_s);
    QVERIFY(window.isVisible());
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QCOMPARE(shop.sounds().played(), QStringList{u":/login.wav"_s});
}

void TestMainWindow::awayAndBackWithoutTray() {
    // Only the path without a tray is covered here, so the test is skipped on a desktop that has
    // one.
    if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("this desktop has a tray");
    TestShop shop;
    MainWindow window(shop.context());
    shop.context().currentOperator = u"书店老板"_s;
    window.afterLogin();
    window.runCommand(Command::Away);
    QVERIFY(!window.isVisible());
    // No tray to come back from: the login asks at once, and cancelling cannot leave the program away.
    LoginWindow* login = window.openLogin();
    QVERIFY(login);
    QCOMPARE(login->mode(), LoginMode::FromTray);
    QVERIFY(login->isVisible());
    WindowDriver driver(login);
    QVERIFY(!driver.find(u"退出"_s)->isEnabled());
    // Row 1 of the operator box is the operator that the check below expects to become current.
    driver.find<QComboBox>(u"组合框1"_s)->setCurrentIndex(1);
    driver.press(u"登录"_s);
    QVERIFY(window.isVisible());
    QCOMPARE(shop.context().currentOperator, u"书店员工"_s);
    QCOMPARE(statusPart(window, 0), u"操作员：书店员工"_s);
}

// No setting and "1" both lead to a backup on exit; "2" and any other text do not.
void TestMainWindow::exitAsksAndBacksUp_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("backedUp");
    QTest::newRow("没有设置") << QString() << true;
    QTest::newRow("1") << u"1"_s << true;
    QTest::newRow("2") << u"2"_s << false;
    QTest::newRow("其它") << u"yes"_s << false;
}

void TestMainWindow::exitAsksAndBacksUp() {
    QFETCH(QString, setting);
    QFETCH(bool, backedUp);
    TestShop shop;
    // A null setting writes nothing, so the first row tests the default.
    if (!setting.isNull()) shop.settings().WriteSetting(u"系统"_s, u"自动备份"_s, setting);
    const QString automatic = ShopFiles::AutomaticBackupPath(shop.dir());
    MainWindow window(shop.context());
    QSignalSpy ended(&window, &MainWindow::ended);
    window.show();

    // Answering No leaves everything as it was: the window is visible, ended is not emitted and
    // the database stays open.
    shop.messages().expect(QMessageBox::Information, kReallyExit, QMessageBox::No, u"提示信息"_s);
    window.runCommand(Command::Exit);
    QVERIFY(window.isVisible());
    QCOMPARE(ended.count(), 0);
    QVERIFY(shop.db().isOpen());

    // Answering Yes emits ended once, hides the window and closes the database. Whether the backup
    // file exists must match the row.
    shop.messages().expect(QMessageBox::Information, kReallyExit, QMessageBox::Yes, u"提示信息"_s);
    window.runCommand(Command::Exit);
    QCOMPARE(shop.messages().shown().last().icon, QMessageBox::Information);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window.isVisible());
    QVERIFY(!shop.db().isOpen());
    QCOMPARE(QFile::exists(automatic), backedUp);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// No message is queued, so closing through the close box must end the program without asking. A
// backup is still made, with no setting written.
void TestMainWindow::closeBoxEndsWithoutQuestion() {
    TestShop shop;
    MainWindow window(shop.context());
    QSignalSpy ended(&window, &MainWindow::ended);
    window.show();
    window.close();
    QCOMPARE(ended.count(), 1);
    QVERIFY(QFile::exists(ShopFiles::AutomaticBackupPath(shop.dir())));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMainWindow::clockWritesTheTime() {
    TestShop shop;
    // The clock is set before the window is built, so its first tick already shows that moment.
    // The date is not zero-padded but the time is: 5月4日 09:08:07.
    shop.clock().setNow(QDateTime(QDate(2026, 5, 4), QTime(9, 8, 7)));
    MainWindow window(shop.context());
    QSignalSpy ticked(&window, &MainWindow::clockTicked);
    QTRY_COMPARE(statusPart(window, 1), u"2026年5月4日 09:08:07"_s);
    QVERIFY(ticked.count() >= 1);
    QCOMPARE(ticked.first().first().toString(), u"2026年5月4日 09:08:07"_s);
}

void TestMainWindow::groupZeroShowsCover() {
    TestShop shop;
    MainWindow window(shop.context());
    window.show();
    WindowDriver driver(&window);
    auto* cover = driver.find<QLabel>(u"图片框1"_s);
    // The cover is hidden by hand, so its coming back proves that switching to group 0 showed it.
    cover->hide();
    window.rollUpMenu()->setCurrentIndex(1);
    QVERIFY(cover->isHidden());
    window.rollUpMenu()->setCurrentIndex(0);
    QVERIFY(cover->isVisible());
    // Each group switch, to 1 and then back to 0, plays group.wav once: two plays in all.
    QCOMPARE(shop.sounds().played(), (QStringList{u":/group.wav"_s, u":/group.wav"_s}));

    // A double-click on the side picture brings the cover and the first group back.
    window.rollUpMenu()->setCurrentIndex(2);
    cover->hide();
    // The double-click goes to 图片框2, the side picture. It must both show the cover again and
    // select group 0.
    QTest::mouseDClick(driver.find(u"图片框2"_s), Qt::LeftButton);
    QVERIFY(cover->isVisible());
    QCOMPARE(window.rollUpMenu()->currentIndex(), 0);
}

void TestMainWindow::aboutOpensModally() {
    TestShop shop;
    MainWindow window(shop.context());
    const QString dir = shop.dir();
    // The log is opened first, so Log::Path() names a file the dialog can show. It is closed once
    // trigger() returns from the modal.
    Log::Open(dir);
    shop.modals().expect([dir](QDialog* about) {
        QCOMPARE(about->windowTitle(), u"关于"_s);
        // The dialog has a fixed height of 182, and every label must fit inside it without being
        // cut.
        QCOMPARE(about->height(), 182);
        // The folder in use is shown whole when it fits.
        auto* folder = about->findChild<QLabel*>(u"程序目录"_s);
        QVERIFY(folder);
        QCOMPARE(folder->text(), u"程序目录："_s + QDir::toNativeSeparators(dir));
        // And the log a shop sends, in the room of the window's size: no line cut.
        auto* log = about->findChild<QLabel*>(u"日志文件"_s);
        QVERIFY(log);
        QCOMPARE(log->toolTip(), QDir::toNativeSeparators(Log::Path()));
        QVERIFY(log->text().startsWith(u"日志文件："_s));
        for (QLabel* label : about->findChildren<QLabel*>())
            QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(label->objectName()));
        WindowDriver(about).press(u"确定"_s);
    });
    window.commands()->menuEntry(u"关于(&A)"_s)->trigger();
    Log::Close();
    // opened() records each modal dialog by class name.
    QCOMPARE(shop.modals().opened(), QStringList{u"AboutWindow"_s});
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMainWindow::rentalsOpenTheRentalWindow() {
    TestShop shop;
    MainWindow window(shop.context());
    // The menu entry, tool-bar button 3 and roll-up item 0 of group 0 all open it, modally, to lend.
    for (int i = 0; i < 3; ++i) {
        // Three expects are queued for the three ways in below, and each is used by the next
        // dialog that opens.
        shop.modals().expect([](QDialog* rental) {
            QCOMPARE(rental->windowTitle(), u"图书租借管理窗口"_s);
            QVERIFY(WindowDriver(rental).find(u"租借按钮"_s)->isVisible());
            rental->reject();
        });
    }
    window.commands()->menuEntry(u"租借管理(&J)"_s)->trigger();
    window.commands()->clickToolButton(3);
    // Item 0 of group 0, clicked as the user would.
    window.rollUpMenu()->clickItem(0, 0);
    QCOMPARE(shop.modals().opened().size(), 3);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestMainWindow::rollUpItemRunsOncePerClickAndOnEnter() {
    // A bare RollUpMenu with no shop. Only its first group's list gets the single-click style.
    SingleClickActivates style;
    RollUpMenu menu;
    const int group = menu.addItemGroup(u"日常操作"_s);
    menu.addGroupItem(group, QIcon(), u"租借管理"_s);
    menu.addGroupItem(group, QIcon(), u"新书入库"_s);
    QListWidget* list = menu.groupList(group);
    list->setStyle(&style);
    menu.resize(130, 300);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QSignalSpy clicked(&menu, &RollUpMenu::itemClicked);
    // With the single-click style, one click both reports the click and activates the item. A
    // count of 1 shows the item ran only once, with the arguments {group, 1}.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.last(), (QVariantList{group, 1}));
    list->setCurrentRow(0);
    // Return on the current row activates it, giving a second signal with row 0.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.last(), (QVariantList{group, 0}));
    // The list goes back to the application style before the locals go out of scope.
    list->setStyle(nullptr);
}

void TestMainWindow::altFOpensTheFirstMenu() {
    TestShop shop;
    MainWindow window(shop.context());
    window.show();
    // The key only reaches the menu bar in an active window, hence the wait.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    QMenu* first = window.menuBar()->actions().constFirst()->menu();
    // The menu pops up through the event loop, so its visibility is polled. It is closed
    // afterwards so that no popup outlives the test.
    QTRY_VERIFY(first->isVisible());
    QCOMPARE(first->title(), u"日常操作(&F)"_s);
    first->close();
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
