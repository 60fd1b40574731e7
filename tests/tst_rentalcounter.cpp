#include <QtTest>

#include "rentals/RentalCounter.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

// The words of one column over the rows a query gives, sorted and joined by blanks.
QString Column(Database& db, const QString& sql) {
    ResultSet rows = db.Query(sql);
    QStringList words;
    for (; !rows.AtEnd(); rows.MoveNext()) words << rows.FieldText(1);
    words.sort();
    return words.join(u' ');
}

}  // namespace

// The return service checks every row it is handed against the rental record itself: which member it
// belongs to, whether it is still out (or returned and owed), and which copy it lent.
class TestRentalCounter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void returnFollowsTheRentalRecord_data();
    void returnFollowsTheRentalRecord();
};

void TestRentalCounter::returnFollowsTheRentalRecord_data() {
    // A row is "rental:book number shown"; a debt row is the rental alone. Rentals a, b (M1) and c (M2)
    // are out with copies B1, B2, B3; d (M2) and e (M1) are returned and owed.
    QTest::addColumn<QStringList>("returning");
    QTest::addColumn<QStringList>("debts");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<QString>("stillOut");  // rentals still out afterwards
    QTest::addColumn<QString>("lent");      // copies marked lent afterwards
    QTest::addColumn<QString>("paid");      // rentals paid afterwards

    const QStringList none;
    QTest::newRow("本会员的租借与欠款")
        << QStringList{u"b:B2"_s} << QStringList{u"e"_s} << true << u"a c"_s << u"B1 B3"_s << u"b e"_s;
    QTest::newRow("行里的书号是另一租借的")
        << QStringList{u"a:B2"_s} << none << true << u"b c"_s << u"B2 B3"_s << u"a"_s;
    QTest::newRow("别的会员的租借") << QStringList{u"a:B1"_s, u"c:B3"_s} << none << false << u"a b c"_s
                                    << u"B1 B2 B3"_s << QString();
    QTest::newRow("已还的租借再归还")
        << QStringList{u"a:B1"_s, u"e:B4"_s} << none << false << u"a b c"_s << u"B1 B2 B3"_s << QString();
    QTest::newRow("别的会员的欠款") << QStringList{u"a:B1"_s} << QStringList{u"d"_s} << false << u"a b c"_s
                                    << u"B1 B2 B3"_s << QString();
    QTest::newRow("未还的租借当欠款")
        << none << QStringList{u"b"_s} << false << u"a b c"_s << u"B1 B2 B3"_s << QString();
    QTest::newRow("不存在的租借") << QStringList{u"a:B1"_s, u"z:B1"_s} << none << false << u"a b c"_s
                                  << u"B1 B2 B3"_s << QString();
}

void TestRentalCounter::returnFollowsTheRentalRecord() {
    QFETCH(QStringList, returning);
    QFETCH(QStringList, debts);
    QFETCH(bool, settled);
    QFETCH(QString, stillOut);
    QFETCH(QString, lent);
    QFETCH(QString, paid);

    TestShop shop;
    Database& db = shop.db();
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    QVERIFY(shop.addMember(u"M2"_s, u"乙"_s) > 0);
    for (const QString& tsid : {u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s}) QVERIFY(shop.addBook(tsid, tsid) > 0);
    const QDate lentOn = shop.clock().today().addDays(-2);
    QHash<QString, qint64> ids;
    ids[u"a"_s] = shop.addRental(u"M1"_s, u"B1"_s, lentOn);
    ids[u"b"_s] = shop.addRental(u"M1"_s, u"B2"_s, lentOn);
    ids[u"c"_s] = shop.addRental(u"M2"_s, u"B3"_s, lentOn);
    ids[u"d"_s] = shop.addRental(u"M2"_s, u"B4"_s, lentOn.addDays(-9));
    ids[u"e"_s] = shop.addRental(u"M1"_s, u"B4"_s, lentOn.addDays(-5));
    ids[u"z"_s] = 999;
    QVERIFY(db.Execute(u"UPDATE zjk SET hf = '已还', hjzj = 1, zjts = 2 WHERE tsid = 'B4'"_s));
    QVERIFY(db.Execute(u"UPDATE tsk SET cjh = '在库' WHERE tsid = 'B4'"_s));
    QHash<qint64, QString> names;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) names[it.value()] = it.key();

    RentalCounter::SettlementRequest request;
    request.memberNumber = u"M1"_s;
    request.payment = PaymentChoice::Cash;
    request.today = shop.clock().today();
    request.operatorName = u"书店老板"_s;
    request.when = shop.clock().now();
    for (const QString& row : returning) {
        const QStringList parts = row.split(u':');
        request.returning << RentalCounter::SettlementRow{ids.value(parts[0]), parts[1], 2,
                                                          Money::FromCents(100)};
    }
    for (const QString& row : debts)
        request.debts << RentalCounter::SettlementRow{ids.value(row), u"B4"_s, 2, Money::FromCents(100)};

    const Result<RentalCounter::Settlement> outcome = RentalCounter::ReturnAndSettle(db, request);
    QCOMPARE(outcome.ok(), settled);
    // A row that is not what the list showed (another member's, no longer out or owed, gone) is stale.
    if (!settled) QVERIFY(outcome.failedWith(RentalCounter::SettleCase::RowChanged));
    if (!settled) QCOMPARE(outcome.kind(), FailureKind::Stale);
    QVERIFY(!db.inTransaction());

    auto named = [&](const QString& sql) {
        QStringList words;
        for (const QString& id : Column(db, sql).split(u' ', Qt::SkipEmptyParts))
            words << names.value(id.toLongLong());
        words.sort();
        return words.join(u' ');
    };
    QCOMPARE(named(u"SELECT id FROM zjk WHERE hf = '未还'"_s), stillOut);
    QCOMPARE(Column(db, u"SELECT tsid FROM tsk WHERE cjh = '出借'"_s), lent);
    QCOMPARE(named(u"SELECT id FROM zjk WHERE qf = '已清'"_s), paid);
    // Whatever was handed in, a lent copy has exactly one rental out and a rental out has its copy lent.
    QCOMPARE(Column(db,
                    u"SELECT tsid FROM tsk WHERE cjh = '出借' AND "
                    "(SELECT COUNT(*) FROM zjk WHERE zjk.tsid = tsk.tsid AND hf = '未还') <> 1"_s),
             QString());
    QCOMPARE(
        Column(db,
               u"SELECT zjk.id FROM zjk, tsk WHERE zjk.tsid = tsk.tsid AND hf = '未还' AND cjh <> '出借'"_s),
        QString());
}

QTEST_GUILESS_MAIN(TestRentalCounter)
#include "tst_rentalcounter.moc"
