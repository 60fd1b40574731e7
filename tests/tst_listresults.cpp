// The statements the lists, the counts, the searches and the counter's member look-up run give exactly
// the rows, the order and the counts of the plain statements they stand for. The plain statements are
// kept here as the reference: each joins and counts the straightforward way, walking every rental.

#include <QtTest>

#include "catalogue/BookSearch.h"
#include "data/Dates.h"
#include "data/NameSearch.h"
#include "data/Numbers.h"
#include "data/SettingKeys.h"
#include "data/TextGrams.h"
#include "data/Words.h"
#include "demo-shop/DemoShop.h"
#include "lists/ListCounts.h"
#include "lists/ListPageReader.h"
#include "lists/ListPaging.h"
#include "lists/ListStatements.h"
#include "members/MemberSearch.h"
#include "rentals/MemberRentals.h"
#include "rentals/RentRules.h"
#include "rentals/RentalCounter.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2026, 3, 10);

// The reference statements.
const QString kRentalFields =
    u"SELECT zjk.hyid, hyk.hyxm, hyk.hylx, %1, tsk.sm, zjk.jsrq, zjk.hsrq, zjk.zjts, zjk.rzj, zjk.hjzj, "
    "zjk.bsyj, zjk.hf, zjk.qf FROM zjk, tsk, hyk WHERE hyk.hyid = zjk.hyid AND zjk.tsid = tsk.tsid"_s;
const QString kWholeRentalList = kRentalFields.arg(u"zjk.tsid"_s);
const QString kFilteredRentalList = kRentalFields.arg(u"tsk.tsid"_s);
const QString kJoinedCount =
    u"SELECT COUNT(*) FROM zjk, tsk, hyk WHERE hyk.hyid = zjk.hyid AND zjk.tsid = tsk.tsid"_s;
const QString kRentalFilters[] = {u"zjk.hf = '已还'"_s, u"zjk.hf = '未还'"_s, u"zjk.qf = '已清'"_s,
                                  u"zjk.qf = '未清'"_s, u"zjk.qf = '未清' AND zjk.hf = '已还'"_s};

qint64 Count(Database& db, const QString& sql, const QVariantList& params = {}) {
    const ResultSet result = db.Query(sql, params);
    if (!result.ok()) qFatal("reference statement failed: %s", qPrintable(db.lastError()));
    return result.ReadField(1).toLongLong();
}

// Every field of every row, as the list shows them, and the row's record; a page that could not be read
// as its failure, which matches no page.
QStringList Rows(const Result<QVector<ListRow>>& page) {
    if (!page.ok()) return {u"failed: "_s + page.failure().describe()};
    QStringList lines;
    for (const ListRow& row : page.value())
        lines << row.fields.join(u'|') + u" #"_s + row.key + u" @"_s + QString::number(row.icon);
    return lines;
}

// The reference page: the plain statement with its order, limit and offset.
QStringList ReferencePage(Database& db, const QString& sql, const ListSource& source, qint64 first,
                          qint64 count, const QVariantList& params = {}) {
    ListSource plain = source;
    plain.rows = {sql, params};
    plain.keys = {};
    return Rows(ListPageReader::Read(db, plain, first, count));
}

// The book and member counts the lists and their counts panels show, each against the plain count of the
// records; empty when all agree, else every one that differs.
QString BookAndMemberCountsDiffer(Database& db, const QDate& newSince) {
    QStringList differ;
    auto compare = [&](const QString& what, const QString& got, qint64 want) {
        if (got != QString::number(want)) differ << u"%1: %2, not %3"_s.arg(what, got).arg(want);
    };
    const struct {
        ListKind kind;
        QString table;
        QString conditions[5];
    } lists[] = {
        {ListKind::Books,
         u"tsk"_s,
         {u"1"_s, u"cjh = '出借'"_s, u"cjh = '在库'"_s, u"cjh = '丢失'"_s, u"rkrq > ?"_s}},
        {ListKind::Members,
         u"hyk"_s,
         {u"1"_s, u"hylx = '初级会员'"_s, u"hylx = '中级会员'"_s, u"hylx = '高级会员'"_s,
          u"hylx = 'VIP会员'"_s}},
    };
    for (const auto& list : lists) {
        const QString name = ListModeWord(list.kind);
        const QString plain = u"SELECT COUNT(*) FROM %1 WHERE "_s.arg(list.table);
        compare(name + u" list"_s,
                QString::number(ListPaging::CountRows(db, ListStatements::ModeSource(list.kind).counted)),
                Count(db, plain + u"1"_s));
        const QStringList panel = ListCounts::Read(db, list.kind, newSince);
        for (int box = 1; box <= 5; ++box) {
            const QString& condition = list.conditions[box - 1];
            const QVariantList params = condition.contains(u'?') ? QVariantList{newSince} : QVariantList{};
            const qint64 want = Count(db, plain + condition, params);
            const ListSource filter = ListStatements::FilterSource(list.kind, box, newSince);
            compare(u"%1 filter %2"_s.arg(name).arg(box),
                    QString::number(ListPaging::CountRows(db, filter.counted)), want);
            // The panel's first book count is of the books in one of the three states.
            const qint64 panelWant = list.kind == ListKind::Books && box == 1
                                         ? Count(db, plain + u"cjh IN ('出借', '在库', '丢失')"_s)
                                         : want;
            compare(u"%1 panel %2"_s.arg(name).arg(box), panel.value(box - 1), panelWant);
        }
    }
    return differ.join(u"; "_s);
}

// Shops of two sizes, each made awkward for the statements: books and members deleted while rentals of
// theirs remain, a rental renumbered to a member in other letter case, a rental of a number never on
// record, rentals whose state words differ in case, and a settled rental deleted.
void Roughen(Database& db) {
    const QStringList steps = {
        u"DELETE FROM tsk WHERE id IN (SELECT id FROM tsk ORDER BY id LIMIT 3 OFFSET 11)"_s,
        u"DELETE FROM hyk WHERE id IN (SELECT id FROM hyk ORDER BY id LIMIT 2 OFFSET 5)"_s,
        u"UPDATE zjk SET hyid = lower(hyid) WHERE id IN (SELECT id FROM zjk ORDER BY id LIMIT 4 OFFSET 40)"_s,
        u"UPDATE zjk SET tsid = 'NO-SUCH-BOOK' WHERE id = (SELECT id FROM zjk ORDER BY id LIMIT 1 OFFSET 77)"_s,
        u"INSERT INTO zjk (hyid, tsid, jsrq, hf, qf, xjs) SELECT 'NOBODY', tsid, '2026-03-01', '未还', "
        u"'未清', "
        "'旧' FROM tsk ORDER BY id LIMIT 1"_s,
        u"UPDATE tsk SET tsid = tsid || 'X' WHERE id = (SELECT id FROM tsk ORDER BY id LIMIT 1 OFFSET 30)"_s,
        u"DELETE FROM zjk WHERE id IN (SELECT id FROM zjk WHERE qf = '已清' ORDER BY id LIMIT 5)"_s,
        u"UPDATE zjk SET hf = '已还', qf = '未清', hsrq = '2026-03-09' "
        "WHERE id IN (SELECT id FROM zjk WHERE hf = '未还' ORDER BY id LIMIT 3)"_s,
        // Words an import may have stored: a level in other letter case, no level, an empty one, a state
        // with a space after it, a state of letters in two cases.
        u"UPDATE hyk SET hylx = 'vip会员' WHERE id IN (SELECT id FROM hyk ORDER BY id LIMIT 3 OFFSET 20)"_s,
        u"UPDATE hyk SET hylx = NULL WHERE id IN (SELECT id FROM hyk ORDER BY id LIMIT 2 OFFSET 30)"_s,
        u"UPDATE hyk SET hylx = '' WHERE id = (SELECT id FROM hyk ORDER BY id LIMIT 1 OFFSET 40)"_s,
        u"UPDATE tsk SET cjh = '出借 ' WHERE id = (SELECT id FROM tsk ORDER BY id LIMIT 1 OFFSET 50)"_s,
        u"UPDATE tsk SET cjh = 'Out' WHERE id = (SELECT id FROM tsk ORDER BY id LIMIT 1 OFFSET 60)"_s,
        u"UPDATE tsk SET cjh = 'OUT' WHERE id = (SELECT id FROM tsk ORDER BY id LIMIT 1 OFFSET 61)"_s,
    };
    for (const QString& sql : steps) {
        if (!db.Execute(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(db.lastError()));
    }
}

// The counter's look-up of every member with unpaid rentals gives the rows, the order, the days and the
// rents of the plain statement, under billing rules that ask for the same-day counts of old and new books
// (the day's count itself as the old books' period in mode 2).
void CompareMemberLookUps(TestShop& shop) {
    Database& db = shop.db();
    shop.settings().WriteSetting(SettingKeys::NewBookCount, u"2"_s);
    shop.settings().WriteSetting(SettingKeys::NewBookPeriod, u"3"_s);
    for (const QString& mode : {u"1"_s, u"2"_s}) {
        shop.settings().WriteSetting(SettingKeys::BillingMode, mode);
        ResultSet owing = db.Query(u"SELECT DISTINCT hyid FROM zjk WHERE qf = '未清' ORDER BY hyid"_s);
        QVERIFY(owing.rowCount() > 0);
        for (; !owing.AtEnd(); owing.MoveNext()) {
            const QString number = owing.FieldText(1);
            ResultSet expected = db.Query(
                u"SELECT zjk.id, zjk.tsid, tsk.sm, zjk.jsrq, zjk.rzj, zjk.bsyj, zjk.xjs, tsk.rkrq, zjk.hf, "
                "zjk.zjts, zjk.hjzj FROM zjk, tsk WHERE zjk.tsid = tsk.tsid AND zjk.qf = '未清' "
                "AND zjk.hyid = ? ORDER BY CASE zjk.hf WHEN '未还' THEN 0 ELSE 1 END, zjk.jsrq, "
                "CASE zjk.xjs WHEN '新' THEN 0 WHEN '旧' THEN 1 ELSE 2 END, zjk.id"_s,
                {number});
            const Result<QVector<RentalListRow>> loaded =
                MemberRentals::Load(db, shop.settings(), number, kToday);
            QVERIFY(loaded.ok());
            QCOMPARE(loaded->size(), expected.rowCount());
            for (const RentalListRow& row : loaded.value()) {
                const bool old = expected.FieldText(7) == Words::OldBook;
                const QString kind = old ? u"旧"_s : u"新"_s;
                const QDate lent = expected.ReadField(4).toDate();
                QString days = expected.FieldText(10), rent = expected.FieldText(11);
                if (expected.FieldText(9) != Words::Returned) {
                    const long long period = BillingPeriod(shop.settings(), kind, [&] {
                        return Count(db,
                                     u"SELECT count(*) FROM zjk WHERE xjs = ? AND hyid = ? AND jsrq = ?"_s,
                                     {kind, number, lent});
                    });
                    const AccruedRentResult accrued = AccruedRent(expected.Number(5), lent, kToday, period);
                    days = QString::number(accrued.days);
                    rent = PlainNumberText(accrued.rent.toDouble());
                }
                const QStringList want = {expected.FieldText(1),
                                          expected.FieldText(2),
                                          expected.FieldText(3),
                                          expected.FieldText(4),
                                          expected.FieldText(5),
                                          days,
                                          rent,
                                          expected.FieldText(6),
                                          expected.FieldText(9),
                                          old ? u"old"_s : u"new"_s};
                const QStringList got = {row.recordText().trimmed(),
                                         row.bookNumber,
                                         row.title,
                                         row.rentalDate,
                                         row.dailyRentText(),
                                         row.daysText(),
                                         row.rentText(),
                                         row.depositText(),
                                         row.returnState,
                                         row.old ? u"old"_s : u"new"_s};
                QCOMPARE(got, want);
                expected.MoveNext();
            }
            // Read with the titles of the first rows only, the others read a range at a time.
            Result<QVector<RentalListRow>> part = MemberRentals::Load(db, shop.settings(), number, kToday, 2);
            QVERIFY(part.ok());
            QCOMPARE(part->size(), loaded->size());
            for (qsizetype r = 0; r < part->size(); ++r) {
                QCOMPARE(part->at(r).titled, r < 2);
                if (r >= 2) QVERIFY(part->at(r).title.isEmpty());
            }
            QVERIFY(MemberRentals::ReadTitles(db, part.value(), 3, 4).ok());
            QVERIFY(MemberRentals::ReadTitles(db, part.value(), 0, -1).ok());
            for (qsizetype r = 0; r < part->size(); ++r) {
                QVERIFY(part->at(r).titled);
                QCOMPARE(part->at(r).title, loaded->at(r).title);
            }
        }
    }
}

// Every row of a result, its fields joined; a statement that failed as its error, which matches no rows.
QStringList AllRows(Database& db, const QString& sql, const QVariantList& params) {
    const ResultSet rows = db.Query(sql, params);
    if (!rows.ok()) return {u"failed: "_s + db.lastError()};
    QStringList lines;
    for (ResultSet all = rows; !all.AtEnd(); all.MoveNext()) {
        QStringList fields;
        for (int i = 1; i <= all.fieldCount(); ++i) fields << all.FieldText(i);
        lines << fields.join(u'|');
    }
    return lines;
}

QStringList AllRows(const SearchResult& found) {
    if (!found.ok()) return {u"failed: "_s + found.failure().describe()};
    QStringList lines;
    for (ResultSet all = found.value(); !all.AtEnd(); all.MoveNext()) {
        QStringList fields;
        for (int i = 1; i <= all.fieldCount(); ++i) fields << all.FieldText(i);
        lines << fields.join(u'|');
    }
    return lines;
}

// The rows of the search index that differ from what the records hold now, both ways; 0 when it is in step.
qint64 SearchIndexRowsAmiss(Database& db) {
    qint64 amiss = 0;
    for (const char* table : {"tssy", "hysy"}) {
        const QString kept = u"SELECT f, g, id FROM %1"_s.arg(QLatin1String(table));
        const QString expected = TextGrams::ExpectedRows(table);
        amiss += Count(db, u"SELECT COUNT(*) FROM (%1 EXCEPT SELECT * FROM (%2))"_s.arg(kept, expected)) +
                 Count(db, u"SELECT COUNT(*) FROM (SELECT * FROM (%2) EXCEPT %1)"_s.arg(kept, expected));
    }
    return amiss;
}

}  // namespace

class TestListResults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shopsAnswerAsThePlainStatements_data();
    void shopsAnswerAsThePlainStatements();
    void memberLookUpCountsEveryRentalOfTheDay();
    void memberLookUpTitlesFollowTheBooks();
    void countsFollowEveryWrite();
    void deepPagesFollowEveryWrite();
    void searchTextTooLongIsRefused();
    void searchesOfOddTextsAnswerAsThePlainStatements();
};

void TestListResults::shopsAnswerAsThePlainStatements_data() {
    QTest::addColumn<int>("books");
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("rentals");
    QTest::addColumn<bool>("rough");
    QTest::newRow("小书店") << 200 << 150 << 1000 << false;
    QTest::newRow("小书店，删过记录") << 200 << 150 << 1000 << true;
    QTest::newRow("中等书店，删过记录") << 3000 << 2000 << 30000 << true;
}

void TestListResults::shopsAnswerAsThePlainStatements() {
    QFETCH(int, books);
    QFETCH(int, members);
    QFETCH(int, rentals);
    QFETCH(bool, rough);
    TestShop shop(kToday);
    Database& db = shop.db();
    QString error;
    QVERIFY2(DemoShop::Fill(db, {books, members, rentals}, kToday, 11, false, &error), qPrintable(error));
    if (rough) Roughen(db);
    const QDate newSince = ListStatements::NewBookBound(shop.settings(), shop.clock().now());
    const int page = 23;

    // The counts panel over every rental on record.
    const QStringList counts = ListCounts::Read(db, ListKind::Rentals, newSince);
    const QStringList expectedCounts = {
        QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE hf = '已还'"_s)),
        QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE hf = '未还'"_s)),
        QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE qf = '已清'"_s)),
        QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE qf = '未清'"_s)),
        QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE qf = '未清' AND hf = '已还'"_s))};
    QCOMPARE(counts, expectedCounts);
    // The book and member lists and panels, over the records.
    QCOMPARE(BookAndMemberCountsDiffer(db, newSince), QString());

    // The whole rental list: the scroll bar's count, the rows listed, and pages anywhere.
    const ListSource whole = ListStatements::ModeSource(ListKind::Rentals);
    QCOMPARE(ListPaging::CountRows(db, whole.counted), Count(db, u"SELECT COUNT(*) FROM zjk"_s));
    const qint64 listed = ListPaging::CountRows(db, whole.listed);
    QCOMPARE(listed, Count(db, kJoinedCount));
    if (rough) QVERIFY(listed < Count(db, u"SELECT COUNT(*) FROM zjk"_s));
    auto comparePages = [&](const ListSource& source, const QString& reference, qint64 total) {
        for (qint64 first : {qint64(1), qint64(2), total / 3, total / 2, total / 2 + 1, total - page,
                             total - page + 2, total, total + 5}) {
            if (first < 1) continue;
            QCOMPARE(Rows(ListPageReader::Read(db, source, first, page, total)),
                     ReferencePage(db, reference, source, first, page));
        }
    };
    comparePages(whole, kWholeRentalList, listed);

    // Each rental filter: its count and its pages.
    for (int box = 1; box <= 5; ++box) {
        const QString condition = kRentalFilters[box - 1];
        const ListSource filter = ListStatements::FilterSource(ListKind::Rentals, box, newSince);
        const qint64 total = ListPaging::CountRows(db, filter.counted);
        QCOMPARE(total, Count(db, kJoinedCount + u" AND "_s + condition));
        comparePages(filter, kFilteredRentalList + u" AND "_s + condition, total);
    }

    // The side search of the rental list, all rows of each, in order.
    const QString title = db.Query(u"SELECT sm FROM tsk ORDER BY id LIMIT 1 OFFSET 17"_s).FieldText(1);
    const QString name = db.Query(u"SELECT hyxm FROM hyk ORDER BY id LIMIT 1 OFFSET 9"_s).FieldText(1);
    const QString member = db.Query(u"SELECT hyid FROM zjk ORDER BY id LIMIT 1 OFFSET 40"_s).FieldText(1);
    const QString book = db.Query(u"SELECT tsid FROM zjk ORDER BY id LIMIT 1 OFFSET 99"_s).FieldText(1);
    const struct {
        int item;
        QString field;
        QString text;
    } searches[] = {
        {24, u"tsk.sm"_s, title.left(1)},
        {24, u"tsk.sm"_s, title},
        {24, u"tsk.sm"_s, u"没有这样的书"_s},
        {24, u"tsk.sm"_s, u"_"_s},
        {21, u"zjk.hyid"_s, member.toLower()},
        {21, u"zjk.hyid"_s, member.right(2)},
        {21, u"zjk.hyid"_s, u"nobody"_s},
        {22, u"zjk.tsid"_s, book.toLower()},
        {22, u"zjk.tsid"_s, u"%"_s},
        {22, u"zjk.tsid"_s, u"no-such"_s},
        {23, u"hyk.hyxm"_s, name},
        {23, u"hyk.hyxm"_s, name.left(1)},
    };
    for (const auto& search : searches) {
        // Both ways of finding the rentals give the same rows.
        for (ListStatements::SearchPlan plan :
             {ListStatements::SearchPlan::ByRecords, ListStatements::SearchPlan::ByRentals}) {
            const ListSource source = ListStatements::SearchSource(search.item, search.text, plan);
            const QVariantList pattern = {u"%"_s + search.text + u"%"_s};
            const QString reference = kFilteredRentalList + u" AND %1 LIKE ?"_s.arg(search.field);
            for (qint64 count : {qint64(0), qint64(page)}) {
                const QStringList found = Rows(ListPageReader::Read(db, source, 1, count));
                QCOMPARE(found, ReferencePage(db, reference, source, 1, count, pattern));
            }
        }
    }
    // Every book's number holds TS: its rentals are walked; no book holds the text: its books are looked for.
    QCOMPARE(ListStatements::ChooseSearchPlan(db, 22, u"ts"_s), ListStatements::SearchPlan::ByRentals);
    QCOMPARE(ListStatements::ChooseSearchPlan(db, 24, u"没有这样的书"_s),
             ListStatements::SearchPlan::ByRecords);

    // The counter's member look-up of every member with unpaid rentals.
    CompareMemberLookUps(shop);
}

void TestListResults::memberLookUpCountsEveryRentalOfTheDay() {
    // The same-day counts of the billing period take in every rental of the member's day and kind,
    // whatever its state, from the first to the last day of the books still out; days stored in other
    // forms count as the plain statement counts them.
    TestShop shop(kToday);
    Database& db = shop.db();
    for (int i = 1; i <= 12; ++i) shop.addBook(u"B%1"_s.arg(i), u"书%1"_s.arg(i));
    shop.addMember(u"M1"_s, u"张三"_s);
    shop.addMember(u"M2"_s, u"李四"_s);
    const QStringList rentals = {
        // Two old books out on the first day, and a new one of the member's number in other letter case.
        u"'M1', 'B1', '2026-03-01', '未还', '未清', '旧'"_s,
        u"'M1', 'B2', '2026-03-01', '未还', '未清', '旧'"_s,
        u"'m1', 'B3', '2026-03-01', '未还', '未清', '新'"_s,
        // Paid before the first day out, and returned and owed.
        u"'M1', 'B4', '2026-02-01', '已还', '已清', '旧'"_s,
        u"'M1', 'B4', '2026-03-02', '已还', '未清', '旧'"_s,
        // One out and one paid of the same day and kind.
        u"'M1', 'B5', '2026-03-03', '未还', '未清', '旧'"_s,
        u"'M1', 'B6', '2026-03-03', '已还', '已清', '旧'"_s,
        // Days stored with a time, unpadded or not at all, beside paid rentals of those days.
        u"'M1', 'B7', '2026-03-05 09:30:00', '未还', '未清', '旧'"_s,
        u"'M1', 'B6', '2026-03-05', '已还', '已清', '旧'"_s,
        u"'M1', 'B8', '2026-3-6', '未还', '未清', '旧'"_s,
        u"'M1', 'B6', '2026-03-06', '已还', '已清', '旧'"_s,
        u"'M1', 'B9', NULL, '未还', '未清', '旧'"_s,
        // The last day out: a new book out and a paid one, and a day after it; a book never on record;
        // another member's rental of the first day.
        u"'M1', 'B11', '2026-03-08', '未还', '未清', '新'"_s,
        u"'M1', 'B6', '2026-03-08', '已还', '已清', '新'"_s,
        u"'M1', 'B6', '2026-03-09', '已还', '已清', '新'"_s,
        u"'M1', 'B99', '2026-03-04', '未还', '未清', '旧'"_s,
        u"'M2', 'B12', '2026-03-01', '未还', '未清', '旧'"_s,
    };
    for (const QString& values : rentals)
        QVERIFY(
            db.Execute(u"INSERT INTO zjk (hyid, tsid, jsrq, hf, qf, xjs, rzj, bsyj, zjts, hjzj) "
                       "VALUES (%1, 0.5, 10, 2, 1)"_s.arg(values)));
    CompareMemberLookUps(shop);
    if (QTest::currentTestFailed()) return;
    // In mode 2 (left set) the first day's two old books bill by periods of two days, as does the old
    // book out beside a paid one; the last day's new book with the paid one by three (新书计费天数).
    const Result<QVector<RentalListRow>> rows = MemberRentals::Load(db, shop.settings(), u"M1"_s, kToday);
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), 9);
    QHash<QString, QString> rents;
    for (const RentalListRow& row : rows.value()) rents.insert(row.bookNumber, row.rentText());
    QCOMPARE(rents.value(u"B1"_s), u"2.5"_s);   // 9 days: 5 periods
    QCOMPARE(rents.value(u"B5"_s), u"2"_s);     // 7 days: 4 periods
    QCOMPARE(rents.value(u"B11"_s), u"0.5"_s);  // 2 days: 1 period
}

// The titles are found by book number as the books compare them (letters in either case); a book gone
// since the rows were read leaves its row without a title, and a statement that fails is a failure.
void TestListResults::memberLookUpTitlesFollowTheBooks() {
    TestShop shop(kToday);
    Database& db = shop.db();
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    for (const QString& book : {u"B1"_s, u"B2"_s, u"B3"_s}) QVERIFY(shop.addBook(book, u"书"_s + book) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"b1"_s, kToday.addDays(-3)) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B2"_s, kToday.addDays(-2)) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B3"_s, kToday.addDays(-1)) > 0);
    Result<QVector<RentalListRow>> rows = MemberRentals::Load(db, shop.settings(), u"M1"_s, kToday, 1);
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), 3);
    QCOMPARE(rows->at(0).title, u"书B1"_s);

    QVERIFY(db.Execute(u"DELETE FROM tsk WHERE tsid = 'B2'"_s));
    db.setStatementGate([](const QString& sql) { return sql.contains(u"FROM tsk"_s) ? 10 : 0; });
    const Result<> failed = MemberRentals::ReadTitles(db, rows.value(), 1, 2);
    QVERIFY(failed.failedWith(MemberRentals::LoadCase::Titles));
    QCOMPARE(failed.kind(), FailureKind::Database);
    QVERIFY(!rows->at(1).titled);
    db.setStatementGate({});
    QVERIFY(MemberRentals::ReadTitles(db, rows.value(), 1, 2).ok());
    QVERIFY(rows->at(1).titled);
    QCOMPARE(rows->at(1).title, QString());
    QCOMPARE(rows->at(2).title, u"书B3"_s);
    // Read again, the rental of the book gone is left out.
    const Result<QVector<RentalListRow>> again = MemberRentals::Load(db, shop.settings(), u"M1"_s, kToday);
    QVERIFY(again.ok());
    QCOMPARE(again->size(), 2);
    QCOMPARE(again->at(1).title, u"书B3"_s);
}

void TestListResults::countsFollowEveryWrite() {
    // The kept counts and missing numbers stay true through inserts, state changes, renumbering and
    // deletes of rentals, books and members, whatever the letter case of the words, and through writes
    // undone.
    TestShop shop(kToday);
    Database& db = shop.db();
    shop.addBook(u"B1"_s, u"围城"_s);
    shop.addBook(u"B2"_s, u"边城"_s);
    shop.addMember(u"M1"_s, u"张三"_s);
    shop.addMember(u"M2"_s, u"李四"_s);
    shop.addRental(u"M1"_s, u"B1"_s, kToday.addDays(-3));
    shop.addRental(u"m2"_s, u"b2"_s, kToday.addDays(-2));
    shop.addRental(u"M9"_s, u"B1"_s, kToday.addDays(-1));  // a member never on record
    const QDate newSince = ListStatements::NewBookBound(shop.settings(), shop.clock().now());
    const ListSource whole = ListStatements::ModeSource(ListKind::Rentals);
    auto check = [&](const char* step) {
        const QStringList expected = {
            QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE hf = '已还'"_s)),
            QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE hf = '未还'"_s)),
            QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE qf = '已清'"_s)),
            QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE qf = '未清'"_s)),
            QString::number(Count(db, u"SELECT COUNT(*) FROM zjk WHERE qf = '未清' AND hf = '已还'"_s))};
        QVERIFY2(ListCounts::Read(db, ListKind::Rentals, newSince) == expected, step);
        QVERIFY2(ListPaging::CountRows(db, whole.counted) == Count(db, u"SELECT COUNT(*) FROM zjk"_s), step);
        QVERIFY2(ListPaging::CountRows(db, whole.listed) == Count(db, kJoinedCount), step);
        for (int box = 1; box <= 5; ++box)
            QVERIFY2(ListPaging::CountRows(
                         db, ListStatements::FilterSource(ListKind::Rentals, box, newSince).counted) ==
                         Count(db, kJoinedCount + u" AND "_s + kRentalFilters[box - 1]),
                     step);
        const QString differ = BookAndMemberCountsDiffer(db, newSince);
        QVERIFY2(differ.isEmpty(), qPrintable(QLatin1String(step) + u": "_s + differ));
    };
    check("rented");
    QVERIFY(db.Execute(u"UPDATE zjk SET hf = '已还' WHERE tsid = 'B1'"_s));
    check("returned");
    QVERIFY(db.Execute(u"UPDATE zjk SET qf = '已清' WHERE hyid = 'M1'"_s));
    check("paid");
    QVERIFY(db.Execute(u"UPDATE zjk SET hf = '未還', qf = 'x' WHERE hyid = 'm2'"_s));
    check("other words");
    QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES ('m9', '王五')"_s));
    check("the missing member registered");
    QVERIFY(db.Execute(u"UPDATE tsk SET tsid = 'B3' WHERE tsid = 'B2'"_s));
    check("a book renumbered");
    QVERIFY(db.Execute(u"UPDATE zjk SET tsid = 'B4' WHERE hyid = 'M1'"_s));
    check("a rental renumbered");
    QVERIFY(db.Execute(u"DELETE FROM hyk WHERE hyid = 'M1'"_s));
    check("a member deleted");
    QVERIFY(db.Execute(u"INSERT INTO tsk (tsid, sm) VALUES ('b4', '城南旧事')"_s));
    check("the missing book stocked");
    QVERIFY(db.Execute(u"DELETE FROM zjk WHERE qf = '已清'"_s));
    check("settled");
    QVERIFY(db.Execute(u"DELETE FROM zjk"_s));
    check("none left");

    // Book states and member levels, also words an import may have stored.
    QVERIFY(db.Execute(u"UPDATE tsk SET cjh = '丢失' WHERE tsid = 'B1'"_s));
    check("a book lost");
    QVERIFY(
        db.Execute(u"INSERT INTO tsk (tsid, sm, cjh) VALUES ('B5', '呐喊', 'out'), ('B6', '彷徨', 'OUT'), "
                   "('B7', '野草', '出借 ')"_s));
    check("books of odd states stocked");
    QVERIFY(db.Execute(u"UPDATE tsk SET cjh = 'Out' WHERE tsid = 'B5'"_s));
    check("a state's letter case changed");
    QVERIFY(db.Execute(u"UPDATE tsk SET cjh = '出借' WHERE cjh = 'OUT'"_s));
    check("odd states put right");
    QVERIFY(db.Execute(u"DELETE FROM tsk WHERE tsid = 'B7'"_s));
    check("a book deleted");
    QVERIFY(db.Execute(u"UPDATE hyk SET hylx = 'vip会员' WHERE hyid = 'M2'"_s));
    check("a level changed, in other letter case");
    QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES ('M3', '赵六'), ('M4', '钱七')"_s));
    check("members without a level");
    QVERIFY(db.Execute(u"UPDATE hyk SET hylx = '' WHERE hyid = 'M3'"_s));
    check("an empty level");
    QVERIFY(db.Execute(u"UPDATE hyk SET hylx = NULL WHERE hyid = 'M2'"_s));
    check("a level taken away");
    QVERIFY(db.Execute(u"UPDATE hyk SET hylx = '高级会员' WHERE hylx IS NULL"_s));
    check("levels given");

    // Writes undone: a transaction rolled back, and statements that fail half-way (the second row's number
    // is taken).
    {
        TransactionGuard guard(db);
        QVERIFY(guard.started());
        QVERIFY(db.Execute(u"INSERT INTO tsk (tsid, sm, cjh) VALUES ('B8', '朝花夕拾', '丢失')"_s));
        QVERIFY(db.Execute(u"UPDATE tsk SET cjh = '在库'"_s));
        QVERIFY(db.Execute(u"DELETE FROM hyk WHERE hyid = 'M2'"_s));
        QVERIFY(db.Execute(u"UPDATE hyk SET hylx = 'VIP会员'"_s));
        check("inside a transaction");
    }
    check("the transaction rolled back");
    QVERIFY(!db.Execute(
        u"INSERT INTO tsk (tsid, sm, cjh) VALUES ('B9', '朝花夕拾', '丢失'), ('b5', '故事新编', '丢失')"_s));
    check("a failed insert");
    QVERIFY(!db.Execute(u"UPDATE hyk SET hylx = '中级会员', hyid = 'M8' WHERE hyid IN ('M2', 'M3')"_s));
    check("a failed change");
}

void TestListResults::deepPagesFollowEveryWrite() {
    // A page deep in a list read after a write, by this connection or another one, shows the rows a fresh
    // read shows, though the pages read before the write were found from keys kept then (and moved along
    // with this connection's own writes since).
    TestShop shop(kToday);
    Database& db = shop.db();
    QString error;
    QVERIFY2(DemoShop::Fill(db, {2600, 2400, 6000}, kToday, 7, false, &error), qPrintable(error));
    Database other;
    QVERIFY2(other.OpenDatabase(shop.context().databasePath(), u"7351"_s, &error), qPrintable(error));
    const QDate newSince = ListStatements::NewBookBound(shop.settings(), shop.clock().now());
    const int page = 30;
    const QString bookList =
        u"SELECT id, tsid, sm, smpy, rkrq, bb, lx, zj, dj, bjcs, zz, wz, bz, cjh FROM tsk"_s;
    const QString memberList =
        u"SELECT id, hyid, hyxm, xmpy, hyxb, hylx, zfje, jsbs, djrq, lxhm, yxzj, lxdz FROM hyk"_s;
    const struct {
        ListSource source;
        QString reference;
    } lists[] = {
        {ListStatements::ModeSource(ListKind::Rentals), kWholeRentalList},
        {ListStatements::FilterSource(ListKind::Rentals, 1, newSince),
         kFilteredRentalList + u" AND "_s + kRentalFilters[0]},
        {ListStatements::FilterSource(ListKind::Rentals, 3, newSince),
         kFilteredRentalList + u" AND "_s + kRentalFilters[2]},
        {ListStatements::ModeSource(ListKind::Books), bookList},
        {ListStatements::FilterSource(ListKind::Books, 3, newSince), bookList + u" WHERE cjh = '在库'"_s},
        {ListStatements::ModeSource(ListKind::Members), memberList},
    };
    auto check = [&](const char* step) {
        for (const auto& list : lists) {
            const qint64 total = ListPaging::CountRows(
                db, list.source.listed.isEmpty() ? list.source.counted : list.source.listed);
            QVERIFY2(total == Count(db, u"SELECT COUNT(*) FROM (%1)"_s.arg(list.reference)),
                     qPrintable(u"%1: the count of %2"_s.arg(QLatin1String(step), list.reference)));
            QVERIFY2(
                total > 2000,
                qPrintable(u"%1: %2 rows in %3"_s.arg(QLatin1String(step)).arg(total).arg(list.reference)));
            // Without the count every page is read forwards, up to the end of the list and past it; with
            // it, on both sides of the rows of each kept key and from both ends.
            const qint64 unknown[] = {total + 1, total + 1001, 1000, 1001, total - 1000, total};
            for (qint64 first : unknown)
                QVERIFY2(Rows(ListPageReader::Read(db, list.source, first, page)) ==
                             ReferencePage(db, list.reference, list.source, first, page),
                         qPrintable(u"%1, row %2 of %3"_s.arg(QLatin1String(step)).arg(first).arg(total)));
            const qint64 known[] = {999, 1000, 1001, 2000, 2001, total / 2, total - page, total - 999, total};
            for (qint64 first : known)
                QVERIFY2(Rows(ListPageReader::Read(db, list.source, first, page, total)) ==
                             ReferencePage(db, list.reference, list.source, first, page),
                         qPrintable(
                             u"%1, row %2 of %3 (counted)"_s.arg(QLatin1String(step)).arg(first).arg(total)));
        }
    };
    auto early = [&](const QString& table, const QString& condition) {
        return Count(db, u"SELECT id FROM %1 WHERE %2 ORDER BY id LIMIT 1 OFFSET 20"_s.arg(table, condition));
    };
    auto number = [&](const QString& sql) { return db.Query(sql).FieldText(1); };
    const QString member = number(u"SELECT hyid FROM hyk ORDER BY id LIMIT 1"_s);

    check("as filled");
    QVERIFY(db.Execute(u"DELETE FROM zjk WHERE id = ?"_s, {early(u"zjk"_s, u"1"_s)}));
    check("an early rental deleted");
    QVERIFY(db.Execute(u"UPDATE zjk SET hf = '已还' WHERE id = ?"_s, {early(u"zjk"_s, u"hf = '未还'"_s)}));
    check("an early rental returned");
    // The rental of a kept key (the 1000th row of the whole list) leaves the list; then another connection
    // cuts it to 999 rows past a thousand, a page past its end is read, and two rentals come after it.
    QVERIFY(db.Execute(u"DELETE FROM zjk WHERE id = (SELECT id FROM (%1) LIMIT 1 OFFSET 999)"_s.arg(
        u"SELECT zjk.id AS id FROM zjk, tsk, hyk WHERE hyk.hyid = zjk.hyid AND zjk.tsid = tsk.tsid ORDER BY zjk.id"_s)));
    check("the rental of a kept key deleted");
    const qint64 whole = Count(db, kJoinedCount);
    QVERIFY(other.Execute(
        u"DELETE FROM zjk WHERE id IN (SELECT zjk.id FROM zjk, tsk, hyk WHERE hyk.hyid = zjk.hyid AND "
        "zjk.tsid = tsk.tsid ORDER BY zjk.id DESC LIMIT ?)"_s,
        {(whole + 1) % 1000}));
    QCOMPARE(Count(db, kJoinedCount) % 1000, 999);
    check("the newest rentals deleted by another connection");
    QVERIFY(shop.addRental(member, number(u"SELECT tsid FROM tsk ORDER BY id LIMIT 1"_s), kToday) > 0);
    check("a rental added");

    // The counter's own writes: a book lent (the rental appended, the book out of stock), taken back, its
    // rent owed and then paid.
    const ResultSet inStock =
        db.Query(u"SELECT tsid, rkrq FROM tsk WHERE cjh = '在库' ORDER BY tsid LIMIT 1 OFFSET 1500"_s);
    RentalCounter::RentOutRequest lending;
    lending.memberNumber = member;
    lending.bookNumber = inStock.FieldText(1);
    lending.dailyRentText = u"0.5"_s;
    lending.depositText = u"20"_s;
    lending.stocked = inStock.ReadField(2).toDate();
    lending.today = kToday;
    lending.operatorName = u"书店老板"_s;
    lending.when = kToday.startOfDay();
    const Result<RentalCounter::RentedOut> lent = RentalCounter::RentOut(db, shop.settings(), lending);
    QVERIFY(lent.ok());
    check("a book lent at the counter");
    RentalCounter::SettlementRequest taking;
    taking.memberNumber = member;
    taking.payment = PaymentChoice::Owe;
    taking.returning = {{lent->rentalId, lending.bookNumber, 1, Money::FromCents(50)}};
    taking.today = kToday;
    taking.operatorName = u"书店老板"_s;
    taking.when = kToday.startOfDay();
    QVERIFY(RentalCounter::ReturnAndSettle(db, taking).ok());
    check("the book taken back, its rent owed");
    RentalCounter::SettlementRequest paying = taking;
    paying.payment = PaymentChoice::Cash;
    paying.debts = paying.returning;
    paying.returning.clear();
    QVERIFY(RentalCounter::ReturnAndSettle(db, paying).ok());
    check("the rent paid");

    // Books and members: one renumbered into the middle of the book list, one stocked, one moved out of a
    // filter, a member deleted; each also moves the rental lists that leave out rentals without a record.
    QVERIFY(db.Execute(u"UPDATE tsk SET tsid = ? WHERE id = ?"_s,
                       {number(u"SELECT tsid FROM tsk ORDER BY tsid LIMIT 1 OFFSET 1700"_s) + u"~"_s,
                        early(u"tsk"_s, u"1"_s)}));
    check("an early book renumbered");
    QVERIFY(db.Execute(u"INSERT INTO tsk (tsid, sm) VALUES (?, '城南旧事')"_s,
                       {number(u"SELECT tsid FROM tsk ORDER BY tsid LIMIT 1 OFFSET 1200"_s) + u"a"_s}));
    check("a book stocked");
    QVERIFY(db.Execute(u"UPDATE tsk SET cjh = '丢失' WHERE id = ?"_s, {early(u"tsk"_s, u"cjh = '在库'"_s)}));
    check("a book lost");
    QVERIFY(db.Execute(u"DELETE FROM hyk WHERE id = ?"_s, {early(u"hyk"_s, u"1"_s)}));
    check("a member deleted");

    // Writes undone: a page read inside the transaction, and after it rolled back.
    {
        TransactionGuard guard(db);
        QVERIFY(guard.started());
        QVERIFY(db.Execute(u"DELETE FROM zjk WHERE id < ?"_s, {early(u"zjk"_s, u"1"_s)}));
        QVERIFY(db.Execute(u"DELETE FROM tsk WHERE id < ?"_s, {early(u"tsk"_s, u"1"_s)}));
        check("inside a transaction");
    }
    check("the transaction rolled back");
    // More changes than are followed one by one.
    QVERIFY(db.Execute(u"UPDATE tsk SET cjh = '在库' WHERE id % 2 = 0"_s));
    check("many books changed");

    QVERIFY(other.Execute(u"DELETE FROM zjk WHERE id = ?"_s, {early(u"zjk"_s, u"hf = '已还'"_s)}));
    check("an early rental deleted by another connection");
    QVERIFY(other.Execute(u"UPDATE zjk SET hf = '未还' WHERE id = ?"_s, {early(u"zjk"_s, u"hf = '已还'"_s)}));
    check("an early rental taken back by another connection");
}

void TestListResults::searchTextTooLongIsRefused() {
    TestShop shop(kToday);
    Database& db = shop.db();
    shop.addBook(u"B1"_s, u"围城"_s);
    shop.addMember(u"M1"_s, u"张三"_s);
    shop.addBook(u"B2"_s, u"城南旧事"_s);
    shop.addRental(u"M1"_s, u"B1"_s, kToday);
    const QString longest = QString(kLongestSearchText, QChar(0x57CE));  // 城: three bytes each
    const QString tooLong = longest + u"城"_s;
    const QString huge = QString(20000, QChar(0x57CE));

    // Up to the limit every text is searched (and matches nothing here); beyond it nothing is searched.
    for (SearchBy by : {SearchBy::Name, SearchBy::Initials}) {
        QVERIFY(Catalogue::SearchBooksInStock(db, by, longest).ok());
        QVERIFY(Members::SearchMembers(db, by, longest).ok());
        for (const QString& text : {tooLong, huge}) {
            const SearchResult books = Catalogue::SearchBooksInStock(db, by, text);
            QVERIFY(books.failedWith(SearchCase::TooLong));
            QCOMPARE(books.kind(), FailureKind::Refused);  // refused, not a failed statement
            QVERIFY(Members::SearchMembers(db, by, text).failedWith(SearchCase::TooLong));
        }
    }
    QCOMPARE(Catalogue::SearchBooksInStock(db, SearchBy::Name, u"城"_s).value().rowCount(), 1);
    QCOMPARE(SearchTextTooLongMessage(), u"查找的内容太长了！"_s);
    for (const auto& item : ListStatements::SearchItems(ListKind::Rentals)) {
        const ListSource source = ListStatements::SearchSource(item.number, longest);
        QVERIFY(!source.isEmpty());
        QVERIFY(db.Query(source.rows.sql, source.rows.params).ok());
        QVERIFY(ListStatements::SearchSource(item.number, huge).isEmpty());
    }
}

void TestListResults::searchesOfOddTextsAnswerAsThePlainStatements() {
    // Every search of the lists and the windows finds through the search index exactly the rows, in the
    // order, that LIKE '%text%' over every record finds, whatever the text: letter case, digits, one
    // character, wildcards, Chinese punctuation, a text longer than every title; on records written,
    // changed and deleted after the index was made.
    TestShop shop(kToday);
    Database& db = shop.db();
    const QString longTitle = QString(299, QChar(0x957F)) + u"尾"_s;  // 长…长尾, past the characters indexed
    const QStringList books[] = {
        {u"B-001"_s, u"Qt编程入门"_s}, {u"b-002"_s, u"QT编程"_s},  {u"TS0012"_s, u"围城"_s},
        {u"TS00123"_s, u"城南旧事"_s}, {u"X_1"_s, u"百分之%百"_s}, {u"TS9"_s, u"《红楼梦》（上）"_s},
        {u"TS8"_s, longTitle},         {u"TS7"_s, u"A"_s},         {u"TS6"_s, u"城"_s},
        {u"TS5"_s, u"旧城改造"_s},     {u"TS4"_s, u"将被改名"_s},  {u"TS3"_s, u"将被删去"_s},
    };
    for (const QStringList& book : books) QVERIFY(shop.addBook(book[0], book[1]) > 0);
    const QStringList members[] = {{u"HY001"_s, u"张三"_s},   {u"hy0012"_s, u"张三丰"_s},
                                   {u"HY9"_s, u"Li Ming"_s},  {u"HY8"_s, u"欧阳·娜娜"_s},
                                   {u"HY7"_s, u"将被删去"_s}, {u"HY6"_s, u"王五"_s}};
    for (const QStringList& member : members) QVERIFY(shop.addMember(member[0], member[1]) > 0);
    for (const auto& [member, book] : {std::pair{u"HY001"_s, u"B-001"_s}, std::pair{u"hy0012"_s, u"TS0012"_s},
                                       std::pair{u"HY9"_s, u"TS00123"_s}, std::pair{u"HY8"_s, u"X_1"_s},
                                       std::pair{u"HY6"_s, u"TS8"_s}, std::pair{u"HY001"_s, u"TS9"_s}})
        QVERIFY(shop.addRental(member, book, kToday.addDays(-3)) > 0);
    // Changed after the index was made: a title, a number's letter case, a pinyin, records deleted, a
    // member renumbered, a title taken away.
    for (const QString& sql :
         {u"UPDATE tsk SET sm = '新城记' WHERE tsid = 'TS4'"_s,
          u"UPDATE tsk SET tsid = 'ts0012' WHERE tsid = 'TS0012'"_s,
          u"UPDATE tsk SET smpy = 'XCGZ' WHERE tsid = 'TS5'"_s, u"DELETE FROM tsk WHERE tsid = 'TS3'"_s,
          u"DELETE FROM hyk WHERE hyid = 'HY7'"_s, u"UPDATE hyk SET hyid = 'HY0066' WHERE hyid = 'HY6'"_s,
          u"UPDATE tsk SET sm = NULL WHERE tsid = 'TS7'"_s})
        QVERIFY2(db.Execute(sql), qPrintable(db.lastError()));
    QCOMPARE(SearchIndexRowsAmiss(db), 0);

    const QString bookFields =
        u"SELECT id, tsid, sm, smpy, rkrq, bb, lx, zj, dj, bjcs, zz, wz, bz, cjh FROM tsk"_s;
    const QString memberFields =
        u"SELECT id, hyid, hyxm, xmpy, hyxb, hylx, zfje, jsbs, djrq, lxhm, yxzj, lxdz FROM hyk"_s;
    const struct {
        int item;
        QString reference;
    } items[] = {
        {1, bookFields + u" WHERE tsid LIKE ?"_s},
        {2, bookFields + u" WHERE smpy LIKE ?"_s},
        {3, bookFields + u" WHERE sm LIKE ?"_s},
        {11, memberFields + u" WHERE hyid LIKE ?"_s},
        {12, memberFields + u" WHERE xmpy LIKE ?"_s},
        {13, memberFields + u" WHERE hyxm LIKE ?"_s},
        {21, kFilteredRentalList + u" AND zjk.hyid LIKE ?"_s},
        {22, kFilteredRentalList + u" AND zjk.tsid LIKE ?"_s},
        {23, kFilteredRentalList + u" AND hyk.hyxm LIKE ?"_s},
        {24, kFilteredRentalList + u" AND tsk.sm LIKE ?"_s},
    };
    const QStringList texts = {
        u"qt"_s,
        u"QT编"_s,
        u"城"_s,
        u"城南"_s,
        u"0012"_s,
        u"TS001"_s,
        u"b-00"_s,
        u"B"_s,
        u"%"_s,
        u"_"_s,
        u"百分之%"_s,
        u"X_"_s,
        u"《红"_s,
        u"）"_s,
        u"·娜"_s,
        u"尾"_s,
        u"长长长"_s,
        longTitle,
        longTitle + u"！"_s,
        u"1"_s,
        u"t"_s,
        u"ng"_s,
        u"i m"_s,
        u"无此书"_s,
        u"张三"_s,
        u"三丰"_s,
        u"hy00"_s,
        u"hy0066"_s,
        u"删去"_s,
        u"被改名"_s,
        u"xcgz"_s,
        u"cgz"_s,
    };
    for (const auto& item : items) {
        for (const QString& text : texts) {
            for (ListStatements::SearchPlan plan :
                 {ListStatements::SearchPlan::ByRecords, ListStatements::SearchPlan::ByRentals}) {
                if (item.item < 20 && plan == ListStatements::SearchPlan::ByRentals)
                    continue;  // rentals alone
                const ListSource source = ListStatements::SearchSource(item.item, text, plan);
                const QVariantList pattern = {u"%"_s + text + u"%"_s};
                const QByteArray where = u"item %1, text %2"_s.arg(item.item).arg(text.left(12)).toUtf8();
                // Every row, then pages of two at the start, in the middle and at the end.
                const QStringList all = Rows(ListPageReader::Read(db, source, 1, 0));
                QVERIFY2(all == ReferencePage(db, item.reference, source, 1, 0, pattern), where.constData());
                for (qint64 first : {qint64(2), qint64(all.size() / 2), qint64(all.size() - 1)}) {
                    if (first < 1) continue;
                    QVERIFY2(Rows(ListPageReader::Read(db, source, first, 2)) ==
                                 ReferencePage(db, item.reference, source, first, 2, pattern),
                             where.constData());
                }
            }
        }
    }
    // Some texts must find something, so that the comparisons above are not of empty lists alone.
    QCOMPARE(Rows(ListPageReader::Read(db, ListStatements::SearchSource(3, u"尾"_s), 1, 0)).size(), 1);
    QCOMPARE(Rows(ListPageReader::Read(db, ListStatements::SearchSource(1, u"ts001"_s), 1, 0)).size(), 2);
    QCOMPARE(Rows(ListPageReader::Read(db, ListStatements::SearchSource(24, u"城"_s), 1, 0)).size(), 2);

    // The windows' searches: the copies in stock by title or pinyin, the members by name or pinyin.
    for (const QString& text : texts) {
        for (SearchBy by : {SearchBy::Name, SearchBy::Initials}) {
            const char* book = by == SearchBy::Name ? "sm" : "smpy";
            const char* member = by == SearchBy::Name ? "hyxm" : "xmpy";
            QCOMPARE(
                AllRows(Catalogue::SearchBooksInStock(db, by, text)),
                AllRows(
                    db,
                    u"SELECT id, tsid, sm, lx, wz FROM tsk WHERE cjh = '在库' AND %1 LIKE '%' || ? || '%' "
                    "ORDER BY tsid"_s.arg(QLatin1String(book)),
                    {text}));
            QCOMPARE(
                AllRows(Members::SearchMembers(db, by, text)),
                AllRows(db,
                        u"SELECT id, hyid, hyxm, hylx, zfje, lxhm FROM hyk WHERE %1 LIKE '%' || ? || '%' "
                        "ORDER BY hyid"_s.arg(QLatin1String(member)),
                        {text}));
        }
    }
}

QTEST_GUILESS_MAIN(TestListResults)
#include "tst_listresults.moc"
