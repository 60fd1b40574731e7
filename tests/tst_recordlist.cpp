/*
 * Checks that FillRecordList turns a query's records into the rows of a tree widget. It replaces
 * rows already there, and an empty result leaves no rows. It reads from the first record whatever
 * the set's position. The fields fill columns in query order, with a date in Chinese form and the
 * image on column 0.
 */
#include <QTreeWidget>
#include <QtTest>

#include "gui/RecordList.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

class TestRecordList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillsRowsFromRecords();
};

void TestRecordList::fillsRowsFromRecords() {
    TestShop shop;
    QVERIFY(shop.addBook(u"B1"_s, u"三国演义"_s, 0.5, QDate(2005, 3, 7)) > 0);
    // The doubled quote is SQL escaping, so the title reads Tom's; no rkrq is given, so its date
    // cell must be empty.
    QVERIFY(shop.db().Execute(u"INSERT INTO tsk (tsid, sm, zj) VALUES ('B2', 'Tom''s', 12.5)"_s));
    // The empty date of the old files shows as empty as no date does.
    QVERIFY(shop.db().Execute(u"INSERT INTO tsk (tsid, sm, rkrq) VALUES ('B3', '边城', '0100-01-01')"_s));

    QTreeWidget list;
    list.setColumnCount(4);
    // A leftover row the filler has to remove, as the count of 0 after the empty result shows.
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{u"old row"_s}));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    const QIcon image(pixmap);

    ResultSet none = shop.db().Query(u"SELECT id, tsid, sm, rkrq FROM tsk WHERE tsid = 'none'"_s);
    FillRecordList(&list, none, image);
    QCOMPARE(list.topLevelItemCount(), 0);

    ResultSet books = shop.db().Query(u"SELECT id, sm, rkrq, zj FROM tsk ORDER BY id"_s);
    books.MoveNext();  // the filler reads from the first record whatever the position
    FillRecordList(&list, books, image);
    QCOMPARE(list.topLevelItemCount(), 3);
    const QTreeWidgetItem* first = list.topLevelItem(0);
    // Column 0 holds the id field with leading spaces, since id is the first field selected.
    QCOMPARE(first->text(0), u"  1"_s);
    QCOMPARE(first->text(1), u"三国演义"_s);
    QCOMPARE(first->text(2), u"2005年3月7日"_s);
    QCOMPARE(first->text(3), u"0.5"_s);
    QVERIFY(!first->icon(0).isNull());
    const QTreeWidgetItem* second = list.topLevelItem(1);
    QCOMPARE(second->text(0), u"  2"_s);
    QCOMPARE(second->text(1), u"Tom's"_s);
    QCOMPARE(second->text(2), QString());
    QCOMPARE(second->text(3), u"12.5"_s);
    QCOMPARE(list.topLevelItem(2)->text(2), QString());
}

QTEST_MAIN(TestRecordList)
#include "tst_recordlist.moc"
