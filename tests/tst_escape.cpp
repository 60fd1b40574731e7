#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "accounts/gui/DayTakingsWindow.h"
#include "accounts/gui/ProfitWindow.h"
#include "accounts/gui/SettingsWindow.h"
#include "app/gui/AboutWindow.h"
#include "app/gui/ImportWindow.h"
#include "app/gui/LoginWindow.h"
#include "app/gui/MainWindow.h"
#include "catalogue/gui/BookTypeWindow.h"
#include "catalogue/gui/BookWindow.h"
#include "data/Clock.h"
#include "gui/HelpWindow.h"
#include "gui/RollUpMenu.h"
#include "members/gui/AccountTrailWindow.h"
#include "members/gui/SearchWindow.h"
#include "rentals/Overdue.h"
#include "rentals/gui/ReminderWindow.h"
#include "rentals/gui/RentalWindow.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPrompt = u"提示信息："_s;
const QString kCloseUnsaved = u"填写的内容还没有保存，关闭窗口就没有了。真的要关闭吗？"_s;

// What Escape does to the window it is pressed in.
enum class After {
    Closed,  // closes at once
    Asked,   // asks first: No keeps the window, Yes closes it
    Stays,   // nothing: the window stays, and nothing is asked
};

// The window of this class, as the program makes it, a child of `parent` (the main window has none).
std::unique_ptr<QWidget> MakeWindow(TestShop& shop, const QString& kind, QWidget* parent) {
    AppContext& ctx = shop.context();
    if (kind == u"SettingsWindow"_s) return std::make_unique<SettingsWindow>(ctx, parent);
    if (kind == u"BookTypeWindow"_s) return std::make_unique<BookTypeWindow>(ctx, parent);
    if (kind == u"SearchWindow"_s)
        return std::make_unique<SearchWindow>(ctx, SearchWindow::Mode::CounterMember, parent);
    if (kind == u"ProfitWindow"_s) return std::make_unique<ProfitWindow>(ctx, parent);
    if (kind == u"AccountTrailWindow"_s) return std::make_unique<AccountTrailWindow>(ctx, u"0001"_s, parent);
    if (kind == u"AboutWindow"_s) return std::make_unique<AboutWindow>(shop.dir(), parent);
    if (kind == u"LoginWindow"_s) return std::make_unique<LoginWindow>(ctx, LoginMode::Startup, parent);
    if (kind == u"HelpWindow"_s) return std::make_unique<HelpWindow>(parent);
    if (kind == u"RentalWindow"_s)
        return std::make_unique<RentalWindow>(ctx, RentalWindow::Mode::Renting, QString(), parent);
    if (kind == u"ReminderWindow"_s)
        return std::make_unique<ReminderWindow>(
            ctx, Rentals::OverdueCutoff(*ctx.settings, ctx.clock->today()), parent);
    if (kind == u"DayTakingsWindow"_s) return std::make_unique<DayTakingsWindow>(ctx, parent);
    if (kind == u"ImportWindow"_s) return std::make_unique<ImportWindow>(ctx, parent);
    if (kind == u"MainWindow"_s) {
        // Showing the rentals, with the side panel's search beside them.
        auto window = std::make_unique<MainWindow>(ctx);
        window->rollUpMenu()->clickItem(1, 2);
        return window;
    }
    qFatal("no window %s", qPrintable(kind));
}

// Brings a control on a page that is not shown (a tab, a roll-up group) into view.
void BringIntoView(QWidget* control) {
    for (QWidget* child = control; child->parentWidget(); child = child->parentWidget()) {
        if (auto* pages = qobject_cast<QStackedWidget*>(child->parentWidget()))
            pages->setCurrentWidget(child);
    }
}

// One step of the operator's: "box=text" types the text into a box; a bare name ticks a check box,
// chooses the next item of a drop-down, chooses the first row of a list (ticking it when the list's rows
// have check boxes) or presses a button.
void Do(QWidget* window, const QString& step) {
    const QString name = step.section(u'=', 0, 0);
    auto* control = window->findChild<QWidget*>(name);
    if (!control) qFatal("%s has no control %s", qPrintable(window->objectName()), qPrintable(name));
    BringIntoView(control);
    control->setFocus(Qt::MouseFocusReason);
    if (auto* box = qobject_cast<QLineEdit*>(control))
        box->setText(step.section(u'=', 1));
    else if (auto* list = qobject_cast<QComboBox*>(control))
        list->setCurrentIndex((list->currentIndex() + 1) % list->count());
    else if (auto* rows = qobject_cast<QAbstractItemView*>(control)) {
        const QModelIndex first = rows->model()->index(0, 0);
        if (!first.isValid()) qFatal("%s has no rows", qPrintable(name));
        rows->setCurrentIndex(first);
        if (first.data(Qt::CheckStateRole).isValid())
            rows->model()->setData(first, Qt::Checked, Qt::CheckStateRole);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
    else
        qFatal("no way to work %s", qPrintable(name));
}

// Escape, pressed where the focus is in the window (the window itself when the focus is elsewhere).
void PressEscape(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_Escape);
}

}  // namespace

Q_DECLARE_METATYPE(After)

// Escape closes the window it is pressed in and nothing more; typed input not yet saved is not lost
// without a question; an open list or calendar closes alone.
class TestEscape : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closesItsWindowOnly_data();
    void closesItsWindowOnly();
    void openPopupClosesAlone_data();
    void openPopupClosesAlone();
    void typeWindowLeavesTheBookWindow();
    void refusedSettingsAreStillUnsaved();
};

void TestEscape::closesItsWindowOnly_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<After>("after");

    QTest::newRow("设置：未改") << u"SettingsWindow"_s << QStringList() << After::Closed;
    QTest::newRow("设置：改了折扣") << u"SettingsWindow"_s << QStringList{u"折扣1=0.7"_s} << After::Asked;
    QTest::newRow("设置：改了店名") << u"SettingsWindow"_s << QStringList{u"店名框=小书屋"_s} << After::Asked;
    QTest::newRow("设置：勾了自动备份") << u"SettingsWindow"_s << QStringList{u"选择框1"_s} << After::Asked;
    QTest::newRow("设置：换了收费方式") << u"SettingsWindow"_s << QStringList{u"组合框4"_s} << After::Asked;
    QTest::newRow("设置：勾了又去掉")
        << u"SettingsWindow"_s << QStringList{u"选择框1"_s, u"选择框1"_s} << After::Closed;

    QTest::newRow("类型：未填") << u"BookTypeWindow"_s << QStringList() << After::Closed;
    QTest::newRow("类型：填了新类型")
        << u"BookTypeWindow"_s << QStringList{u"类型框=武侠类"_s} << After::Asked;
    const QStringList added{u"编号框=9"_s, u"类型框=武侠类"_s, u"添加按钮"_s};
    QTest::newRow("类型：选了一行") << u"BookTypeWindow"_s << added + QStringList{u"超级列表框1"_s}
                                    << After::Closed;
    QTest::newRow("类型：选了一行又改名")
        << u"BookTypeWindow"_s << added + QStringList{u"超级列表框1"_s, u"类型框=奇幻类"_s} << After::Asked;
    QTest::newRow("类型：添加之后") << u"BookTypeWindow"_s << added << After::Closed;

    // A search text is a question, not a record: nothing is lost with it.
    QTest::newRow("查找：未填") << u"SearchWindow"_s << QStringList() << After::Closed;
    QTest::newRow("查找：填了") << u"SearchWindow"_s << QStringList{u"编辑框1=张"_s} << After::Closed;
    QTest::newRow("查找：查过") << u"SearchWindow"_s << QStringList{u"编辑框1=张"_s, u"查找"_s}
                                << After::Closed;
    QTest::newRow("查找：在结果里") << u"SearchWindow"_s
                                    << QStringList{u"编辑框1=张"_s, u"查找"_s, u"会员列表框"_s}
                                    << After::Closed;
    QTest::newRow("利润") << u"ProfitWindow"_s << QStringList() << After::Closed;
    QTest::newRow("帐户明细") << u"AccountTrailWindow"_s << QStringList() << After::Closed;
    QTest::newRow("关于") << u"AboutWindow"_s << QStringList() << After::Closed;
    QTest::newRow("帮助") << u"HelpWindow"_s << QStringList() << After::Closed;
    QTest::newRow("帮助：目录") << u"HelpWindow"_s << QStringList{u"目录列表"_s} << After::Closed;
    QTest::newRow("帮助：查过") << u"HelpWindow"_s << QStringList{u"查找框=租书"_s, u"查找按钮"_s}
                                << After::Closed;
    QTest::newRow("提醒器") << u"ReminderWindow"_s << QStringList() << After::Closed;
    QTest::newRow("提醒器：选了一行")
        << u"ReminderWindow"_s << QStringList{u"超级列表框1"_s} << After::Closed;
    QTest::newRow("当日结算") << u"DayTakingsWindow"_s << QStringList() << After::Closed;
    QTest::newRow("导入：未选文件") << u"ImportWindow"_s << QStringList() << After::Closed;

    // The counter holds no typed record: a member looked up and books ticked are stored or shown again
    // with the next look-up, so Escape closes it without a question.
    QTest::newRow("租借：未填") << u"RentalWindow"_s << QStringList() << After::Closed;
    QTest::newRow("租借：查了会员，勾了书")
        << u"RentalWindow"_s << QStringList{u"会员编号=0001"_s, u"超级列表框1"_s} << After::Closed;

    // Only its buttons and a login close the login window: cancelling it at start-up ends the program.
    QTest::newRow("登录：未填") << u"LoginWindow"_s << QStringList() << After::Stays;
    QTest::newRow("登录：填了口令") << u"LoginWindow"_s << QStringList{u"口令框=abc"_s} << After::Stays;

    // Escape never ends the program.
    QTest::newRow("主窗口") << u"MainWindow"_s << QStringList() << After::Stays;
    QTest::newRow("主窗口：列表") << u"MainWindow"_s << QStringList{u"超级列表框1"_s} << After::Stays;
    QTest::newRow("主窗口：查找框") << u"MainWindow"_s << QStringList{u"查找内容框=张"_s} << After::Stays;
}

void TestEscape::closesItsWindowOnly() {
    QFETCH(QString, kind);
    QFETCH(QStringList, steps);
    QFETCH(After, after);
    TestShop shop;
    QVERIFY(shop.addMember(u"0001"_s, u"张三"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addRental(u"0001"_s, u"B1"_s, shop.clock().today().addDays(-30)) > 0);
    QWidget parent;
    parent.show();
    int programEnded = 0;
    const std::unique_ptr<QWidget> window = MakeWindow(shop, kind, &parent);
    if (auto* main = qobject_cast<MainWindow*>(window.get()))
        connect(main, &MainWindow::ended, this, [&programEnded] { ++programEnded; });
    WindowDriver(window.get()).showActive();
    for (const QString& step : steps) Do(window.get(), step);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    if (after == After::Asked) {
        shop.messages().expect(QMessageBox::Question, kCloseUnsaved, QMessageBox::No, kPrompt);
        PressEscape(window.get());
        QVERIFY(window->isVisible());
        QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
        shop.messages().expect(QMessageBox::Question, kCloseUnsaved, QMessageBox::Yes, kPrompt);
    }
    PressEscape(window.get());
    QCOMPARE(window->isVisible(), after == After::Stays);
    // The window's parent is never closed with it, and the program goes on.
    QVERIFY(parent.isVisible());
    QCOMPARE(programEnded, 0);
    QVERIFY(shop.db().isOpen());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestEscape::openPopupClosesAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control");
    QTest::newRow("设置：界面风格") << u"SettingsWindow"_s << u"界面组合框"_s;
    QTest::newRow("设置：收费方式") << u"SettingsWindow"_s << u"组合框4"_s;
    QTest::newRow("设置：纸宽") << u"SettingsWindow"_s << u"纸宽组合框"_s;
    QTest::newRow("查找：查找方式") << u"SearchWindow"_s << u"组合框1"_s;
    QTest::newRow("登录：用户") << u"LoginWindow"_s << u"组合框1"_s;
    QTest::newRow("登录：日历") << u"LoginWindow"_s << u"日期框1"_s;
    QTest::newRow("主窗口：查找方式") << u"MainWindow"_s << u"组合框1"_s;
    QTest::newRow("租借：图书类型") << u"RentalWindow"_s << u"组合框1"_s;
    QTest::newRow("租借：入库日期") << u"RentalWindow"_s << u"入库日期框"_s;
    QTest::newRow("租借：会员类型") << u"RentalWindow"_s << u"会员类型组合框"_s;
    QTest::newRow("当日结算：日历") << u"DayTakingsWindow"_s << u"日期框"_s;
}

void TestEscape::openPopupClosesAlone() {
    QFETCH(QString, kind);
    QFETCH(QString, control);
    TestShop shop;
    QWidget parent;
    parent.show();
    const std::unique_ptr<QWidget> window = MakeWindow(shop, kind, &parent);
    WindowDriver driver(window.get());
    driver.showActive();
    auto* opener = driver.find(control);
    BringIntoView(opener);
    opener->setFocus(Qt::MouseFocusReason);

    QWidget* popup = nullptr;
    if (auto* list = qobject_cast<QComboBox*>(opener)) {
        list->showPopup();
        popup = list->view()->window();
    } else if (auto* date = qobject_cast<QDateEdit*>(opener)) {
        // A click on the arrow opens the calendar.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
        auto* calendar = date->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        popup = calendar->window();
    }
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == popup ? focus : popup, Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QVERIFY(window->isVisible());

    // The window's own Escape comes with the next key, nothing changed.
    if (kind != u"LoginWindow"_s && kind != u"MainWindow"_s) {
        QTest::keyClick(opener, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }
    QVERIFY(parent.isVisible());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestEscape::typeWindowLeavesTheBookWindow() {
    // The types window is the book window's modal child: a type name typed there and given up with
    // Escape closes the types window alone, and the book's title typed before stays.
    TestShop shop;
    BookWindow book(shop.context(), BookWindow::Mode::Add);
    WindowDriver driver(&book, &shop.messages());
    driver.showActive();
    driver.fill(u"书名框"_s, u"射雕英雄传"_s);
    bool typesClosed = false;
    shop.modals().expect([&](QDialog* types) {
        WindowDriver(types).showActive();
        Do(types, u"类型框=武侠类"_s);
        shop.messages().expect(QMessageBox::Question, kCloseUnsaved, QMessageBox::Yes, kPrompt);
        PressEscape(types);
        typesClosed = !types->isVisible();
    });
    driver.press(u"按钮1"_s);
    QVERIFY(typesClosed);
    QVERIFY(book.isVisible());
    QCOMPARE(driver.text(u"书名框"_s), u"射雕英雄传"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestEscape::refusedSettingsAreStillUnsaved() {
    // 确 定 refused a rule that is no number: nothing was stored, so Escape still asks.
    TestShop shop;
    SettingsWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    driver.showActive();
    Do(&window, u"折扣1=七折"_s);
    driver.expectMessage(QMessageBox::Warning, u"「折扣（初级会员）」必须是数字！"_s, QMessageBox::Ok,
                         kPrompt);
    driver.press(u"确定"_s);
    QVERIFY(window.isVisible());
    shop.messages().expect(QMessageBox::Question, kCloseUnsaved, QMessageBox::No, kPrompt);
    PressEscape(&window);
    QVERIFY(window.isVisible());
    QCOMPARE(driver.text(u"折扣1"_s), u"七折"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

QTEST_MAIN(TestEscape)
#include "tst_escape.moc"
