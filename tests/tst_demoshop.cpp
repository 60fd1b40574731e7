#include <QtTest>

#include "demo-shop/DemoShop.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2026, 3, 10);

qint64 Count(Database& db, const QString& sql) {
    return db.Query(sql).ReadField(1).toLongLong();
}

}  // namespace

class TestDemoShop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void consistentShopInEveryState();
    void refusesAShopInUseUnlessAdding();
    void largeFillKeepsTheRentalIndexes();
};

void TestDemoShop::consistentShopInEveryState() {
    TestShop shop(kToday);
    Database& db = shop.db();
    QString error;
    QVERIFY2(DemoShop::Fill(db, {80, 40, 900}, kToday, 7, false, &error), qPrintable(error));

    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM tsk"_s), 80);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM hyk"_s), 40);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk"_s), 900);
    QCOMPARE(Count(db, u"SELECT COUNT(DISTINCT tsid) FROM tsk"_s), 80);
    QCOMPARE(Count(db, u"SELECT COUNT(DISTINCT hyid) FROM hyk"_s), 40);

    // Every state and level is there, and no other word.
    for (const QString& state : {u"在库"_s, u"出借"_s, u"丢失"_s})
        QVERIFY2(Count(db, u"SELECT COUNT(*) FROM tsk WHERE cjh = '%1'"_s.arg(state)) > 0, qPrintable(state));
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM tsk WHERE cjh NOT IN ('在库', '出借', '丢失')"_s), 0);
    QCOMPARE(Count(db, u"SELECT COUNT(DISTINCT hylx) FROM hyk"_s), 4);
    QCOMPARE(
        Count(
            db,
            u"SELECT COUNT(*) FROM hyk WHERE hylx NOT IN ('初级会员', '中级会员', '高级会员', 'VIP会员')"_s),
        0);
    for (const QString& pair : {u"hf = '未还' AND qf = '未清'"_s, u"hf = '已还' AND qf = '未清'"_s,
                                u"hf = '已还' AND qf = '已清'"_s})
        QVERIFY2(Count(db, u"SELECT COUNT(*) FROM zjk WHERE "_s + pair) > 0, qPrintable(pair));
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk WHERE hf = '未还' AND qf = '已清'"_s), 0);
    QVERIFY(Count(db, u"SELECT COUNT(DISTINCT lx) FROM tsk"_s) > 3);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM tsk WHERE lx NOT IN (SELECT mc FROM tslx)"_s), 0);

    // Every rental refers to a book and a member of the shop; a copy that is out has exactly one
    // rental still out, and every rental still out is of a copy that is out.
    QCOMPARE(
        Count(db, u"SELECT COUNT(*) FROM zjk, tsk, hyk WHERE zjk.tsid = tsk.tsid AND zjk.hyid = hyk.hyid"_s),
        900);
    QCOMPARE(Count(db,
                   u"SELECT COUNT(*) FROM tsk WHERE cjh = '出借' AND "
                   "(SELECT COUNT(*) FROM zjk WHERE zjk.tsid = tsk.tsid AND hf = '未还') <> 1"_s),
             0);
    QCOMPARE(
        Count(db,
              u"SELECT COUNT(*) FROM zjk, tsk WHERE zjk.tsid = tsk.tsid AND hf = '未还' AND cjh <> '出借'"_s),
        0);
    // The counts kept with books and members match the rentals.
    QCOMPARE(
        Count(
            db,
            u"SELECT COUNT(*) FROM tsk WHERE bjcs <> (SELECT COUNT(*) FROM zjk WHERE zjk.tsid = tsk.tsid)"_s),
        0);
    QCOMPARE(
        Count(
            db,
            u"SELECT COUNT(*) FROM hyk WHERE jsbs <> (SELECT COUNT(*) FROM zjk WHERE zjk.hyid = hyk.hyid)"_s),
        0);
    // Dates in order: lent after stocking and registration, returned after lending, nothing after today.
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk, tsk WHERE zjk.tsid = tsk.tsid AND zjk.jsrq < tsk.rkrq"_s),
             0);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk, hyk WHERE zjk.hyid = hyk.hyid AND zjk.jsrq < hyk.djrq"_s),
             0);
    QCOMPARE(
        Count(db,
              u"SELECT COUNT(*) FROM zjk WHERE hsrq < jsrq OR jsrq > '2026-03-10' OR hsrq > '2026-03-10'"_s),
        0);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk WHERE (hf = '已还') <> (hsrq IS NOT NULL)"_s), 0);
    // One copy's rentals follow one another: each starts no earlier than the previous one came back.
    ResultSet rentals = db.Query(u"SELECT tsid, jsrq, hsrq FROM zjk ORDER BY tsid, jsrq, id"_s);
    QString lastBook;
    QDate lastBack;
    for (; !rentals.AtEnd(); rentals.MoveNext()) {
        const QString book = rentals.ReadField(1).toString();
        if (book == lastBook)
            QVERIFY2(lastBack.isValid() && rentals.ReadField(2).toDate() >= lastBack, qPrintable(book));
        lastBook = book;
        lastBack = rentals.ReadField(3).toDate();
    }
}

void TestDemoShop::refusesAShopInUseUnlessAdding() {
    TestShop shop(kToday);
    Database& db = shop.db();
    shop.addMember(u"HY00001"_s, u"张三"_s);
    QString error;
    QVERIFY(!DemoShop::Fill(db, {10, 10, 50}, kToday, 1, false, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM tsk"_s), 0);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM hyk"_s), 1);

    // Added to, the shop keeps its member and the new numbers follow the highest ones.
    QVERIFY2(DemoShop::Fill(db, {10, 10, 50}, kToday, 1, true, &error), qPrintable(error));
    QVERIFY2(DemoShop::Fill(db, {10, 10, 50}, kToday, 2, true, &error), qPrintable(error));
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM tsk"_s), 20);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM hyk"_s), 21);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk"_s), 100);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM hyk WHERE hyxm = '张三' AND hyid = 'HY00001'"_s), 1);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM hyk WHERE hyid = 'HY00002'"_s), 1);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk WHERE hyid = 'HY00001'"_s), 0);
}

void TestDemoShop::largeFillKeepsTheRentalIndexes() {
    // A large fill builds the rentals' indexes again after the rows are in; they must all be back.
    TestShop shop(kToday);
    Database& db = shop.db();
    auto indexes = [&db] {
        QStringList names;
        ResultSet rows = db.Query(
            u"SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'zjk' ORDER BY name"_s);
        for (; !rows.AtEnd(); rows.MoveNext()) names << rows.ReadField(1).toString();
        return names;
    };
    const QStringList before = indexes();
    QVERIFY(before.size() >= 3);
    QString error;
    QVERIFY2(DemoShop::Fill(db, {200, 100, 12000}, kToday, 3, false, &error), qPrintable(error));
    QCOMPARE(indexes(), before);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk"_s), 12000);
    QCOMPARE(Count(db, u"SELECT COUNT(*) FROM zjk WHERE hf = '未还'"_s),
             Count(db, u"SELECT COUNT(*) FROM tsk WHERE cjh = '出借'"_s));
}

QTEST_MAIN(TestDemoShop)
#include "tst_demoshop.moc"
