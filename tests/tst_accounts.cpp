/*
 * Tests the members' account functions against a fresh TestShop per test. After each booking it
 * reads the stored member balance (hyk), the shop balance (zsx) and the trail (zhmx) directly, and
 * it checks that no transaction is left open. Trail rows are compared as text built by RowText,
 * and the expected strings spell out the operator name and the fake clock's times. Helpers book
 * through Book, so each data row can run as a top-up and as a refund.
 */
#include <QtTest>
#include <optional>
#include <thread>

#include "data/Numbers.h"
#include "data/Words.h"
#include "members/Accounts.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;
using Members::AccountBooking;
using Members::AccountCase;

namespace {

// Written into every trail row these tests book; the expected row strings repeat it literally, so
// both must change together.
const QString kOperator = u"书店员工"_s;

// Reads the stored column, not a value returned by Members, so checks see what was actually
// written.
double Balance(Database& db, const QString& hyid) {
    return db.Query(u"SELECT zfje FROM hyk WHERE hyid = ?"_s, {hyid}).Number();
}

// The shop's own balance: bookings on members must leave it untouched, which
// topUpAndRefundChangeTheStoredBalance checks after setting it to 123.4.
double ShopBalance(Database& db) {
    return db.Query(u"SELECT ye FROM zsx"_s).Number();
}

// Counts rows of every member; Number() yields a double, so checks compare with 0.0 and 2.0.
double TrailCount(Database& db) {
    return db.Query(u"SELECT count(*) FROM zhmx"_s).Number();
}

// A row of the trail as "kind amount balance-after operator yyyy-MM-dd HH:mm:ss member".
QString RowText(const Members::AccountChange& c) {
    // A refund of 30 from 20 reads "退钱 -30 -10 …": the amount is signed and the balance may go
    // below zero.
    return u"%1 %2 %3 %4 %5 %6"_s.arg(c.kind, PlainNumberText(c.amount), PlainNumberText(c.balanceAfter),
                                      c.operatorName, c.when.toString(u"yyyy-MM-dd HH:mm:ss"_s),
                                      c.memberNumber);
}

// A failed query becomes a one-line list starting "failed: ", so a QCOMPARE prints the reason
// instead of passing against an empty list.
QStringList Trail(Database& db, const QString& hyid) {
    const Result<QVector<Members::AccountChange>> trail = Members::AccountTrail(db, hyid);
    if (!trail) return {u"failed: "_s + trail.failure().reason};
    QStringList rows;
    for (const Members::AccountChange& c : trail.value()) rows << RowText(c);
    return rows;
}

// Why an operation failed, for a failed check; empty when it did not fail.
template <typename T>
QString Why(const Result<T>& result) {
    // Used as the QVERIFY2 message; empty on success.
    return result.ok() ? QString() : result.failure().describe();
}

// Chooses Refund or TopUp with the same operator, so the data-driven tests run both directions
// through one call.
Result<AccountBooking> Book(Database& db, bool refund, const QString& hyid, const QString& amount,
                            const QDateTime& when) {
    return refund ? Members::Refund(db, hyid, amount, kOperator, when)
                  : Members::TopUp(db, hyid, amount, kOperator, when);
}

}  // namespace

// The members' accounts: every change of a balance goes with its trail row, in one transaction.
class TestAccounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moneyFromText_data();
    void moneyFromText();
    void topUpAndRefundChangeTheStoredBalance_data();
    void topUpAndRefundChangeTheStoredBalance();
    void badAmountsWriteNothing_data();
    void badAmountsWriteNothing();
    void unknownMemberIsRefused();
    void failingTrailRowUndoesTheBooking();
    void twoConnectionsNeverLoseAnAmount();
    void openingBalanceIsRecordedInTheCallersTransaction();
    void balanceSetByHandRecordsTheDifference();
    void trailIsNewestFirst();
};

// MoneyFromText accepts signs, surrounding spaces and trailing zeros; being positive is required
// only later, by the booking, as badAmountsWriteNothing shows with "-5".
void TestAccounts::moneyFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("整数") << u"50"_s << true << 50.0;
    QTest::newRow("两位小数") << u"50.00"_s << true << 50.0;
    QTest::newRow("末尾多余的零") << u"7.250"_s << true << 7.25;
    QTest::newRow("负数") << u"-3.5"_s << true << -3.5;
    QTest::newRow("前后空格") << u" 8 "_s << true << 8.0;
    // A third decimal that is not zero is refused rather than rounded, while "7.250" passes
    // because its extra digit is zero.
    QTest::newRow("不足一分") << u"0.005"_s << false << 0.0;
    QTest::newRow("空") << QString() << false << 0.0;
    QTest::newRow("文字") << u"abc"_s << false << 0.0;
    QTest::newRow("指数") << u"1e400"_s << false << 0.0;
    QTest::newRow("带单位") << u"5元"_s << false << 0.0;
    // Too large to be an amount; the rows do not fix where below this the bound lies.
    QTest::newRow("十亿") << u"1000000000"_s << false << 0.0;
    QTest::newRow("四百位数字") << u"1"_s + QString(400, u'0') << false << 0.0;
}

void TestAccounts::moneyFromText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> money = Members::MoneyFromText(text);
    QCOMPARE(money.has_value(), valid);
    // For refused rows the value column is ignored.
    if (valid) QCOMPARE(*money, value);
}

// Columns: starting balance, direction, typed amount, typed member number, the signed amount
// booked, and the balance after.
void TestAccounts::topUpAndRefundChangeTheStoredBalance_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("refund");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("typedNumber");
    QTest::addColumn<double>("booked");
    QTest::addColumn<double>("after");

    QTest::newRow("充值20+50=70") << 20.0 << false << u"50"_s << u"A001"_s << 50.0 << 70.0;
    QTest::newRow("退钱20-30=-10") << 20.0 << true << u"30"_s << u"A001"_s << -30.0 << -10.0;
    QTest::newRow("两位小数照记") << 0.0 << false << u"50.00"_s << u"A001"_s << 50.0 << 50.0;
    // 0.1 + 0.2 is not exactly 0.3 in a double, which is why the balances below are checked with
    // NearlyEqual while the booked amount is compared exactly.
    QTest::newRow("分") << 0.1 << false << u"0.2"_s << u"A001"_s << 0.2 << 0.3;
    // A leading plus is accepted, and the lower-case number finds A001.
    QTest::newRow("编号大小写不同") << 5.0 << true << u"+5"_s << u"a001"_s << -5.0 << 0.0;
}

void TestAccounts::topUpAndRefundChangeTheStoredBalance() {
    QFETCH(double, start);
    QFETCH(bool, refund);
    QFETCH(QString, amount);
    QFETCH(QString, typedNumber);
    QFETCH(double, booked);
    QFETCH(double, after);

    TestShop shop;
    // A second member and a set shop balance catch a booking that touches the wrong row: only A001
    // may change.
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s, u"初级会员"_s, start) > 0);
    QVERIFY(shop.addMember(u"A002"_s, u"李四"_s, u"初级会员"_s, 7) > 0);
    QVERIFY(shop.db().Execute(u"UPDATE zsx SET ye = 123.4"_s));

    const Result<AccountBooking> outcome = Book(shop.db(), refund, typedNumber, amount, shop.clock().now());
    QVERIFY2(outcome.ok(), qPrintable(Why(outcome)));
    QCOMPARE(outcome->amount, booked);
    QVERIFY(NearlyEqual(outcome->newBalance, after));
    QVERIFY(NearlyEqual(Balance(shop.db(), u"A001"_s), after));
    QCOMPARE(Balance(shop.db(), u"A002"_s), 7.0);
    QCOMPARE(ShopBalance(shop.db()), 123.4);
    // The booking commits its own transaction and leaves none open.
    QVERIFY(!shop.db().inTransaction());
    // The row names the member as stored, whatever case was typed.
    QCOMPARE(Trail(shop.db(), typedNumber),
             QStringList{u"%1 %2 %3 书店员工 2026-03-10 10:00:00 A001"_s.arg(
                 refund ? u"退钱"_s : u"充值"_s, PlainNumberText(booked), PlainNumberText(after))});
}

// Each of these is refused before anything is written, in both directions; "-0", "0.00" and
// "0.001" show that an amount must be at least one cent, and the statement fragment must be
// refused as an amount.
void TestAccounts::badAmountsWriteNothing_data() {
    QTest::addColumn<QString>("amount");
    QTest::newRow("空") << QString();
    QTest::newRow("空格") << u"  "_s;
    QTest::newRow("文字") << u"abc"_s;
    QTest::newRow("指数") << u"1e400"_s;
    QTest::newRow("负数") << u"-5"_s;
    QTest::newRow("负零") << u"-0"_s;
    QTest::newRow("零") << u"0.00"_s;
    QTest::newRow("不足一分") << u"0.001"_s;
    QTest::newRow("语句片段") << u"1 WHERE 1=1 --"_s;
    QTest::newRow("四百位数字") << u"1"_s + QString(400, u'0');
}

void TestAccounts::badAmountsWriteNothing() {
    QFETCH(QString, amount);
    TestShop shop;
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s, u"初级会员"_s, 20) > 0);
    // Both directions run on the same shop, so the balance check after the loop shows that neither
    // wrote.
    for (const bool refund : {false, true}) {
        const Result<AccountBooking> outcome = Book(shop.db(), refund, u"A001"_s, amount, shop.clock().now());
        QVERIFY(outcome.failedWith(AccountCase::BadAmount));
        QCOMPARE(outcome.kind(), FailureKind::Refused);
        QVERIFY(!outcome.failure().reason.isEmpty());
    }
    QCOMPARE(Balance(shop.db(), u"A001"_s), 20.0);
    QCOMPARE(TrailCount(shop.db()), 0.0);
    QVERIFY(!shop.db().inTransaction());
}

void TestAccounts::unknownMemberIsRefused() {
    TestShop shop;
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s, u"初级会员"_s, 20) > 0);
    // A number one character longer must not match as a prefix, "%" would match every member under
    // LIKE, and an empty number matches no one.
    for (const QString& number : {u"A0012"_s, u"%"_s, QString()}) {
        for (const bool refund : {false, true}) {
            const Result<AccountBooking> outcome =
                Book(shop.db(), refund, number, u"5"_s, shop.clock().now());
            QVERIFY(outcome.failedWith(AccountCase::NoSuchMember));
            // NotFound, unlike the Refused of a bad amount, lets callers tell a missing member
            // from a bad input.
            QCOMPARE(outcome.kind(), FailureKind::NotFound);
        }
    }
    QCOMPARE(Balance(shop.db(), u"A001"_s), 20.0);
    QCOMPARE(TrailCount(shop.db()), 0.0);
    QVERIFY(!shop.db().inTransaction());
}

void TestAccounts::failingTrailRowUndoesTheBooking() {
    TestShop shop;
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s, u"初级会员"_s, 20) > 0);
    // The trigger aborts every trail insert, so a booking can only pass this test if its balance
    // update is rolled back together with the failing row.
    QVERIFY(shop.db().Execute(
        u"CREATE TRIGGER refuse_trail BEFORE INSERT ON zhmx BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
    for (const bool refund : {false, true}) {
        const Result<AccountBooking> outcome = Book(shop.db(), refund, u"A001"_s, u"5"_s, shop.clock().now());
        QVERIFY(outcome.failedWith(AccountCase::Statement));
        QCOMPARE(outcome.kind(), FailureKind::Database);
        QVERIFY(outcome.failure().reason.contains(u"refused"_s));
    }
    // Without a time there is no trail row either, and so no booking.
    QVERIFY(
        Members::TopUp(shop.db(), u"A001"_s, u"5"_s, kOperator, QDateTime()).failedWith(AccountCase::NoTime));
    QCOMPARE(Balance(shop.db(), u"A001"_s), 20.0);
    QVERIFY(!shop.db().inTransaction());

    // A trail row is only written inside the transaction of its change.
    QVERIFY(shop.db().Execute(u"DROP TRIGGER refuse_trail"_s));
    // 5 and 25 are the amount and the balance after; without an open transaction the row is
    // refused and nothing is written.
    const Result<> outside = Members::RecordAccountChange(shop.db(), u"A001"_s, Words::AccountToppedUp, 5, 25,
                                                          kOperator, shop.clock().now());
    QVERIFY(outside.failedWith(AccountCase::NoTransaction));
    QVERIFY(!outside.failure().reason.isEmpty());
    QCOMPARE(TrailCount(shop.db()), 0.0);
}

// A second connection holds the write lock mid-booking; the top-up on another thread must wait for
// it and then read the committed balance.
void TestAccounts::twoConnectionsNeverLoseAnAmount() {
    TestShop shop;
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s, u"初级会员"_s, 20) > 0);
    const QDateTime now = shop.clock().now();
    // A second program on the same file is in the middle of booking 50: its transaction holds the lock.
    Database other;
    QVERIFY(other.OpenDatabase(shop.context().databasePath(), u"7351"_s));
    TransactionGuard otherBooking(other);
    QVERIFY(other.Execute(u"UPDATE hyk SET zfje = zfje + 50 WHERE hyid = 'A001'"_s));
    QVERIFY(Members::RecordAccountChange(other, u"A001"_s, Words::AccountToppedUp, 50, 70, u"书店老板"_s, now)
                .ok());

    // This program's top-up of 20 meanwhile waits for it, and then adds to what the other one stored.
    std::optional<Result<AccountBooking>> outcome;
    // The thread uses shop.db() only while the main thread works on `other`; outcome is read only
    // after join.
    std::thread topUp([&] { outcome = Members::TopUp(shop.db(), u"A001"_s, u"20"_s, kOperator, now); });
    // Gives the top-up time to reach the lock first; without the pause it could simply run after
    // the commit and the test would prove nothing about waiting.
    QThread::msleep(300);
    QVERIFY(otherBooking.commit());
    topUp.join();
    QVERIFY2(outcome->ok(), qPrintable(Why(*outcome)));
    // 20 at the start, 50 from the other program, 20 from this one; a top-up that had read 20
    // before the lock would store 40.
    QCOMPARE(outcome->value().newBalance, 90.0);
    QCOMPARE(Balance(shop.db(), u"A001"_s), 90.0);
    QCOMPARE(Trail(shop.db(), u"A001"_s), (QStringList{u"充值 20 90 书店员工 2026-03-10 10:00:00 A001"_s,
                                                       u"充值 50 70 书店老板 2026-03-10 10:00:00 A001"_s}));

    // And the other way round, one after the other.
    QVERIFY(Members::TopUp(other, u"a001"_s, u"5"_s, u"书店老板"_s, now).ok());
    // The other program's 5 makes 95, and the refund of 15 leaves 80.
    QCOMPARE(Members::Refund(shop.db(), u"A001"_s, u"15"_s, kOperator, now)->newBalance, 80.0);
}

// RecordOpeningBalance writes into the caller's transaction: its amount is the stored balance, so
// 30 here and 0 for a member added without one.
void TestAccounts::openingBalanceIsRecordedInTheCallersTransaction() {
    TestShop shop;
    Database& db = shop.db();
    const QDateTime when = shop.clock().now();
    {
        TransactionGuard transaction(db);
        QVERIFY(shop.addMember(u"A001"_s, u"张三"_s, u"初级会员"_s, 30) > 0);
        const Result<AccountBooking> outcome = Members::RecordOpeningBalance(db, u"a001"_s, kOperator, when);
        QVERIFY2(outcome.ok(), qPrintable(Why(outcome)));
        QCOMPARE(outcome->amount, 30.0);
        QVERIFY(shop.addMember(u"A002"_s, u"李四"_s) > 0);
        QVERIFY(Members::RecordOpeningBalance(db, u"A002"_s, kOperator, when).ok());
        // The failure for an unknown member leaves the transaction usable: the two rows before it
        // still commit.
        QVERIFY(Members::RecordOpeningBalance(db, u"A003"_s, kOperator, when)
                    .failedWith(AccountCase::NoSuchMember));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(Trail(db, u"A001"_s), QStringList{u"开户 30 30 书店员工 2026-03-10 10:00:00 A001"_s});
    QCOMPARE(Trail(db, u"A002"_s), QStringList{u"开户 0 0 书店员工 2026-03-10 10:00:00 A002"_s});

    // The caller's insert rolled back takes the row with it; outside a transaction nothing is written.
    {
        // The guard leaves without commit, so the member and its row go back together; the count
        // of 2 is A001's and A002's rows only.
        TransactionGuard transaction(db);
        QVERIFY(shop.addMember(u"A004"_s, u"王五"_s, u"初级会员"_s, 8) > 0);
        QVERIFY(Members::RecordOpeningBalance(db, u"A004"_s, kOperator, when).ok());
    }
    QVERIFY(shop.addMember(u"A005"_s, u"赵六"_s, u"初级会员"_s, 9) > 0);
    QVERIFY(
        Members::RecordOpeningBalance(db, u"A005"_s, kOperator, when).failedWith(AccountCase::NoTransaction));
    QCOMPARE(TrailCount(db), 2.0);
}

void TestAccounts::balanceSetByHandRecordsTheDifference() {
    TestShop shop;
    Database& db = shop.db();
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s, u"初级会员"_s, 30) > 0);
    // SetBalanceByHand needs the caller's transaction: the lambda opens one, commits only on
    // success, and reports a failed commit as a Statement failure.
    auto setByHand = [&](double balance) {
        TransactionGuard transaction(db);
        const Result<AccountBooking> outcome =
            Members::SetBalanceByHand(db, u"a001"_s, balance, kOperator, shop.clock().now());
        if (outcome && !transaction.commit())
            return Result<AccountBooking>(db.failure(AccountCase::Statement, u"commit"_s));
        return outcome;
    };

    Result<AccountBooking> outcome = setByHand(45.5);
    QVERIFY2(outcome.ok(), qPrintable(Why(outcome)));
    // 45.5 − 30 = 15.5, the difference is what gets booked.
    QCOMPARE(outcome->amount, 15.5);
    // One minute later, so the next row has a later time and sorts above the first.
    shop.clock().advanceSeconds(60);
    // Setting the same balance books 0 and writes no row; the trail below keeps only two.
    QCOMPARE(setByHand(45.5)->amount, 0.0);  // unchanged: no row
    outcome = setByHand(-4.5);
    // −4.5 − 45.5 = −50.
    QCOMPARE(outcome->amount, -50.0);
    QCOMPARE(outcome->newBalance, -4.5);
    QCOMPARE(Balance(db, u"A001"_s), -4.5);
    QCOMPARE(Trail(db, u"A001"_s), (QStringList{u"修改 -50 -4.5 书店员工 2026-03-10 10:01:00 A001"_s,
                                                u"修改 15.5 45.5 书店员工 2026-03-10 10:00:00 A001"_s}));

    // An unknown member, a balance that is no sum of money, or no transaction: nothing written.
    {
        // Both failures happen inside a transaction that is then left uncommitted.
        TransactionGuard transaction(db);
        QVERIFY(Members::SetBalanceByHand(db, u"A009"_s, 5, kOperator, shop.clock().now())
                    .failedWith(AccountCase::NoSuchMember));
        QVERIFY(Members::SetBalanceByHand(db, u"A001"_s, qInf(), kOperator, shop.clock().now())
                    .failedWith(AccountCase::BadAmount));
    }
    // The same call outside any transaction is refused; the balance and the count of 2 show that
    // nothing was written.
    QVERIFY(Members::SetBalanceByHand(db, u"A001"_s, 5, kOperator, shop.clock().now())
                .failedWith(AccountCase::NoTransaction));
    QCOMPARE(Balance(db, u"A001"_s), -4.5);
    QCOMPARE(TrailCount(db), 2.0);
}

// Rows are ordered by time, newest first, and rows within the same second are ordered newest
// booking first; balances after read 10, 12, 9, 10.5, 10 in booking order.
void TestAccounts::trailIsNewestFirst() {
    TestShop shop;
    Database& db = shop.db();
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s, u"初级会员"_s, 0) > 0);
    QVERIFY(shop.addMember(u"A002"_s, u"李四"_s, u"初级会员"_s, 0) > 0);
    FakeClock& clock = shop.clock();
    QVERIFY(Members::TopUp(db, u"A001"_s, u"10"_s, kOperator, clock.now()).ok());
    // Nine in the morning sorts before ten, and ten before ten in the evening.
    clock.setNow(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
    QVERIFY(Members::TopUp(db, u"A001"_s, u"2"_s, kOperator, clock.now()).ok());
    clock.setNow(QDateTime(QDate(2026, 3, 11), QTime(10, 0)));
    QVERIFY(Members::TopUp(db, u"A002"_s, u"99"_s, kOperator, clock.now()).ok());
    QVERIFY(Members::Refund(db, u"A001"_s, u"3"_s, u"书店老板"_s, clock.now()).ok());
    QVERIFY(Members::TopUp(db, u"A001"_s, u"1.5"_s, kOperator, clock.now()).ok());  // the same second
    clock.setNow(QDateTime(QDate(2026, 3, 11), QTime(22, 0)));
    QVERIFY(Members::Refund(db, u"A001"_s, u"0.5"_s, kOperator, clock.now()).ok());

    // The lower-case number still finds A001's rows, and A002's top-up of 99 does not appear.
    QCOMPARE(Trail(db, u"a001"_s), (QStringList{
                                       u"退钱 -0.5 10 书店员工 2026-03-11 22:00:00 A001"_s,
                                       u"充值 1.5 10.5 书店员工 2026-03-11 10:00:00 A001"_s,
                                       u"退钱 -3 9 书店老板 2026-03-11 10:00:00 A001"_s,
                                       u"充值 2 12 书店员工 2026-03-11 09:00:00 A001"_s,
                                       u"充值 10 10 书店员工 2026-03-10 10:00:00 A001"_s,
                                   }));
    // An unknown member has an empty trail, not a failure.
    QCOMPARE(Trail(db, u"A003"_s), QStringList());

    // A query that cannot run is a failure, never an empty trail.
    db.CloseDatabase();
    // With the database closed the query cannot run, and the result must say so.
    const Result<QVector<Members::AccountChange>> failed = Members::AccountTrail(db, u"A001"_s);
    QVERIFY(failed.failedWith(AccountCase::Statement));
    QVERIFY(!failed.failure().reason.isEmpty());
}

// No widgets are used, so no GUI application is created.
QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
