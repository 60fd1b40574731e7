#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QTreeWidget>
#include <QtTest>

#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "app/gui/VisualStyle.h"
#include "data/Words.h"
#include "rentals/Overdue.h"
#include "rentals/gui/ReminderWindow.h"
#include "rentals/gui/RentalWindow.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2026, 5, 20);
const QString kMenuEntry = u"提  醒  器(&S)"_s;

// The cells of every row of a list, joined by |.
QStringList Rows(const QTreeWidget* list) {
    QStringList rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(r)->text(c);
        rows << cells.join(u'|');
    }
    return rows;
}

// The member numbers of the overdue rentals as the shop's settings find them today.
QStringList OverdueMembers(TestShop& shop) {
    Result<ResultSet> overdue =
        Rentals::OverdueRentals(shop.db(), Rentals::OverdueCutoff(shop.settings(), kToday));
    if (!overdue) return {u"failed: "_s + overdue.failure().describe()};
    QStringList members;
    for (overdue->MoveFirst(); !overdue->AtEnd(); overdue->MoveNext()) members << overdue->FieldText(2);
    return members;
}

// A shop on 20 May: M1 has two books out since 4 May (16 days), M2 one since 5 May (15 days), M3 one
// returned on 10 May and still owed although lent on 1 April.
void FillShop(TestShop& shop) {
    shop.clock().setToday(kToday);
    QVERIFY(shop.addMember(u"M1"_s, u"张三"_s) > 0);
    QVERIFY(shop.addMember(u"M2"_s, u"李四"_s) > 0);
    QVERIFY(shop.addMember(u"M3"_s, u"王五"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"边城"_s) > 0);
    QVERIFY(shop.addBook(u"B3"_s, u"呼兰河传"_s) > 0);
    QVERIFY(shop.addBook(u"B4"_s, u"骆驼祥子"_s) > 0);
    QCOMPARE(shop.addRental(u"M1"_s, u"B1"_s, QDate(2026, 5, 4), 0.5, 5), qint64(1));
    QCOMPARE(shop.addRental(u"M2"_s, u"B2"_s, QDate(2026, 5, 5), 0.5, 2.5), qint64(2));
    QCOMPARE(shop.addRental(u"M1"_s, u"B3"_s, QDate(2026, 5, 4)), qint64(3));
    QCOMPARE(shop.addRental(u"M3"_s, u"B4"_s, QDate(2026, 4, 1)), qint64(4));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = ?, hsrq = ? WHERE id = 4"_s,
                              {Words::text(Words::Returned), QDate(2026, 5, 10)}));
}

// A busy shop on top of FillShop: `count` more books out since March, lent to forty members on five
// days, so that the parts of the list read one after the other end inside a run of rentals of one day.
void AddManyOverdue(TestShop& shop, int count) {
    TransactionGuard guard(shop.db());
    QVERIFY(guard.started());
    int made = 0;
    QVERIFY(shop.db().ExecuteBatch(
        u"INSERT INTO hyk (hyid, hyxm, xmpy, hyxb, hylx, djrq) VALUES (?, ?, 'HY', '女', '中级会员', ?)"_s,
        [&](QVariantList& values) {
            if (made == 40) return false;
            values << u"H%1"_s.arg(made) << u"会员%1"_s.arg(made) << QDate(2025, 6, 1);
            return ++made > 0;
        }));
    made = 0;
    QVERIFY(
        shop.db().ExecuteBatch(u"INSERT INTO tsk (tsid, sm, smpy, rkrq, lx, zj, dj, cjh, bjcs) "
                               u"VALUES (?, ?, 'S', ?, '小说', 0.5, 20, '出借', 1)"_s,
                               [&](QVariantList& values) {
                                   if (made == count) return false;
                                   values << u"T%1"_s.arg(made) << u"第%1册"_s.arg(made) << QDate(2026, 1, 1);
                                   return ++made > 0;
                               }));
    made = 0;
    QVERIFY(shop.db().ExecuteBatch(
        u"INSERT INTO zjk (hyid, tsid, rzj, jsrq, bsyj, xjs) VALUES (?, ?, 0.5, ?, 2, '旧')"_s,
        [&](QVariantList& values) {
            if (made == count) return false;
            values << u"H%1"_s.arg(made % 40) << u"T%1"_s.arg(made)
                   << QDate(2026, 3, 1).addDays(made % 5 * 7);
            return ++made > 0;
        }));
    QVERIFY(guard.commit());
}

// The record ids of the rows of a list, as its first column shows them.
QStringList Ids(const QTreeWidget* list) {
    QStringList ids;
    for (int r = 0; r < list->topLevelItemCount(); ++r) ids << list->topLevelItem(r)->text(0).trimmed();
    return ids;
}

QStringList OverdueIds(TestShop& shop, const QDate& cutoff) {
    QStringList ids;
    for (ResultSet all = Rentals::OverdueRentals(shop.db(), cutoff).value(); !all.AtEnd(); all.MoveNext())
        ids << all.FieldText(1);
    return ids;
}

// The windows that a modal window keeps from taking input at this moment.
class BlockedWindows final : public QObject {
public:
    bool isBlocked(QWidget* window) const { return m_blocked.contains(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        if (event->type() == QEvent::WindowBlocked) m_blocked.insert(watched);
        if (event->type() == QEvent::WindowUnblocked) m_blocked.remove(watched);
        return false;
    }

private:
    QSet<QObject*> m_blocked;
};

// Makes a window opened by the scripted runner modal as exec() makes it, shown and active.
void MakeModal(QDialog* dialog) {
    dialog->hide();
    dialog->setWindowModality(Qt::ApplicationModal);
    WindowDriver(dialog).showActive();
}

void DoubleClick(QTreeWidget* list, int row) {
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class TestReminder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void overdueIsOutLongerThanThePeriod();
    void periodFromTheSettings_data();
    void periodFromTheSettings();
    void failedQueryIsNotNothingOverdue();
    void menuShowsTheOverdueBooks();
    void menuOpensAnEmptyReminder();
    void textsShowWholeUnderEveryStyle();
    void loginOpensItOnlyWhenSomethingIsOverdue();
    void doubleClickOpensTheMemberToSettle();
    void manyRowsOpenAtOnceAndTheRestFollow();
    void exportWritesRowsNotYetInTheList();
};

void TestReminder::overdueIsOutLongerThanThePeriod() {
    TestShop shop;
    FillShop(shop);
    // 15 days: lent on 5 May is not yet overdue, lent on 4 May is; the returned-owed rental never is.
    const Result<ResultSet> overdue = Rentals::OverdueRentals(shop.db(), QDate(2026, 5, 5));
    QVERIFY2(overdue.ok(), qPrintable(overdue ? QString() : overdue.failure().describe()));
    QCOMPARE(overdue->fieldNames(),
             (QStringList{u"id"_s, u"hyid"_s, u"hyxm"_s, u"sm"_s, u"jsrq"_s, u"bsyj"_s}));
    QCOMPARE(overdue->rowCount(), 2);
    QCOMPARE(overdue->FieldText(u"id"_s), u"1"_s);
    QCOMPARE(OverdueMembers(shop), (QStringList{u"M1"_s, u"M1"_s}));
    QCOMPARE(Rentals::CountOverdueRentals(shop.db(), QDate(2026, 5, 5)).value(), qint64(2));
    // A day later the 5 May rental is overdue too; M3's returned rental still is not.
    shop.settings().WriteSetting(SettingKeys::ReminderDays, u"14"_s);
    QCOMPARE(OverdueMembers(shop), (QStringList{u"M1"_s, u"M1"_s, u"M2"_s}));
    QCOMPARE(Rentals::CountOverdueRentals(shop.db(), QDate(2026, 5, 6)).value(), qint64(3));
    // A rental whose book or member has no record (a damaged file) is neither listed nor counted.
    QVERIFY(shop.db().Execute(u"DELETE FROM tsk WHERE tsid = 'B2'"_s));
    QVERIFY(shop.db().Execute(u"DELETE FROM hyk WHERE hyid = 'M3'"_s));
    QCOMPARE(OverdueMembers(shop), (QStringList{u"M1"_s, u"M1"_s}));
    QCOMPARE(Rentals::CountOverdueRentals(shop.db(), QDate(2026, 5, 6)).value(), qint64(2));
    QVERIFY(shop.db().Execute(u"INSERT INTO tsk (tsid, sm) VALUES ('B2', '边城')"_s));
    shop.settings().WriteSetting(SettingKeys::ReminderDays, u"0"_s);
    QCOMPARE(OverdueMembers(shop).count(u"M3"_s), 0);
}

void TestReminder::periodFromTheSettings_data() {
    QTest::addColumn<QString>("stored");  // null: the key is missing
    QTest::addColumn<QDate>("cutoff");
    QTest::newRow("没有设置") << QString() << QDate(2026, 5, 5);
    QTest::newRow("15") << u"15"_s << QDate(2026, 5, 5);
    QTest::newRow("不是数字") << u"abc"_s << kToday;
    QTest::newRow("空") << u""_s << kToday;
    QTest::newRow("小数") << u"7.9"_s << QDate(2026, 5, 13);
    QTest::newRow("负数") << u"-3.9"_s << QDate(2026, 5, 23);
}

void TestReminder::periodFromTheSettings() {
    QFETCH(QString, stored);
    QFETCH(QDate, cutoff);
    TestShop shop;
    if (!stored.isNull()) shop.settings().WriteSetting(SettingKeys::ReminderDays, stored);
    QCOMPARE(Rentals::OverdueCutoff(shop.settings(), kToday), cutoff);
}

void TestReminder::failedQueryIsNotNothingOverdue() {
    TestShop shop;
    FillShop(shop);
    MainWindow window(shop.context());
    QVERIFY(shop.db().Execute(u"ALTER TABLE zjk RENAME TO zjk_gone"_s));
    const Result<ResultSet> overdue = Rentals::OverdueRentals(shop.db(), kToday);
    QVERIFY(!overdue.ok());
    QVERIFY(!overdue.failure().reason.isEmpty());
    // The menu and the login say so and open no empty reminder.
    for (int i = 0; i < 2; ++i)
        shop.messages().expect(QMessageBox::Warning,
                               u"超期未还的图书查不出来：数据库被其它程序所占用或是已损坏！"_s,
                               QMessageBox::Ok, u"提示信息："_s);
    window.commands()->menuEntry(kMenuEntry)->trigger();
    window.afterLogin();
    QVERIFY(shop.modals().opened().isEmpty());
    QCOMPARE(shop.sounds().played(), QStringList{u":/login.wav"_s});
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    // A reminder whose rows cannot be read (the file failed after the menu looked) says so in its words
    // for a database in trouble, and holds no rows.
    shop.messages().expect(QMessageBox::Warning,
                           u"超期未还的图书没能全部查出来：数据库被其它程序所占用或是已损坏！"_s,
                           QMessageBox::Ok, u"提示信息："_s);
    ReminderWindow reminder(shop.context(), kToday);
    QVERIFY(reminder.allRowsRead());
    QCOMPARE(reminder.list()->topLevelItemCount(), 0);
    QCOMPARE(reminder.overdueCount(), qint64(-1));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestReminder::menuShowsTheOverdueBooks() {
    TestShop shop;
    FillShop(shop);
    MainWindow window(shop.context());
    QVERIFY(window.commands()->isEnabled(Command::Reminder));
    shop.modals().expect([&](QDialog* dialog) {
        auto* reminder = qobject_cast<ReminderWindow*>(dialog);
        QVERIFY(reminder);
        QCOMPARE(reminder->objectName(), u"ReminderWindow"_s);
        QCOMPARE(reminder->windowTitle(), u"提醒器！"_s);
        QCOMPARE(reminder->height(), 355);
        WindowDriver d(reminder);
        QCOMPARE(d.text(u"标签1"_s), u"出借时间超过15天的图书"_s);
        QCOMPARE(Rows(reminder->list()), (QStringList{u"  1|M1|张三|围城|2026年5月4日|5"_s,
                                                      u"  3|M1|张三|呼兰河传|2026年5月4日|0"_s}));
        QCOMPARE(d.text(u"状态条1部分0"_s), u"2026年5月20日"_s);
        QCOMPARE(d.text(u"状态条1部分1"_s), u"总共有 2 本超过 15 天没还的图书！双击可看到相应信息！！"_s);
        QCOMPARE(shop.sounds().played(), QStringList{u":/alert.wav"_s});

        // Nothing is clipped: every column shows its title and cells whole, the list needs no sideways
        // scrolling, and the status bar shows both parts whole.
        d.showActive();
        QTreeWidget* list = reminder->list();
        for (int c = 0; c < list->columnCount(); ++c) {
            QVERIFY2(list->columnWidth(c) >= static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c),
                     qPrintable(QString::number(c)));
            QVERIFY(list->columnWidth(c) >= list->header()->sectionSizeHint(c));
        }
        QVERIFY(list->header()->length() <= list->viewport()->width());
        for (const QString& part : {u"状态条1部分0"_s, u"状态条1部分1"_s}) {
            auto* label = d.find<QLabel>(part);
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(part));
        }
        d.press(u"按钮1"_s);
        QVERIFY(!reminder->isVisible());
    });
    window.commands()->menuEntry(kMenuEntry)->trigger();
    QCOMPARE(shop.modals().opened(), QStringList{u"ReminderWindow"_s});
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestReminder::menuOpensAnEmptyReminder() {
    // Not a number: the period counts as 0, and a book lent today is not yet overdue. The window still
    // shows the text as stored.
    TestShop shop(kToday);
    shop.settings().WriteSetting(SettingKeys::ReminderDays, u"abc"_s);
    QVERIFY(shop.addMember(u"M1"_s, u"张三"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, kToday) > 0);
    MainWindow window(shop.context());
    shop.modals().expect([](QDialog* reminder) {
        WindowDriver d(reminder);
        QCOMPARE(d.text(u"标签1"_s), u"出借时间超过abc天的图书"_s);
        QCOMPARE(d.find<QTreeWidget>(u"超级列表框1"_s)->topLevelItemCount(), 0);
        QCOMPARE(d.text(u"状态条1部分1"_s), u"总共有 0 本超过 abc 天没还的图书！双击可看到相应信息！！"_s);
        reminder->reject();
    });
    window.commands()->menuEntry(kMenuEntry)->trigger();
    QCOMPARE(shop.modals().opened(), QStringList{u"ReminderWindow"_s});
    // The next day the book is overdue.
    shop.clock().advanceDays(1);
    shop.modals().expect([](QDialog* reminder) {
        QCOMPARE(qobject_cast<ReminderWindow*>(reminder)->list()->topLevelItemCount(), 1);
        reminder->reject();
    });
    window.commands()->menuEntry(kMenuEntry)->trigger();
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestReminder::textsShowWholeUnderEveryStyle() {
    TestShop shop;
    FillShop(shop);
    // A long period text, and a title longer than its column; the rows are those lent before today.
    shop.settings().WriteSetting(SettingKeys::ReminderDays, u"9999"_s);
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET sm = ? WHERE tsid = 'B1'"_s, {QString(30, QChar(0x9F98))}));
    const auto plainAgain = qScopeGuard([] { ApplyVisualStyle(*qApp, 0); });
    const QStringList styles = VisualStyleNames();
    for (int style = 0; style < styles.size(); ++style) {
        ApplyVisualStyle(*qApp, style);
        ReminderWindow reminder(shop.context(), kToday);
        WindowDriver d(&reminder);
        d.showActive();
        QCoreApplication::processEvents();
        QCOMPARE(reminder.height(), 355);
        QVERIFY2(reminder.minimumSizeHint().height() <= 355, qPrintable(styles[style]));
        for (QLabel* label : reminder.findChildren<QLabel*>()) {
            QVERIFY2(label->width() >= label->sizeHint().width(),
                     qPrintable(styles[style] + u' ' + label->objectName()));
        }
        QTreeWidget* list = reminder.list();
        for (int c = 0; c < list->columnCount(); ++c) {
            if (c == 3) continue;  // the title takes what is left; a long one shows whole in its tooltip
            QVERIFY2(list->columnWidth(c) >= static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c),
                     qPrintable(styles[style] + u' ' + QString::number(c)));
        }
        QVERIFY(list->header()->length() <= list->viewport()->width());
        QCOMPARE(list->topLevelItem(0)->toolTip(3), QString(30, QChar(0x9F98)));
    }
}

void TestReminder::loginOpensItOnlyWhenSomethingIsOverdue() {
    // Nothing overdue (M2's book is out exactly 15 days): straight to the main window, one login sound.
    {
        TestShop shop;
        FillShop(shop);
        QVERIFY(shop.db().Execute(u"DELETE FROM zjk WHERE hyid = ?"_s, {u"M1"_s}));
        MainWindow window(shop.context());
        shop.context().currentOperator = u"书店老板"_s;
        window.afterLogin();
        QVERIFY(shop.modals().opened().isEmpty());
        QVERIFY(window.isVisible());
        QCOMPARE(shop.sounds().played(), QStringList{u":/login.wav"_s});
        QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    }
    // Overdue books: at start-up the reminder comes before the main window shows; the login sound plays
    // once, after it has closed.
    {
        TestShop shop;
        FillShop(shop);
        MainWindow window(shop.context());
        shop.context().currentOperator = u"书店老板"_s;
        shop.modals().expect([&](QDialog* reminder) {
            QCOMPARE(reminder->objectName(), u"ReminderWindow"_s);
            QVERIFY(!window.isVisible());
            QCOMPARE(shop.sounds().played(), QStringList{u":/alert.wav"_s});
            reminder->accept();
        });
        window.afterLogin();
        QVERIFY(window.isVisible());
        QCOMPARE(WindowDriver(&window).text(u"状态条1部分0"_s), u"操作员：书店老板"_s);
        QCOMPARE(shop.sounds().played(), (QStringList{u":/alert.wav"_s, u":/login.wav"_s}));
        QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

        // 重新登录 from the menu: the login window, then the reminder over it.
        shop.sounds().clear();
        shop.modals().expect([](QDialog* login) {
            QCOMPARE(login->objectName(), u"LoginWindow"_s);
            WindowDriver(login).press(u"登录"_s);
        });
        shop.modals().expect([](QDialog* reminder) { reminder->accept(); });
        window.commands()->menuEntry(u"重新登录(&C)"_s)->trigger();
        QCOMPARE(shop.modals().opened(),
                 (QStringList{u"ReminderWindow"_s, u"LoginWindow"_s, u"ReminderWindow"_s}));
        QCOMPARE(shop.sounds().played(), (QStringList{u":/alert.wav"_s, u":/login.wav"_s}));
        QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    }
}

void TestReminder::doubleClickOpensTheMemberToSettle() {
    TestShop shop;
    FillShop(shop);
    MainWindow window(shop.context());
    window.show();
    // M2's window is open beside the list already.
    window.openMemberRentals(u"M2"_s);
    QPointer<RentalWindow> m2 = shop.windows().last<RentalWindow>();
    QVERIFY(m2);
    shop.settings().WriteSetting(SettingKeys::ReminderDays, u"14"_s);

    BlockedWindows blocked;
    qApp->installEventFilter(&blocked);
    QPointer<RentalWindow> m1;
    shop.modals().expect([&](QDialog* dialog) {
        auto* reminder = qobject_cast<ReminderWindow*>(dialog);
        MakeModal(reminder);
        QVERIFY(blocked.isBlocked(&window));
        QVERIFY(blocked.isBlocked(m2));
        QTreeWidget* list = reminder->list();
        QCOMPARE(list->topLevelItem(2)->text(1), u"M2"_s);

        DoubleClick(list, 0);
        QCOMPARE(shop.windows().opened().size(), 2);
        const ScriptedWindowOpener::Opened opened = shop.windows().opened().last();
        QCOMPARE(opened.kind, u"RentalWindow"_s);
        QCOMPARE(opened.record, u"M1"_s);
        QVERIFY(opened.made);
        m1 = shop.windows().last<RentalWindow>();
        QVERIFY(m1 && m1->isVisible() && !m1->isModal());
        QCOMPARE(m1->mode(), RentalWindow::Mode::Settling);
        QCOMPARE(WindowDriver(m1).text(u"会员编号"_s), u"M1"_s);
        QCOMPARE(m1->listRows().size(), 2);
        // The reminder stays open behind; the rental window, its child, takes input.
        QVERIFY(reminder->isVisible());
        QVERIFY(!blocked.isBlocked(m1));
        QCOMPARE(m1->parentWidget(), reminder);

        // The member's other row brings the same window forward.
        WindowDriver(reminder).showActive();
        DoubleClick(list, 1);
        QVERIFY(!shop.windows().opened().last().made);
        QCOMPARE(shop.windows().last<RentalWindow>(), m1.data());

        // M2's window, open beside the list and blocked, comes over to the reminder and takes input.
        WindowDriver(reminder).showActive();
        DoubleClick(list, 2);
        QVERIFY(!shop.windows().opened().last().made);
        QCOMPARE(shop.windows().last<RentalWindow>(), m2.data());
        QVERIFY(m2->isVisible());
        QVERIFY(!blocked.isBlocked(m2));
        QCOMPARE(m2->parentWidget(), reminder);
        WindowDriver(reminder).press(u"按钮1"_s);
    });
    window.commands()->menuEntry(kMenuEntry)->trigger();
    qApp->removeEventFilter(&blocked);
    // Both rental windows stay open beside the main window after the reminder has closed.
    for (const QPointer<RentalWindow>& rentals : {m1, m2}) {
        QVERIFY(rentals);
        QVERIFY(rentals->isVisible());
        QCOMPARE(rentals->parentWidget(), &window);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestReminder::manyRowsOpenAtOnceAndTheRestFollow() {
    TestShop shop;
    FillShop(shop);
    const int many = ReminderWindow::kFirstRows + ReminderWindow::kRowsPerPart + 333;
    AddManyOverdue(shop, many);
    const QStringList expected = OverdueIds(shop, QDate(2026, 5, 5));
    QCOMPARE(expected.size(), many + 2);

    ReminderWindow reminder(shop.context(), QDate(2026, 5, 5));
    WindowDriver d(&reminder);
    // Before the event loop comes round: the count of all and the first rows, the longest out chosen.
    QCOMPARE(reminder.overdueCount(), qint64(many + 2));
    QCOMPARE(Ids(reminder.list()), expected.mid(0, ReminderWindow::kFirstRows));
    QVERIFY(!reminder.allRowsRead());
    QCOMPARE(reminder.list()->currentItem(), reminder.list()->topLevelItem(0));
    const QString status = u"总共有 %1 本超过 15 天没还的图书！双击可看到相应信息！！"_s.arg(many + 2);
    QCOMPARE(d.text(u"状态条1部分1"_s), status);

    // A rental that is returned before its part is read (through a rental window opened from here) is
    // not among the rows; at the end the count is that of the rows in the list.
    const QString returned = expected.at(ReminderWindow::kFirstRows + ReminderWindow::kRowsPerPart + 7);
    QVERIFY(
        shop.db().Execute(u"UPDATE zjk SET hf = ? WHERE id = ?"_s, {Words::text(Words::Returned), returned}));
    d.showActive();
    QTRY_VERIFY(reminder.allRowsRead());
    QStringList rest = expected;
    rest.removeOne(returned);
    QCOMPARE(Ids(reminder.list()), rest);
    QCOMPARE(d.text(u"状态条1部分1"_s),
             u"总共有 %1 本超过 15 天没还的图书！双击可看到相应信息！！"_s.arg(many + 1));
    // A row of the last part opens its member as the first rows do.
    QSignalSpy asked(&reminder, &ReminderWindow::memberRentalsRequested);
    DoubleClick(reminder.list(), 0);
    reminder.list()->scrollToItem(reminder.list()->topLevelItem(reminder.list()->topLevelItemCount() - 1));
    QCoreApplication::processEvents();
    DoubleClick(reminder.list(), reminder.list()->topLevelItemCount() - 1);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).at(0).toString(), u"H0"_s);
    QCOMPARE(asked.at(1).at(0).toString(),
             reminder.list()->topLevelItem(reminder.list()->topLevelItemCount() - 1)->text(1));
}

void TestReminder::exportWritesRowsNotYetInTheList() {
    TestShop shop;
    FillShop(shop);
    AddManyOverdue(shop, ReminderWindow::kFirstRows + 50);
    const QStringList expected = OverdueIds(shop, QDate(2026, 5, 5));
    ReminderWindow reminder(shop.context(), QDate(2026, 5, 5));
    QVERIFY(!reminder.allRowsRead());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"超期.csv"_s);
    shop.fileDialogs().expectExport(path);
    shop.messages().expect(QMessageBox::Information, u"已导出 %1 行到 %2。"_s.arg(expected.size()).arg(path));
    WindowDriver(&reminder).press(u"导出按钮"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QVERIFY(reminder.allRowsRead());
    QCOMPARE(Ids(reminder.list()), expected);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList written = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(written.size(), expected.size() + 1);
    for (int r = 0; r < expected.size(); ++r)
        QVERIFY2(written.at(r + 1).startsWith(u'"' + expected.at(r) + u'"') ||
                     written.at(r + 1).startsWith(expected.at(r) + u','),
                 qPrintable(written.at(r + 1)));
}

QTEST_MAIN(TestReminder)
#include "tst_reminder.moc"
