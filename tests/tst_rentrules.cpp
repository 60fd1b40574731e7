/*
 * Checks the shop's rent rules as plain functions over a Settings object and, for same-day
 * counting, over a TestShop database. Each data-driven test writes its row's settings into a fresh
 * INI file through Apply, calls one rule, and compares the returned texts, counts, money and
 * payment choice with the row. QtTest calls init and cleanup around every data row, so settings
 * written for one row never reach the next. Fixed dates keep every day count independent of the
 * real clock.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "data/Numbers.h"
#include "data/Settings.h"
#include "rentals/RentRules.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

// Settings given as "section/key=value" lines.
void Apply(Settings& settings, const QStringList& lines) {
    // Each line needs a slash before its equals sign: "系统/新旧书=7.9" splits into section "系统", key
    // "新旧书" (the text strictly between the two marks) and value "7.9".
    for (const QString& line : lines) {
        const qsizetype slash = line.indexOf(u'/');
        const qsizetype equals = line.indexOf(u'=');
        settings.WriteSetting(line.left(slash), line.mid(slash + 1, equals - slash - 1),
                              line.mid(equals + 1));
    }
}

// Amounts are given as text and parsed by Money::FromText, so table rows read like entered
// amounts.
RentalListRow Row(const QString& rent, const QString& deposit, const QString& state, bool ticked) {
    RentalListRow row;
    row.rent = Money::FromText(rent);
    row.deposit = Money::FromText(deposit);
    row.returnState = state;
    row.ticked = ticked;
    return row;
}

}  // namespace

// Registers the two custom column types so QTest::addColumn and QFETCH can carry them through the
// data tables.
Q_DECLARE_METATYPE(PaymentChoice)
Q_DECLARE_METATYPE(QVector<RentalListRow>)

// The shop's rent rules, each checked by a table of cases without a window.
class TestRentRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Each test below has a _data partner that QtTest runs first to build the rows the test reads
    // with QFETCH and QTEST.
    void classifyBookAge_data();
    void classifyBookAge();
    void memberRentTerms_data();
    void memberRentTerms();
    void billingPeriod_data();
    void billingPeriod();
    void sameDayCountCountsEveryStateOfTheDay();
    void accruedRent_data();
    void accruedRent();
    void recomputeRentalTotals_data();
    void recomputeRentalTotals();
    void accountDebit_data();
    void accountDebit();

private:
    // Both are owned here: init makes a new directory and settings file for every row, and cleanup
    // deletes them.
    QTemporaryDir* m_dir = nullptr;
    Settings* m_settings = nullptr;
};

void TestRentRules::init() {
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The settings file has a non-ASCII name, so Settings must open such a path for any case to
    // run.
    m_settings = new Settings(m_dir->filePath(u"配置.ini"_s));
}

void TestRentRules::cleanup() {
    // Settings goes first, so it no longer exists when QTemporaryDir removes the directory
    // together with the INI file.
    delete m_settings;
    delete m_dir;
}

void TestRentRules::classifyBookAge_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("daysInStock");
    QTest::addColumn<QString>("kind");

    // With no setting the cut-off is 7 days: 0 to 7 days in stock is new, 8 is old, and a stock-in
    // date after today also counts as new.
    QTest::newRow("今天入库") << QStringList() << 0 << u"新"_s;
    QTest::newRow("正好7天仍是新书") << QStringList() << 7 << u"新"_s;
    QTest::newRow("8天成旧书") << QStringList() << 8 << u"旧"_s;
    QTest::newRow("入库日在今天之后") << QStringList() << -3 << u"新"_s;
    // A fractional cut-off is cut down, so 7.9 acts as 7: day 7 is new and day 8 old.
    QTest::newRow("新旧书7.9: 7天新") << QStringList{u"系统/新旧书=7.9"_s} << 7 << u"新"_s;
    QTest::newRow("新旧书7.9: 8天旧") << QStringList{u"系统/新旧书=7.9"_s} << 8 << u"旧"_s;
    QTest::newRow("新旧书30") << QStringList{u"系统/新旧书=30"_s} << 30 << u"新"_s;
    // A non-numeric cut-off reads as 0, leaving only a book stocked today new.
    QTest::newRow("非数字为0: 当天新") << QStringList{u"系统/新旧书=abc"_s} << 0 << u"新"_s;
    QTest::newRow("非数字为0: 次日旧") << QStringList{u"系统/新旧书=abc"_s} << 1 << u"旧"_s;
}

void TestRentRules::classifyBookAge() {
    QFETCH(QStringList, settings);
    QFETCH(int, daysInStock);
    QFETCH(QString, kind);
    Apply(*m_settings, settings);
    // The stock-in date is this fixed day minus daysInStock.
    const QDate today(2026, 3, 10);
    QCOMPARE(ClassifyBookAge(*m_settings, today.addDays(-daysInStock), today), kind);
    // A book without a stock-in date reads as stocked long ago.
    QCOMPARE(ClassifyBookAge(*m_settings, QDate(), today), u"旧"_s);
}

void TestRentRules::memberRentTerms_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("level");
    QTest::addColumn<double>("baseRent");
    QTest::addColumn<QString>("dailyRent");
    QTest::addColumn<bool>("depositChanges");
    QTest::addColumn<QString>("deposit");

    // By default 初级 and 中级 keep the base rent and 高级 pays 0.5 × 0.8 = 0.40; default deposits are
    // 5.00 for 初级 and 0.00 for the others, and each recognised level reports a deposit change.
    QTest::newRow("初级默认") << QStringList() << u"初级会员"_s << 0.5 << u"0.50"_s << true << u"5.00"_s;
    QTest::newRow("中级默认") << QStringList() << u"中级会员"_s << 0.5 << u"0.50"_s << true << u"0.00"_s;
    QTest::newRow("高级八折") << QStringList() << u"高级会员"_s << 0.5 << u"0.40"_s << true << u"0.00"_s;
    // For VIP the base rent 3.0 is ignored and the daily rent is the 打折/VIP会员 text as written,
    // "0.5" by default; a set deposit such as "2" or "3" comes back unformatted for any level.
    QTest::newRow("VIP统一租金原样") << QStringList() << u"VIP会员"_s << 3.0 << u"0.5"_s << true << u"0.00"_s;
    QTest::newRow("VIP设置不重排") << QStringList{u"打折/VIP会员=0.80"_s, u"押金/VIP会员=2"_s} << u"VIP会员"_s
                                   << 3.0 << u"0.80"_s << true << u"2"_s;
    QTest::newRow("押金原样") << QStringList{u"押金/初级会员=3"_s} << u"初级会员"_s << 1.0 << u"1.00"_s
                              << true << u"3"_s;
    // 0.3 × 0.85 = 0.255 is shown as "0.26", and a non-numeric discount counts as 0, giving
    // "0.00".
    QTest::newRow("折后到分") << QStringList{u"打折/中级会员=0.85"_s} << u"中级会员"_s << 0.3 << u"0.26"_s
                              << true << u"0.00"_s;
    QTest::newRow("折扣非数字为0") << QStringList{u"打折/高级会员=abc"_s} << u"高级会员"_s << 2.0 << u"0.00"_s
                                   << true << u"0.00"_s;
    // An unknown or empty level pays "0.00" and leaves the deposit alone, so its deposit column
    // stays empty.
    QTest::newRow("其它级别") << QStringList() << u"普通会员"_s << 0.5 << u"0.00"_s << false << QString();
    QTest::newRow("空级别") << QStringList() << QString() << 0.5 << u"0.00"_s << false << QString();
}

void TestRentRules::memberRentTerms() {
    QFETCH(QStringList, settings);
    QFETCH(QString, level);
    QFETCH(double, baseRent);
    Apply(*m_settings, settings);
    const RentTerms terms = MemberRentTerms(*m_settings, level, baseRent);
    QTEST(terms.dailyRent, "dailyRent");
    QTEST(terms.depositChanges, "depositChanges");
    // The deposit is compared only when depositChanges is set, because otherwise it is not part of
    // the result.
    if (terms.depositChanges) QTEST(terms.deposit, "deposit");
}

void TestRentRules::billingPeriod_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("counted");

    const QString newBook = u"新"_s;
    const QString oldBook = u"旧"_s;
    // With the default 新书计费本数 of 1 a new book is billed daily and the count callable is never
    // called, whatever 新书计费天数 says.
    QTest::newRow("新书默认本数1: 逐日") << QStringList() << newBook << 5 << 1 << false;
    QTest::newRow("新书本数1不看天数3")
        << QStringList{u"系统/新书计费天数=3"_s} << newBook << 5 << 1 << false;
    // With 本数 2 the count is consulted: one book stays at period 1, two books reach the threshold
    // and take 新书计费天数, 1 by default.
    QTest::newRow("新书本数2: 未达") << QStringList{u"系统/新书计费本数=2"_s} << newBook << 1 << 1 << true;
    QTest::newRow("新书本数2: 达到, 天数默认1")
        << QStringList{u"系统/新书计费本数=2"_s} << newBook << 2 << 1 << true;
    // A 天数 of 3.9 truncates to 3, and 0 is raised to 1.
    QTest::newRow("新书天数3.9截为3")
        << QStringList{u"系统/新书计费本数=2"_s, u"系统/新书计费天数=3.9"_s} << newBook << 2 << 3 << true;
    QTest::newRow("新书天数0变1") << QStringList{u"系统/新书计费本数=2"_s, u"系统/新书计费天数=0"_s}
                                  << newBook << 4 << 1 << true;
    // 计费方式=2 leaves new books alone: reaching 本数 2 still gives the fixed 天数 2, not the count 4.
    QTest::newRow("自动只管旧书") << QStringList{u"系统/新书计费本数=2"_s, u"系统/新书计费天数=2"_s,
                                                 u"系统/计费方式=2"_s}
                                  << newBook << 4 << 2 << true;
    // Old books always consult the count: by default one book gives period 1 and two books period
    // 2, and with 本数 1 a single book already reaches the threshold and takes 天数 3.
    QTest::newRow("旧书默认: 一本逐日") << QStringList() << oldBook << 1 << 1 << true;
    QTest::newRow("旧书默认: 两本两天") << QStringList() << oldBook << 2 << 2 << true;
    QTest::newRow("旧书本数1: 本身就算")
        << QStringList{u"系统/旧书计费本数=1"_s, u"系统/旧书计费天数=3"_s} << oldBook << 1 << 3 << true;
    // A non-numeric 旧书计费天数 gives period 1.
    QTest::newRow("旧书天数非数字变1") << QStringList{u"系统/旧书计费天数=x"_s} << oldBook << 3 << 1 << true;
    // With 计费方式=2 the period equals the count once 旧书计费本数 is reached, so three books give 3 but
    // fall short of 本数 4 and stay at 1; any other mode, such as 1, keeps the fixed default of 2.
    QTest::newRow("自动: 三本三天") << QStringList{u"系统/计费方式=2"_s} << oldBook << 3 << 3 << true;
    QTest::newRow("自动: 未达本数") << QStringList{u"系统/计费方式=2"_s, u"系统/旧书计费本数=4"_s} << oldBook
                                    << 3 << 1 << true;
    QTest::newRow("计费方式非2为固定") << QStringList{u"系统/计费方式=1"_s} << oldBook << 3 << 2 << true;
}

void TestRentRules::billingPeriod() {
    QFETCH(QStringList, settings);
    QFETCH(QString, kind);
    QFETCH(int, count);
    Apply(*m_settings, settings);
    bool counted = false;
    // BillingPeriod takes the book count as a callable; this one returns the row's count and sets
    // counted, which shows whether the rule needed the count at all.
    const long long period = BillingPeriod(*m_settings, kind, [&] {
        counted = true;
        return (long long)count;
    });
    QTEST(int(period), "period");
    QTEST(counted, "counted");
}

void TestRentRules::sameDayCountCountsEveryStateOfTheDay() {
    TestShop shop;
    const QDate day(2026, 3, 2);
    for (const QString& tsid : {u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"B5"_s, u"B6"_s})
        QVERIFY(shop.addBook(tsid, u"书"_s) > 0);
    // M1's rentals on the day: B1 still out, B2 marked returned, B3 returned and cleared; B4, B5
    // and B6 each differ in exactly one of kind, day or member.
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, day) > 0);
    const qint64 returned = shop.addRental(u"M1"_s, u"B2"_s, day);
    const qint64 paid = shop.addRental(u"M1"_s, u"B3"_s, day);
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还' WHERE id = ?"_s, {returned}));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', qf = '已清' WHERE id = ?"_s, {paid}));
    QVERIFY(shop.addRental(u"M1"_s, u"B4"_s, day, 0.5, 0, u"新"_s) > 0);  // other kind
    QVERIFY(shop.addRental(u"M1"_s, u"B5"_s, day.addDays(-1)) > 0);       // other day
    QVERIFY(shop.addRental(u"M2"_s, u"B6"_s, day) > 0);                   // other member

    // B1, B2 and B3 all count whatever their hf and qf values.
    QCOMPARE(SameDayCount(shop.db(), u"M1"_s, u"旧"_s, day), 3LL);
    QCOMPARE(SameDayCount(shop.db(), u"m1"_s, u"旧"_s, day), 3LL);  // numbers ignore letter case
    QCOMPARE(SameDayCount(shop.db(), u"M1"_s, u"新"_s, day), 1LL);
    // The database overload counts the day's books itself: three old books give 2 in the default
    // fixed mode and 3 in mode 2, while the day before holds only B5, one book, which stays at 1.
    QCOMPARE(BillingPeriod(shop.db(), shop.settings(), u"M1"_s, u"旧"_s, day), 2LL);
    shop.settings().WriteSetting(u"系统"_s, u"计费方式"_s, u"2"_s);
    QCOMPARE(BillingPeriod(shop.db(), shop.settings(), u"M1"_s, u"旧"_s, day), 3LL);
    QCOMPARE(BillingPeriod(shop.db(), shop.settings(), u"M1"_s, u"旧"_s, day.addDays(-1)), 1LL);
}

void TestRentRules::accruedRent_data() {
    QTest::addColumn<QString>("dailyRent");
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("rent");

    // The daily rent is charged once per started period: 5 days at period 2 are ceil(5/2) = 3
    // periods, 3 × 0.5 = 1.5, and 3 days give 2 periods, 1.0.
    QTest::newRow("5天周期2: 三个周期") << u"0.5"_s << 5 << 2 << 5 << 1.5;
    // A rental made today counts as one day, as does one dated after today.
    QTest::newRow("当天借: 一天") << u"0.5"_s << 0 << 2 << 1 << 0.5;
    QTest::newRow("3天周期2: 两个周期") << u"0.5"_s << 3 << 2 << 3 << 1.0;
    QTest::newRow("4天周期2: 整除") << u"0.5"_s << 4 << 2 << 4 << 1.0;
    QTest::newRow("自动三本: 4天两个周期") << u"0.5"_s << 4 << 3 << 4 << 1.0;
    QTest::newRow("逐日到分") << u"0.3"_s << 3 << 1 << 3 << 0.9;
    QTest::newRow("0.35乘3") << u"0.35"_s << 3 << 1 << 3 << 1.05;
    // A period of 0 is treated as 1, so 3 days cost 3 × 0.5.
    QTest::newRow("周期0当1") << u"0.5"_s << 3 << 0 << 3 << 1.5;
    QTest::newRow("借书日在今天之后") << u"0.5"_s << -2 << 1 << 1 << 0.5;
    // A non-numeric daily rent gives no rent, though the 3 days are still counted.
    QTest::newRow("日租金非数字") << u"abc"_s << 3 << 1 << 3 << 0.0;
}

void TestRentRules::accruedRent() {
    QFETCH(QString, dailyRent);
    QFETCH(int, daysAgo);
    QFETCH(int, period);
    QFETCH(int, days);
    QFETCH(double, rent);
    const QDate today(2026, 3, 10);
    const AccruedRentResult result =
        AccruedRent(NumberFromText(dailyRent), today.addDays(-daysAgo), today, period);
    QCOMPARE(result.days, (long long)days);
    QCOMPARE(result.rent.toDouble(), rent);  // to the cent, exactly the decimal amount
}

void TestRentRules::recomputeRentalTotals_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QVector<RentalListRow>>("rows");
    QTest::addColumn<PaymentChoice>("current");
    QTest::addColumn<QList<int>>("returnSelection");
    QTest::addColumn<QList<int>>("debtSelection");
    QTest::addColumn<QStringList>("labels");  // out, returning, owed, collect, deposit, rent
    QTest::addColumn<PaymentChoice>("payment");
    QTest::addColumn<bool>("oweAllowed");

    const QString out = u"未还"_s;
    const QString back = u"已还"_s;
    // returnSelection holds the indices of ticked rows still out and debtSelection those of ticked
    // returned rows; in mixed only rows 1 and 3 are ticked, so owed sums every returned row (0.5 +
    // 2 = 2.50), collect the ticked returned rent (2.00), deposit the ticked out deposits (5.00)
    // and rent all ticked rent (0.5 + 2 = 2.50).
    const QVector<RentalListRow> mixed{Row(u"1.5"_s, u"5"_s, out, false), Row(u"0.5"_s, u"5"_s, out, true),
                                       Row(u"0.5"_s, u"0"_s, back, false), Row(u"2"_s, u"0"_s, back, true)};

    // With nothing ticked only the counts and the owed sum are non-zero, and 初级's default method
    // turns the current Account into Cash.
    QTest::newRow("什么都没勾") << QStringList() << u"初级会员"_s
                                << QVector<RentalListRow>{Row(u"1.5"_s, u"5"_s, out, false),
                                                          Row(u"0.5"_s, u"5"_s, out, false),
                                                          Row(u"0.5"_s, u"0"_s, back, false)}
                                << PaymentChoice::Account << QList<int>() << QList<int>()
                                << QStringList{u"2"_s, u"0"_s, u"0.50"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s}
                                << PaymentChoice::Cash << true;
    QTest::newRow("三笔旧欠") << QStringList() << u"中级会员"_s
                              << QVector<RentalListRow>{Row(u"0.5"_s, u"0"_s, back, false),
                                                        Row(u"0.5"_s, u"0"_s, back, false),
                                                        Row(u"0.5"_s, u"0"_s, back, false)}
                              << PaymentChoice::Cash << QList<int>() << QList<int>()
                              << QStringList{u"0"_s, u"0"_s, u"1.50"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s}
                              << PaymentChoice::Cash << true;
    // 收费方式 2 selects Owe, but a ticked debt forbids owing, so the choice falls back to Cash.
    QTest::newRow("勾书和旧欠: 欠着先禁用")
        << QStringList{u"收费方式/初级会员=2"_s} << u"初级会员"_s << mixed << PaymentChoice::Owe
        << QList<int>{1} << QList<int>{3}
        << QStringList{u"2"_s, u"1"_s, u"2.50"_s, u"2.00"_s, u"5.00"_s, u"2.50"_s} << PaymentChoice::Cash
        << false;
    // Without a ticked debt the same setting moves Cash to Owe and owing stays allowed.
    QTest::newRow("只勾书: 级别默认欠着先")
        << QStringList{u"收费方式/初级会员=2"_s} << u"初级会员"_s
        << QVector<RentalListRow>{Row(u"1.5"_s, u"5"_s, out, true)} << PaymentChoice::Cash << QList<int>{0}
        << QList<int>() << QStringList{u"1"_s, u"1"_s, u"0.00"_s, u"0.00"_s, u"5.00"_s, u"1.50"_s}
        << PaymentChoice::Owe << true;
    // Method 1 selects Account, which is kept even with a ticked debt.
    QTest::newRow("勾旧欠: 帐户上扣保留")
        << QStringList{u"收费方式/高级会员=1"_s} << u"高级会员"_s << mixed << PaymentChoice::Cash
        << QList<int>{1} << QList<int>{3}
        << QStringList{u"2"_s, u"1"_s, u"2.50"_s, u"2.00"_s, u"5.00"_s, u"2.50"_s} << PaymentChoice::Account
        << false;
    // Method 3 keeps the current choice, while a non-numeric method acts as Cash.
    QTest::newRow("收费方式3: 不动选择")
        << QStringList{u"收费方式/中级会员=3"_s} << u"中级会员"_s
        << QVector<RentalListRow>{Row(u"1"_s, u"0"_s, out, true)} << PaymentChoice::Owe << QList<int>{0}
        << QList<int>() << QStringList{u"1"_s, u"1"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"1.00"_s}
        << PaymentChoice::Owe << true;
    QTest::newRow("收费方式非数字为现金")
        << QStringList{u"收费方式/中级会员=x"_s} << u"中级会员"_s
        << QVector<RentalListRow>{Row(u"1"_s, u"0"_s, out, true)} << PaymentChoice::Owe << QList<int>{0}
        << QList<int>() << QStringList{u"1"_s, u"1"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"1.00"_s}
        << PaymentChoice::Cash << true;
    // Under method 3 a ticked debt still turns a current Owe into Cash.
    QTest::newRow("收费方式3又勾旧欠: 改现金")
        << QStringList{u"收费方式/中级会员=3"_s} << u"中级会员"_s
        << QVector<RentalListRow>{Row(u"1"_s, u"0"_s, back, true)} << PaymentChoice::Owe << QList<int>()
        << QList<int>{0} << QStringList{u"0"_s, u"0"_s, u"1.00"_s, u"1.00"_s, u"0.00"_s, u"1.00"_s}
        << PaymentChoice::Cash << false;
    // A level without its own method setting gets Cash, even when another level's method is set.
    QTest::newRow("未知级别默认现金")
        << QStringList{u"收费方式/初级会员=1"_s} << u"普通会员"_s
        << QVector<RentalListRow>{Row(u"0.5"_s, u"0"_s, out, true)} << PaymentChoice::Account << QList<int>{0}
        << QList<int>() << QStringList{u"1"_s, u"1"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.50"_s}
        << PaymentChoice::Cash << true;
    // The sums 0.1 + 0.2 and 0.7 + 0.1 must print as exactly 0.30 and 0.80.
    QTest::newRow("金额到分不失精度")
        << QStringList() << u"初级会员"_s
        << QVector<RentalListRow>{Row(u"0.1"_s, u"0.1"_s, out, true), Row(u"0.2"_s, u"0.2"_s, out, true),
                                  Row(u"0.7"_s, u"0"_s, back, false), Row(u"0.1"_s, u"0"_s, back, false)}
        << PaymentChoice::Cash << QList<int>{0, 1} << QList<int>()
        << QStringList{u"2"_s, u"2"_s, u"0.80"_s, u"0.00"_s, u"0.30"_s, u"0.30"_s} << PaymentChoice::Cash
        << true;
}

void TestRentRules::recomputeRentalTotals() {
    QFETCH(QStringList, settings);
    QFETCH(QString, level);
    QFETCH(QVector<RentalListRow>, rows);
    QFETCH(PaymentChoice, current);
    QFETCH(QStringList, labels);
    Apply(*m_settings, settings);
    const RentalTotals totals = RecomputeRentalTotals(*m_settings, level, rows, current);
    QTEST(totals.returnSelection, "returnSelection");
    QTEST(totals.debtSelection, "debtSelection");
    QCOMPARE((QStringList{totals.outText(), totals.returningText(), totals.owedText(), totals.collectText(),
                          totals.depositText(), totals.rentText()}),
             labels);
    // The money totals must match the rent and deposit labels as numbers as well as text.
    QCOMPARE(totals.rentTotal.toDouble(), labels[5].toDouble());
    QCOMPARE(totals.depositTotal.toDouble(), labels[4].toDouble());
    QTEST(totals.payment, "payment");
    QTEST(totals.oweAllowed, "oweAllowed");
}

void TestRentRules::accountDebit_data() {
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("rent");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<double>("amount");  // new balance, or the shortage

    // Covered means balance ≥ rent, and then amount is balance − rent; otherwise it is the
    // shortage rent − balance, here 1.5 − 1.0 = 0.5.
    QTest::newRow("差0.5") << 1.0 << 1.5 << false << 0.5;
    QTest::newRow("正好够") << 1.5 << 1.5 << true << 0.0;
    QTest::newRow("差一分") << 1.49 << 1.5 << false << 0.01;
    QTest::newRow("余额到分") << 10.0 << 0.3 << true << 9.7;
    // As a double 0.1 + 0.2 is slightly above 0.3, yet it covers the rent with a balance of 0.
    QTest::newRow("0.1加0.2正好") << 0.1 + 0.2 << 0.3 << true << 0.0;
    // A zero rent on a zero balance counts as covered.
    QTest::newRow("零租金") << 0.0 << 0.0 << true << 0.0;
}

void TestRentRules::accountDebit() {
    QFETCH(double, balance);
    QFETCH(double, rent);
    QFETCH(bool, covered);
    QFETCH(double, amount);
    const AccountDebitResult result = AccountDebit(balance, rent);
    QCOMPARE(result.covered, covered);
    // Only one amount applies per result: the new balance when covered, the shortage otherwise.
    QCOMPARE(covered ? result.newBalance : result.shortage, amount);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRentRules)
#include "tst_rentrules.moc"
