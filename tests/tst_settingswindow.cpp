/*
 * Drives the settings dialog and the shell around it. Each test makes a TestShop, opens
 * SettingsWindow on its context and works the controls by object name through a WindowDriver. It
 * announces every expected message box before the press that raises it, then checks the shop's
 * settings file through FileEntries, together with shop.seamsSatisfied(). Beside the dialog
 * itself, the tests hold the counter's reads (MemberRentTerms, RecomputeRentalTotals,
 * BillingPeriod) to the defaults the window shows, edit label layouts through their own dialog,
 * and run the Settings command from MainWindow for two operators.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QtTest>

#include "accounts/gui/SettingsWindow.h"
#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "app/gui/VisualStyle.h"
#include "data/Numbers.h"
#include "data/labels/LabelLayouts.h"
#include "rentals/RentRules.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

// Title of every message box this file expects.
const QString kPrompt = u"提示信息："_s;
// Text of the box that each successful 确 定 shows.
const QString kStored = u"恭喜！恭喜！系统设置成功！！"_s;

// Every "section/key=value" of the settings file, in the file's order.
QStringList FileEntries(TestShop& shop) {
    QFile file(shop.settings().path());
    // A missing file gives no entries, so before and after can be compared even when nothing was
    // ever stored.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Decoded as GBK and split only on "\r\n", the form a new settings file takes; empty lines are
    // dropped.
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(file.readAll());
    QStringList entries;
    QString section;
    for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        // A header gives the text between its first and last characters as the section. Any other
        // line, comments included, becomes section/line, with an empty section before the first
        // header.
        if (line.startsWith(u'['))
            section = line.mid(1, line.size() - 2);
        else
            entries << section + u'/' + line;
    }
    return entries;
}

// Splits each entry at its first '/' and its first '=': "系统/店名= " writes section 系统, key 店名 and
// value " ". Each entry is a separate WriteSetting, in list order.
void WriteFile(TestShop& shop, const QStringList& entries) {
    for (const QString& entry : entries) {
        const qsizetype slash = entry.indexOf(u'/'), equals = entry.indexOf(u'=');
        shop.settings().WriteSetting(entry.left(slash), entry.mid(slash + 1, equals - slash - 1),
                                     entry.mid(equals + 1));
    }
}

// For the field 区分新旧书 this gives 「区分新旧书」必须是数字！.
QString PromptNotANumber(const QString& field) {
    return u"「"_s + field + u"」必须是数字！"_s;
}

}  // namespace

// The settings window: loading with the window's own defaults and the exact-text rules, storing on 确 定
// only when every number box holds a number, storing nothing on 取 消, the hints, and the shell's part:
// the owner's right, the style at once, and the counter reading the new rules.
class TestSettingsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstRunShowsAndWritesTheDefaults();
    void newShopCounterDoesWhatTheWindowShows_data();
    void newShopCounterDoesWhatTheWindowShows();
    void newShopPeriodsAreTheWindows();
    void exactTextRules_data();
    void exactTextRules();
    void cancelStoresNothing();
    void nonNumberIsRefused_data();
    void nonNumberIsRefused();
    void slipSettings_data();
    void slipSettings();
    void hintsOnFocusAndMouseOver();
    void ownLabelLayouts();
    void ownerOnlyAndTheRulesTakeEffect();
};

// With no file, the window shows its own defaults and opening it writes nothing; 确 定 then stores
// exactly the listed keys in that order.
void TestSettingsWindow::firstRunShowsAndWritesTheDefaults() {
    TestShop shop;
    SettingsWindow window(shop.context());
    WindowDriver d(&window, &shop.messages());
    d.showActive();
    QCOMPARE(window.windowTitle(), u"设置窗口"_s);
    QCOMPARE(window.size(), QSize(363, 231));
    QCOMPARE(d.find<QTabWidget>(u"高级选择夹1"_s)->tabText(1), u"会员设置"_s);
    QVERIFY(d.text(u"状态条1部分0"_s).isEmpty());

    QStringList shown;
    for (const QString& name :
         {u"界面组合框"_s, u"新旧书框"_s, u"提醒时间框"_s, u"新书计费本数"_s, u"新书计费天数"_s,
          u"旧书计费本数"_s, u"旧书计费天数"_s, u"折扣1"_s, u"折扣2"_s, u"折扣3"_s, u"VIP租金"_s, u"押金1"_s,
          u"押金2"_s, u"押金3"_s, u"组合框1"_s, u"组合框2"_s, u"组合框3"_s, u"组合框4"_s})
        shown << d.text(name);
    // The defaults as shown in the controls, in the order of the names above.
    QCOMPARE(shown, (QStringList{u"蓝色风格"_s, u"7"_s, u"15"_s, u"1"_s, u"1"_s, u"2"_s, u"2"_s, u"1"_s,
                                 u"1"_s, u"0.8"_s, u"0.5"_s, u"5.00"_s, u"0.00"_s, u"0.00"_s, u"收现金"_s,
                                 u"收现金"_s, u"帐户扣"_s, u"帐户扣"_s}));
    QVERIFY(d.find<QCheckBox>(u"选择框1"_s)->isChecked());
    QVERIFY(!d.find<QCheckBox>(u"选择框2"_s)->isChecked());
    QVERIFY(!QFile::exists(shop.settings().path()));  // opening writes nothing

    d.expectMessage(QMessageBox::Information, kStored, QMessageBox::Ok, kPrompt);
    // Shown and stored forms differ. 蓝色风格 is stored as 界面=1. The ticked 选择框1 becomes 自动备份=1. 收现金
    // and 帐户扣 become 0 and 1 under 收费方式.
    d.press(u"确定"_s);
    // Accepted, and the dialog is hidden.
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    // Exactly the window's keys: no VIP deposit, and nothing of 编号.
    QCOMPARE(FileEntries(shop),
             (QStringList{u"系统/界面=1"_s,          u"系统/自动备份=1"_s,     u"系统/新旧书=7"_s,
                          u"系统/提醒天数=15"_s,     u"系统/计费方式=1"_s,     u"系统/新书计费本数=1"_s,
                          u"系统/旧书计费本数=2"_s,  u"系统/新书计费天数=1"_s, u"系统/旧书计费天数=2"_s,
                          u"系统/店名=青岚阁书店"_s, u"系统/打印小票=0"_s,     u"系统/小票纸宽=58"_s,
                          u"打折/初级会员=1"_s,      u"打折/中级会员=1"_s,     u"打折/高级会员=0.8"_s,
                          u"打折/VIP会员=0.5"_s,     u"押金/初级会员=5.00"_s,  u"押金/中级会员=0.00"_s,
                          u"押金/高级会员=0.00"_s,   u"收费方式/初级会员=0"_s, u"收费方式/中级会员=0"_s,
                          u"收费方式/高级会员=1"_s,  u"收费方式/VIP会员=1"_s}));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Before the settings were ever stored, the counter charges and preselects what the window shows.
void TestSettingsWindow::newShopCounterDoesWhatTheWindowShows_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("discountBox");  // for VIP members the flat daily rent
    QTest::addColumn<QString>("depositBox");   // empty: the window has none
    QTest::addColumn<QString>("paymentList");

    QTest::newRow("初级会员") << u"初级会员"_s << u"折扣1"_s << u"押金1"_s << u"组合框1"_s;
    QTest::newRow("中级会员") << u"中级会员"_s << u"折扣2"_s << u"押金2"_s << u"组合框2"_s;
    QTest::newRow("高级会员") << u"高级会员"_s << u"折扣3"_s << u"押金3"_s << u"组合框3"_s;
    QTest::newRow("VIP会员") << u"VIP会员"_s << u"VIP租金"_s << QString() << u"组合框4"_s;
}

// Nothing is stored, so MemberRentTerms and RecomputeRentalTotals fall back on defaults, and these
// must equal what the window shows.
void TestSettingsWindow::newShopCounterDoesWhatTheWindowShows() {
    QFETCH(QString, level);
    QFETCH(QString, discountBox);
    QFETCH(QString, depositBox);
    QFETCH(QString, paymentList);
    TestShop shop;
    SettingsWindow window(shop.context());
    WindowDriver d(&window, &shop.messages());

    // A book of 1.00 a day lent to a member of the level.
    const RentTerms terms = MemberRentTerms(shop.settings(), level, 1.0);
    const QString discount = d.text(discountBox);
    // For a price of 1.00, other levels pay their discount rate, compared in two-decimal form; a
    // VIP member pays the text of VIP租金 itself as the daily rent.
    QCOMPARE(terms.dailyRent, level == u"VIP会员"_s ? discount : TwoDecimalText(NumberFromText(discount)));
    if (!depositBox.isEmpty()) QCOMPARE(terms.deposit, d.text(depositBox));

    // Its return: the payment preselected, whatever was chosen before.
    RentalListRow ticked;
    ticked.rent = Money::FromCents(100);
    ticked.returnState = u"未还"_s;
    ticked.ticked = true;
    // One ticked, unreturned rental of 100 cents. The level's payment must win over both earlier
    // choices, and its number must equal the list's index.
    for (const PaymentChoice before : {PaymentChoice::Cash, PaymentChoice::Owe}) {
        const RentalTotals totals = RecomputeRentalTotals(shop.settings(), level, {ticked}, before);
        QCOMPARE(int(totals.payment), d.find<QComboBox>(paymentList)->currentIndex());
    }
    // These reads create no file.
    QVERIFY(!QFile::exists(shop.settings().path()));
}

void TestSettingsWindow::newShopPeriodsAreTheWindows() {
    TestShop shop;
    // Periods count from two books of a kind on one day.
    shop.settings().WriteSetting(u"系统"_s, u"新书计费本数"_s, u"2"_s);
    SettingsWindow window(shop.context());
    WindowDriver d(&window, &shop.messages());
    const auto two = [] { return 2LL; };
    // Only 新书计费本数 is stored. The day counts are missing, so BillingPeriod must give the same days
    // the window shows.
    QCOMPARE(BillingPeriod(shop.settings(), u"新"_s, two), d.text(u"新书计费天数"_s).toLongLong());
    QCOMPARE(BillingPeriod(shop.settings(), u"旧"_s, two), d.text(u"旧书计费天数"_s).toLongLong());
}

void TestSettingsWindow::exactTextRules_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("style");  // what 界面组合框 shows
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QStringList>("written");  // what 确 定 writes back for the same keys

    const QStringList keys = {u"系统/界面"_s, u"系统/自动备份"_s, u"系统/计费方式"_s, u"收费方式/高级会员"_s};
    // values must hold one text for each of the four keys, in the order of keys.
    auto entries = [&keys](const QStringList& values) {
        QStringList list;
        for (int i = 0; i < keys.size(); ++i) list << keys[i] + u'=' + values[i];
        return list;
    };
    // 2.7 and 2.9 are cut to 2: the style list shows entry 2, and 2 is written back for both.
    QTest::newRow("界面2.7截为绿色") << entries({u"2.7"_s, u"1"_s, u"2"_s, u"2.9"_s}) << u"绿色风格"_s << true
                                     << true << entries({u"2"_s, u"1"_s, u"2"_s, u"2"_s});
    // 自动备份=2 leaves 选择框1 unticked, and 2 stays. 计费方式=1 leaves 选择框2 unticked.
    QTest::newRow("自动备份为2") << entries({u"3"_s, u"2"_s, u"1"_s, u"0"_s}) << u"银色风格"_s << false
                                 << false << entries({u"3"_s, u"2"_s, u"1"_s, u"0"_s});
    // -0.5 is cut to 0, which shows 无 风 格. 是 leaves 自动备份 unticked, and 2 is written. 2.0 is not
    // the text "2", so 计费方式 stays unticked and 1 is written.
    QTest::newRow("只认恰好的文字") << entries({u"-0.5"_s, u"是"_s, u"2.0"_s, u"1"_s}) << u"无 风 格"_s
                                    << false << false << entries({u"0"_s, u"2"_s, u"1"_s, u"1"_s});
    // 9 lies past the style list, so nothing is shown and -1 is written. " 1 " ticks 选择框1, since
    // the reader trims it. x leaves 计费方式 at 1. -1 is written back as -1.
    QTest::newRow("列表外的序号不选") << entries({u"9"_s, u" 1 "_s, u"x"_s, u"-1"_s}) << QString() << true
                                      << false << entries({u"-1"_s, u"1"_s, u"1"_s, u"-1"_s});
}

void TestSettingsWindow::exactTextRules() {
    QFETCH(QStringList, stored);
    QFETCH(QString, style);
    QFETCH(bool, backup);
    QFETCH(bool, automatic);
    QFETCH(QStringList, written);

    TestShop shop;
    WriteFile(shop, stored);
    SettingsWindow window(shop.context());
    WindowDriver d(&window, &shop.messages());
    d.showActive();
    QCOMPARE(d.text(u"界面组合框"_s), style);
    QCOMPARE(d.find<QCheckBox>(u"选择框1"_s)->isChecked(), backup);
    QCOMPARE(d.find<QCheckBox>(u"选择框2"_s)->isChecked(), automatic);

    d.expectMessage(QMessageBox::Information, kStored, QMessageBox::Ok, kPrompt);
    d.press(u"确定"_s);
    const QStringList entries = FileEntries(shop);
    // Entries are checked one by one, so other keys in the file do not matter.
    for (const QString& entry : written) QVERIFY2(entries.contains(entry), qPrintable(entry));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Three controls are changed and then 取 消 is pressed; the file, the style signal and the message
// list must show that nothing happened.
void TestSettingsWindow::cancelStoresNothing() {
    TestShop shop;
    WriteFile(shop, {u"押金/初级会员=5.00"_s});
    const QStringList before = FileEntries(shop);
    SettingsWindow window(shop.context());
    WindowDriver d(&window, &shop.messages());
    d.showActive();
    d.fill(u"押金1"_s, u"9.00"_s);
    d.tick(u"选择框2"_s);
    d.find<QComboBox>(u"界面组合框"_s)->setCurrentIndex(3);
    // The spy starts after the style change, so it counts only what the cancel does.
    QSignalSpy styleChanged(&window, &SettingsWindow::styleChanged);
    d.press(u"取消"_s);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(!window.isVisible());
    QCOMPARE(FileEntries(shop), before);
    QCOMPARE(styleChanged.count(), 0);
    // Cancelling shows no message box.
    QVERIFY(shop.messages().shown().isEmpty());
}

void TestSettingsWindow::slipSettings_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("name");   // what 店名框 shows
    QTest::addColumn<QString>("paper");  // what 纸宽组合框 shows
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("typed");  // typed over 店名框; null: left as shown
    QTest::addColumn<QStringList>("written");

    // With nothing stored, 确 定 writes the default name, 0 for printing and 58 for the width.
    QTest::newRow("nothing stored") << QStringList() << u"青岚阁书店"_s << u"58 毫米"_s << false << QString()
                                    << QStringList{u"系统/店名=青岚阁书店"_s, u"系统/打印小票=0"_s,
                                                   u"系统/小票纸宽=58"_s};
    // "a4" is shown as A4 纸 and written back as "A4".
    QTest::newRow("A4 in small letters, printing")
        << QStringList{u"系统/店名=书香小屋"_s, u"系统/打印小票=1"_s, u"系统/小票纸宽=a4"_s} << u"书香小屋"_s
        << u"A4 纸"_s << true << QString()
        << QStringList{u"系统/店名=书香小屋"_s, u"系统/打印小票=1"_s, u"系统/小票纸宽=A4"_s};
    // A blank name shows an empty box, and the default name is written. Only 1 ticks printing, so
    // 是 leaves it off and 0 is written. The unknown 76 shows and stores 58.
    QTest::newRow("blank name, printing only for 1, unknown width")
        << QStringList{u"系统/店名= "_s, u"系统/打印小票=是"_s, u"系统/小票纸宽=76"_s} << QString()
        << u"58 毫米"_s << false << QString()
        << QStringList{u"系统/店名=青岚阁书店"_s, u"系统/打印小票=0"_s, u"系统/小票纸宽=58"_s};
    // The typed name is stored without its blanks, and the missing print key is not among the
    // checked entries.
    QTest::newRow("typed name trimmed")
        << QStringList{u"系统/小票纸宽=80"_s} << u"青岚阁书店"_s << u"80 毫米"_s << false << u"  小书屋 "_s
        << QStringList{u"系统/店名=小书屋"_s, u"系统/小票纸宽=80"_s};
    // A name typed over with blanks stores the default name again.
    QTest::newRow("name typed away") << QStringList{u"系统/店名=书香小屋"_s} << u"书香小屋"_s << u"58 毫米"_s
                                     << false << u"   "_s << QStringList{u"系统/店名=青岚阁书店"_s};
}

void TestSettingsWindow::slipSettings() {
    QFETCH(QStringList, stored);
    QFETCH(QString, name);
    QFETCH(QString, paper);
    QFETCH(bool, print);
    QFETCH(QString, typed);
    QFETCH(QStringList, written);

    TestShop shop;
    WriteFile(shop, stored);
    SettingsWindow window(shop.context());
    WindowDriver d(&window, &shop.messages());
    d.showActive();
    QCOMPARE(d.text(u"店名框"_s), name);
    QCOMPARE(d.text(u"纸宽组合框"_s), paper);
    QCOMPARE(d.find<QCheckBox>(u"选择框3"_s)->isChecked(), print);
    // A null string leaves the box as shown; any other string, blanks included, is typed over it.
    if (!typed.isNull()) d.fill(u"店名框"_s, typed);

    d.expectMessage(QMessageBox::Information, kStored, QMessageBox::Ok, kPrompt);
    d.press(u"确定"_s);
    const QStringList entries = FileEntries(shop);
    // On a miss, the message lists every entry of the file.
    for (const QString& entry : written) QVERIFY2(entries.contains(entry), qPrintable(entries.join(u' ')));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestSettingsWindow::nonNumberIsRefused_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");  // as the message names it
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("key");

    QTest::newRow("折扣有字") << u"折扣2"_s << u"八折"_s << u"折扣（中级会员）"_s << 1 << u"打折/中级会员"_s;
    QTest::newRow("押金为空") << u"押金1"_s << QString() << u"押金（初级会员）"_s << 1 << u"押金/初级会员"_s;
    // "7天" is refused as a whole, even though it starts with a number.
    QTest::newRow("数字后跟字") << u"新旧书框"_s << u"7天"_s << u"区分新旧书"_s << 0 << u"系统/新旧书"_s;
    QTest::newRow("计费天数空白") << u"旧书计费天数"_s << u"  "_s << u"旧书计费天数"_s << 0
                                  << u"系统/旧书计费天数"_s;
    // A lone point is no number.
    QTest::newRow("VIP租金只有点") << u"VIP租金"_s << u"."_s << u"租金（VIP会员）"_s << 1
                                   << u"打折/VIP会员"_s;
}

// Refused input keeps the window open on the wrong box. Once the boxes hold numbers, the same 确 定
// stores them.
void TestSettingsWindow::nonNumberIsRefused() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(int, page);
    QFETCH(QString, key);

    TestShop shop;
    SettingsWindow window(shop.context());
    WindowDriver d(&window, &shop.messages());
    d.showActive();
    auto* tabs = d.find<QTabWidget>(u"高级选择夹1"_s);
    tabs->setCurrentIndex(1 - page);  // the box is on the other page: the refusal shows it
    d.find<QLineEdit>(box)->setText(text);
    auto* later = d.find<QLineEdit>(u"VIP租金"_s);  // the last field: the first one wrong is named
    if (later->objectName() != box) later->setText(u"abc"_s);
    // Focus starts on 确 定, so finding it in the box afterwards shows that the window moved it
    // there.
    d.find<QPushButton>(u"确定"_s)->setFocus();

    d.expectMessage(QMessageBox::Warning, PromptNotANumber(field), QMessageBox::Ok, kPrompt);
    d.press(u"确定"_s);
    // The window stays open on the box's page with the box focused, and no file was written.
    QVERIFY(window.isVisible());
    QCOMPARE(tabs->currentIndex(), page);
    QCOMPARE(QApplication::focusWidget(), d.find<QLineEdit>(box));
    QVERIFY(!QFile::exists(shop.settings().path()));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    // A number that looks odd is the owner's choice: stored as typed.
    d.find<QLineEdit>(box)->setText(u"8"_s);
    // VIP租金 also needs a number before the store goes through. 8 is kept as typed even as a
    // discount.
    if (later->objectName() != box) later->setText(u"0.6"_s);
    d.expectMessage(QMessageBox::Information, kStored, QMessageBox::Ok, kPrompt);
    d.press(u"确定"_s);
    QVERIFY(!window.isVisible());
    QVERIFY(FileEntries(shop).contains(key + u"=8"_s));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Hints go to 状态条1部分0: on focus for the line edits, and on mouse entry for the lists and the check
// box.
void TestSettingsWindow::hintsOnFocusAndMouseOver() {
    TestShop shop;
    SettingsWindow window(shop.context());
    WindowDriver d(&window, &shop.messages());
    d.showActive();
    d.find<QTabWidget>(u"高级选择夹1"_s)->setCurrentIndex(1);

    // Tabbing from 折扣2 into 押金2 shows its hint.
    d.find<QLineEdit>(u"折扣2"_s)->setFocus(Qt::TabFocusReason);
    // The focus reason is Tab, as when the user moves by keyboard.
    QCOMPARE(d.text(u"状态条1部分0"_s), u"设置【中级会员】的折扣率，请用‘0.X’表示！"_s);
    // A real Tab key press lands on 押金2, so the tab order runs from 折扣2 to 押金2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.find<QLineEdit>(u"押金2"_s));
    QCOMPARE(d.text(u"状态条1部分0"_s), u"设置【中级会员】借一本书所需的押金！"_s);

    // The mouse over a payment list shows its hint and leaves the focus where it was.
    auto* list = d.find<QComboBox>(u"组合框3"_s);
    // The event carries the point in the list, in the window and on the screen. sendEvent hands it
    // straight to the list, with no cursor involved.
    QEnterEvent enter(QPointF(5, 5), list->mapTo(&window, QPointF(5, 5)), list->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(list, &enter);
    QCOMPARE(d.text(u"状态条1部分0"_s), u"设置【高级会员】的默认收款方式，在还书的时候还可以改的！"_s);
    // The hover changed the text but not the focus.
    QCOMPARE(QApplication::focusWidget(), d.find<QLineEdit>(u"押金2"_s));

    // The focus alone does not give a check box's hint; the mouse does.
    auto* backup = d.find<QCheckBox>(u"选择框1"_s);
    d.find<QTabWidget>(u"高级选择夹1"_s)->setCurrentIndex(0);
    // The text is taken before the check box gets focus, to show that focus alone leaves it as it
    // was.
    const QString before = d.text(u"状态条1部分0"_s);
    backup->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), backup);
    QCOMPARE(d.text(u"状态条1部分0"_s), before);
    // The enter event built for the list is sent again, this time to the check box.
    QApplication::sendEvent(backup, &enter);
    QCOMPARE(d.text(u"状态条1部分0"_s), u"选中它，每次关闭软件前都将自动为您备份数据！"_s);
}

// 标签纸: the owner makes a layout from a shipped one, is refused a name in use and a sheet the labels do
// not fit, changes and removes layouts; only 确 定 stores them, and the shipped ones cannot be changed.
void TestSettingsWindow::ownLabelLayouts() {
    TestShop shop;
    // The first shipped layout is the template for the owner's new one and the reference for the
    // stored measures.
    const LabelLayout first = ShippedLabelLayouts().first();
    {
        SettingsWindow window(shop.context());
        WindowDriver d(&window, &shop.messages());
        d.showActive();
        auto* tabs = d.find<QTabWidget>(u"高级选择夹1"_s);
        // 标签纸 is the last tab.
        tabs->setCurrentIndex(tabs->count() - 1);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), u"标签纸"_s);
        auto* list = d.find<QListWidget>(u"标签版式列表"_s);
        QCOMPARE(list->count(), ShippedLabelLayouts().size());

        // A shipped layout chosen: it cannot be changed, a new one starts from its measures.
        list->setCurrentRow(0);
        // A shipped layout cannot be changed or removed, so both buttons are off.
        QVERIFY(!d.find<QPushButton>(u"修改版式"_s)->isEnabled());
        QVERIFY(!d.find<QPushButton>(u"删除版式"_s)->isEnabled());
        // This handler gets the dialog that the next 新建版式 press opens.
        shop.modals().expect([&shop, &first](QDialog* dialog) {
            WindowDriver l(dialog, &shop.messages());
            // The name starts empty, while the measures come from the chosen layout.
            QVERIFY(l.text(u"版式名称框"_s).isEmpty());
            QCOMPARE(l.find<QDoubleSpinBox>(u"标签宽框"_s)->value(), first.label.width());
            // Its own name is required, and the shipped names are taken.
            l.fill(u"版式名称框"_s, first.name);
            l.expectMessage(QMessageBox::Warning, u"这个名字是程序自带的版式！"_s, QMessageBox::Ok, kPrompt);
            l.press(u"确定"_s);
            QVERIFY(dialog->isVisible());
            // Forty rows of these labels do not go on an A4 sheet.
            l.fill(u"版式名称框"_s, u"我的标签"_s);
            l.find<QSpinBox>(u"行数框"_s)->setValue(40);
            LabelLayout tooMany = first;
            tooMany.name = u"我的标签"_s;
            tooMany.rows = 40;
            tooMany.shipped = false;
            // The expected text comes from CheckLabelLayout's failure for the same layout: its
            // first value followed by "！".
            const Result<> refused = CheckLabelLayout(tooMany);
            QVERIFY(refused.failedWith(LabelLayoutCase::DoesNotFit));
            l.expectMessage(QMessageBox::Warning, refused.failure().values.value(0).toString() + u"！"_s,
                            QMessageBox::Ok, kPrompt);
            l.press(u"确定"_s);
            QVERIFY(dialog->isVisible());
            l.find<QSpinBox>(u"行数框"_s)->setValue(first.rows);
            // Only the top margin moves, by 1.5, so the stored layout can be told apart from the
            // shipped one.
            l.find<QDoubleSpinBox>(u"上边距框"_s)->setValue(first.firstLabel.y() + 1.5);
            l.press(u"确定"_s);
        });
        d.press(u"新建版式"_s);
        QCOMPARE(list->count(), ShippedLabelLayouts().size() + 1);
        // Only the start of the entry's text is checked.
        QVERIFY(list->currentItem()->text().startsWith(u"我的标签"_s));
        QVERIFY(d.find<QPushButton>(u"修改版式"_s)->isEnabled());

        // A second one, then removed again; nothing is stored before 确 定.
        shop.modals().expect([&shop](QDialog* dialog) {
            WindowDriver l(dialog, &shop.messages());
            // The name of the owner's other layout is taken too.
            l.fill(u"版式名称框"_s, u"我的标签"_s);
            l.expectMessage(QMessageBox::Warning, u"已经有名叫「我的标签」的版式了，请换个名字！"_s,
                            QMessageBox::Ok, kPrompt);
            l.press(u"确定"_s);
            QVERIFY(dialog->isVisible());
            l.fill(u"版式名称框"_s, u"卷"_s);
            // The second entry of 纸张框 turns 行数框 off.
            l.find<QComboBox>(u"纸张框"_s)->setCurrentIndex(1);
            QVERIFY(!l.find<QSpinBox>(u"行数框"_s)->isEnabled());
            l.press(u"确定"_s);
        });
        d.press(u"新建版式"_s);
        QCOMPARE(list->count(), ShippedLabelLayouts().size() + 2);
        // Removal asks first, and Yes takes 卷 out of the list.
        d.expectMessage(QMessageBox::Question, u"要删除版式「卷」吗？"_s, QMessageBox::Yes, kPrompt);
        d.press(u"删除版式"_s);
        QCOMPARE(list->count(), ShippedLabelLayouts().size() + 1);
        // Nothing has reached the file yet.
        QVERIFY(CustomLabelLayouts(shop.settings()).isEmpty());

        d.expectMessage(QMessageBox::Information, kStored, QMessageBox::Ok, kPrompt);
        d.press(u"确定"_s);
    }
    // Checked after the window is destroyed.
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    const QVector<LabelLayout> stored = CustomLabelLayouts(shop.settings());
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].name, u"我的标签"_s);
    QCOMPARE(stored[0].rows, first.rows);
    QCOMPARE(stored[0].columns, first.columns);
    QCOMPARE(stored[0].label, first.label);
    // Only y moved, by 1.5.
    QCOMPARE(stored[0].firstLabel, QPointF(first.firstLabel.x(), first.firstLabel.y() + 1.5));
    QVERIFY(!stored[0].shipped);
    // The book labels' window offers it after the shipped ones.
    QCOMPARE(LabelLayouts(shop.settings(), LabelUse::Books).last().name, u"我的标签"_s);

    // Changed and then cancelled: the stored layout stays as it was.
    {
        SettingsWindow window(shop.context());
        WindowDriver d(&window, &shop.messages());
        d.showActive();
        auto* list = d.find<QListWidget>(u"标签版式列表"_s);
        // The owner's layout is the last row, after the shipped ones.
        list->setCurrentRow(list->count() - 1);
        shop.modals().expect([&shop](QDialog* dialog) {
            WindowDriver l(dialog, &shop.messages());
            QCOMPARE(l.text(u"版式名称框"_s), u"我的标签"_s);
            l.fill(u"版式名称框"_s, u"改过的"_s);
            l.press(u"确定"_s);
        });
        d.press(u"修改版式"_s);
        QVERIFY(list->currentItem()->text().startsWith(u"改过的"_s));
        d.press(u"取消"_s);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    // 取 消 dropped the rename, so the stored name is unchanged.
    QCOMPARE(CustomLabelLayouts(shop.settings()).first().name, u"我的标签"_s);
}

void TestSettingsWindow::ownerOnlyAndTheRulesTakeEffect() {
    TestShop shop;
    MainWindow main(shop.context());
    // The command is enabled for any operator; the right is checked when the command runs.
    QVERIFY(main.commands()->isEnabled(Command::Settings));

    // The employee is refused before any window opens.
    shop.context().currentOperator = u"书店员工"_s;
    shop.messages().expect(QMessageBox::Warning, u"您无权对系统进行设置！"_s, QMessageBox::Ok, kPrompt);
    main.runCommand(Command::Settings);
    // No modal opened for the refused operator.
    QVERIFY(shop.modals().opened().isEmpty());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    // The owner changes the deposit of 初级会员 and the style.
    shop.context().currentOperator = u"书店老板"_s;
    // Before the change, the deposit is the default 5.00.
    QCOMPARE(MemberRentTerms(shop.settings(), u"初级会员"_s, 0.5).deposit, u"5.00"_s);
    shop.modals().expect([&shop, &main](QDialog* dialog) {
        // The dialog gets the main window as its parent.
        QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(&main));
        WindowDriver d(dialog, &shop.messages());
        d.fill(u"押金1"_s, u"8.00"_s);
        // Entry 2 of 界面组合框, so the sheet expected below is VisualStyleSheet(2).
        d.find<QComboBox>(u"界面组合框"_s)->setCurrentIndex(2);
        d.expectMessage(QMessageBox::Information, kStored, QMessageBox::Ok, kPrompt);
        d.press(u"确定"_s);
    });
    main.runCommand(Command::Settings);
    // Exactly one modal opened, the settings window.
    QCOMPARE(shop.modals().opened(), QStringList{u"SettingsWindow"_s});
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    // The counter's next look-up reads the new deposit; the new style is on at once.
    QCOMPARE(MemberRentTerms(shop.settings(), u"初级会员"_s, 0.5).deposit, u"8.00"_s);
    // The new style sheet is applied to the whole application at once.
    QCOMPARE(qApp->styleSheet(), VisualStyleSheet(2));
    // Puts style 0 back on the application, which every test function in this process shares.
    ApplyVisualStyle(*qApp, 0);
}

// QTEST_MAIN makes a QApplication, which the widgets need.
QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
