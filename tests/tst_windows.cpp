#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QtTest>
#include <functional>
#include <memory>

#include "catalogue/gui/BookWindow.h"
#include "gui/DatePickers.h"
#include "gui/MessageBoxes.h"
#include "gui/WindowOpener.h"
#include "members/gui/MemberWindow.h"
#include "rentals/gui/RentalWindow.h"
#include "support/ScriptedWindowOpener.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

using MakeWindow = std::function<QWidget*(TestShop&)>;
Q_DECLARE_METATYPE(MakeWindow)

// The opener of the windows that stay open beside the others: one window per kind and record. What every
// window shares: its message boxes, and the date pickers of records.
class TestWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneWindowPerKindAndRecord();
    void closedWindowIsForgotten();
    void modalFormOpensNotModal();
    void scriptedOpenerTakesItsWindowsAlong();
    void messageBoxShowsItsTitleWhole_data();
    void messageBoxShowsItsTitleWhole();
    void emptyDateShowsEmpty_data();
    void emptyDateShowsEmpty();
    void emptyDateStaysEmptyWhenSaved();

private:
    // A factory of top-level windows owned by `m_owner`, counting what it makes.
    WindowOpener::Make window(const QString& name) {
        return [this, name] {
            ++m_made;
            auto* made = new QWidget(&m_owner, Qt::Window);
            made->setObjectName(name);
            return made;
        };
    }

    QWidget m_owner;
    int m_made = 0;
};

void TestWindows::oneWindowPerKindAndRecord() {
    ShowingWindowOpener opener;
    m_made = 0;
    QWidget* m1 = opener.open(u"RentalWindow"_s, u"M1"_s, window(u"m1"_s));
    QVERIFY(m1);
    QVERIFY(m1->isVisible());
    QVERIFY(m1->testAttribute(Qt::WA_DeleteOnClose));
    QWidget* m2 = opener.open(u"RentalWindow"_s, u"M2"_s, window(u"m2"_s));
    QWidget* topUp = opener.open(u"TopUpWindow"_s, QString(), window(u"top-up"_s));
    QWidget* otherKind = opener.open(u"MemberWindow"_s, u"M1"_s, window(u"member"_s));
    QCOMPARE(m_made, 4);
    QCOMPARE((QSet<QWidget*>{m1, m2, topUp, otherKind}).size(), 4);
    QVERIFY(QTest::qWaitForWindowActive(otherKind));

    // Asked again, the open window comes forward and nothing new is made; an empty record is a key too.
    QCOMPARE(opener.open(u"RentalWindow"_s, u"M1"_s, window(u"again"_s)), m1);
    QVERIFY(QTest::qWaitForWindowActive(m1));
    QCOMPARE(opener.open(u"TopUpWindow"_s, QString(), window(u"again"_s)), topUp);
    QCOMPARE(m_made, 4);
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M2"_s), m2);
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M3"_s), nullptr);

    // A window hidden behind the others by being minimized comes back too.
    m2->showMinimized();
    QCOMPARE(opener.open(u"RentalWindow"_s, u"M2"_s, window(u"again"_s)), m2);
    QVERIFY(!(m2->windowState() & Qt::WindowMinimized));
    QCOMPARE(m_made, 4);
    qDeleteAll(m_owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TestWindows::closedWindowIsForgotten() {
    ShowingWindowOpener opener;
    m_made = 0;
    QPointer<QWidget> closed = opener.open(u"RentalWindow"_s, u"M1"_s, window(u"first"_s));
    QVERIFY(closed->close());
    // Gone at once, though deleted only a moment later: asking again makes a new window.
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M1"_s), nullptr);
    QWidget* second = opener.open(u"RentalWindow"_s, u"M1"_s, window(u"second"_s));
    QCOMPARE(m_made, 2);
    QVERIFY(second != closed);
    QTRY_VERIFY(closed.isNull());
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M1"_s), second);

    // A window deleted by its owner is forgotten too.
    delete second;
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M1"_s), nullptr);
    QVERIFY(opener.open(u"RentalWindow"_s, u"M1"_s, window(u"third"_s)));
    QCOMPARE(m_made, 3);
    qDeleteAll(m_owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));

    // A factory that makes nothing opens nothing.
    QCOMPARE(opener.open(u"RentalWindow"_s, u"M9"_s, [] { return nullptr; }), nullptr);
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M9"_s), nullptr);
}

void TestWindows::modalFormOpensNotModal() {
    // A form saved as modal still opens beside the others: the operator can go on using the list.
    ShowingWindowOpener opener;
    QPointer<QDialog> dialog = new QDialog(&m_owner);
    dialog->setModal(true);
    QCOMPARE(opener.open(u"RentalWindow"_s, u"M1"_s, [&] { return dialog.data(); }), dialog.data());
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    delete dialog;
}

void TestWindows::scriptedOpenerTakesItsWindowsAlong() {
    QPointer<QWidget> left;
    {
        ScriptedWindowOpener opener;
        opener.open(u"TopUpWindow"_s, u"M1"_s, [] {
            auto* made = new QWidget;
            made->setObjectName(u"TopUpWindow"_s);
            return made;
        });
        left = opener.last();
        QVERIFY(left);
        QCOMPARE(opener.opened().first().objectName, u"TopUpWindow"_s);
    }
    QVERIFY(left.isNull());
}

void TestWindows::messageBoxShowsItsTitleWhole_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("短文") << u"提示信息："_s << u"好"_s;
    QTest::newRow("长标题") << u"出错信息：数据库已损坏，请用备份还原"_s << u"还原？"_s;
    QTest::newRow("长文")
        << u"提示信息"_s
        << u"帐簿结算将清除所有今天以前帐已结清的租借记录？是否继续？帐簿结算将清除所有今天以前"_s;
}

void TestWindows::messageBoxShowsItsTitleWhole() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    // The narrowest kind of box: one button under a short text.
    const std::unique_ptr<QMessageBox> box = WidgetMessageBoxes::Make(
        nullptr, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Ok));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // A title bar draws the title, in bold or not, beside the window's icon and three buttons of at least 24
    // pixels each.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(title) + 4 * 24;
    QVERIFY2(box->width() >= needed, qPrintable(u"%1 < %2"_s.arg(box->width()).arg(needed)));
    QVERIFY(box->width() >= WidgetMessageBoxes::TitleWidth(title));
    // The text still shows whole and the box stays well inside the screen.
    QVERIFY(box->width() <= box->screen()->availableGeometry().width());
    box->close();
}

namespace {

// A shop whose book B1 and member M1 have no date on record (B2 has the old files' 100-1-1): M1 has B2 out
// and owes for a book returned earlier.
void FillUndatedShop(TestShop& shop) {
    QVERIFY(shop.addMember(u"M1"_s, u"张三"_s, u"中级会员"_s, 12.5) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"边城"_s) > 0);
    QVERIFY(shop.addBook(u"B3"_s, u"呼兰河传"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B2"_s, shop.clock().today().addDays(-3)) > 0);
    const qint64 owed = shop.addRental(u"M1"_s, u"B3"_s, shop.clock().today().addDays(-9));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', hsrq = ?, zjts = 8, hjzj = 4 WHERE id = ?"_s,
                              {shop.clock().today().addDays(-1), owed}));
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET cjh = '在库' WHERE tsid = 'B3'"_s));
    QVERIFY(shop.db().Execute(u"UPDATE hyk SET djrq = NULL WHERE hyid = 'M1'"_s));
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET rkrq = NULL WHERE tsid = 'B1'"_s));
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET rkrq = '0100-01-01' WHERE tsid = 'B2'"_s));
}

RentalWindow* Counter(TestShop& shop, const QString& member, const QString& book) {
    auto* window = new RentalWindow(shop.context(), RentalWindow::Mode::Renting);
    if (!member.isEmpty()) window->LookUpPickedMember(member);
    if (!book.isEmpty()) window->LookUpPickedBook(book);
    return window;
}

}  // namespace

void TestWindows::emptyDateShowsEmpty_data() {
    QTest::addColumn<MakeWindow>("make");
    QTest::addColumn<QString>("picker");
    QTest::newRow("图书窗口：没有日期") << MakeWindow([](TestShop& shop) -> QWidget* {
        return new BookWindow(shop.context(), BookWindow::Mode::Modify, u"B1"_s);
    }) << u"日期框1"_s;
    QTest::newRow("图书窗口：100年1月1日") << MakeWindow([](TestShop& shop) -> QWidget* {
        return new BookWindow(shop.context(), BookWindow::Mode::Modify, u"B2"_s);
    }) << u"日期框1"_s;
    QTest::newRow("会员窗口") << MakeWindow([](TestShop& shop) -> QWidget* {
        return new MemberWindow(shop.context(), MemberWindow::Mode::Modify, u"M1"_s);
    }) << u"登记日期框"_s;
    QTest::newRow("会员窗口：充值，还没查会员") << MakeWindow([](TestShop& shop) -> QWidget* {
        return new MemberWindow(shop.context(), MemberWindow::Mode::TopUp);
    }) << u"登记日期框"_s;
    QTest::newRow("租借窗口：会员") << MakeWindow([](TestShop& shop) -> QWidget* {
        return Counter(shop, u"M1"_s, QString());
    }) << u"登记日期框"_s;
    QTest::newRow("租借窗口：图书") << MakeWindow([](TestShop& shop) -> QWidget* {
        return Counter(shop, u"M1"_s, u"B1"_s);
    }) << u"入库日期框"_s;
    QTest::newRow("租借窗口：还没查会员")
        << MakeWindow([](TestShop& shop) -> QWidget* { return Counter(shop, QString(), QString()); })
        << u"登记日期框"_s;
    QTest::newRow("租借窗口：还没查图书")
        << MakeWindow([](TestShop& shop) -> QWidget* { return Counter(shop, QString(), QString()); })
        << u"入库日期框"_s;
}

void TestWindows::emptyDateShowsEmpty() {
    QFETCH(MakeWindow, make);
    QFETCH(QString, picker);
    TestShop shop;
    FillUndatedShop(shop);
    const std::unique_ptr<QWidget> window(make(shop));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    WindowDriver d(window.get());
    d.showActive();
    auto* box = d.find<QDateEdit>(picker);
    QVERIFY2(box->text().trimmed().isEmpty(), qPrintable(box->text()));
    QVERIFY(DatePickers::IsEmpty(box));
    QCOMPARE(DatePickers::Picked(box), QDate());

    // Still a picker: its calendar opens at today's month, and the first arrow key starts from today.
    box->setFocus();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    QCalendarWidget* calendar = box->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->yearShown(), shop.clock().today().year());
    QCOMPARE(calendar->monthShown(), shop.clock().today().month());
    calendar->window()->hide();
    QVERIFY(DatePickers::IsEmpty(box));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->date(), shop.clock().today());
    QCOMPARE(DatePickers::Picked(box), shop.clock().today());
    QVERIFY(box->text().contains(QString::number(shop.clock().today().year())));
}

void TestWindows::emptyDateStaysEmptyWhenSaved() {
    // A record saved without a date picked keeps no date, rather than the picker's earliest day.
    TestShop shop;
    FillUndatedShop(shop);
    {
        MemberWindow window(shop.context(), MemberWindow::Mode::Modify, u"M1"_s);
        WindowDriver d(&window, &shop.messages());
        d.showActive();
        d.fill(u"姓名框"_s, u"张三丰"_s);
        d.expectMessage(QMessageBox::Information, u"会员信息修改成功！恭喜！恭喜！"_s);
        d.press(u"添加"_s);
    }
    {
        BookWindow window(shop.context(), BookWindow::Mode::Modify, u"B1"_s);
        WindowDriver d(&window, &shop.messages());
        d.showActive();
        d.fill(u"书名框"_s, u"围城（新版）"_s);
        d.expectMessage(QMessageBox::Information, u"图书信息修改成功！恭喜！恭喜！"_s);
        d.press(u"添加"_s);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(shop.db().Query(u"SELECT hyxm, djrq IS NULL FROM hyk WHERE hyid = 'M1'"_s).FieldText(1),
             u"张三丰"_s);
    QCOMPARE(shop.db().Query(u"SELECT djrq IS NULL FROM hyk WHERE hyid = 'M1'"_s).Number(), 1.0);
    QCOMPARE(shop.db().Query(u"SELECT sm FROM tsk WHERE tsid = 'B1'"_s).FieldText(1), u"围城（新版）"_s);
    QCOMPARE(shop.db().Query(u"SELECT rkrq IS NULL FROM tsk WHERE tsid = 'B1'"_s).Number(), 1.0);
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
