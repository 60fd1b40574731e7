#include "lists/ListStatements.h"

#include <cmath>

#include "data/Database.h"
#include "data/NameSearch.h"
#include "data/Numbers.h"
#include "data/Settings.h"
#include "data/TextGrams.h"

namespace ListStatements {
namespace {

const QString kBookFields =
    QStringLiteral("SELECT id, tsid, sm, smpy, rkrq, bb, lx, zj, dj, bjcs, zz, wz, bz, cjh FROM tsk");
const QString kMemberFields =
    QStringLiteral("SELECT id, hyid, hyxm, xmpy, hyxb, hylx, zfje, jsbs, djrq, lxhm, yxzj, lxdz FROM hyk");
// Rentals whose member or book no longer exists drop out of the join.
const QString kRentalJoin = QStringLiteral("zjk, tsk, hyk WHERE hyk.hyid = zjk.hyid AND zjk.tsid = tsk.tsid");
// The whole rental list shows the book number as the rental holds it; its filters and the search show
// the book's own (the same number, perhaps in another letter case).
QString RentalFields(const char* bookNumber) {
    return QStringLiteral(
               "SELECT zjk.hyid, hyk.hyxm, hyk.hylx, %1, tsk.sm, zjk.jsrq, zjk.hsrq, zjk.zjts, zjk.rzj, "
               "zjk.hjzj, "
               "zjk.bsyj, zjk.hf, zjk.qf FROM ")
        .arg(QLatin1String(bookNumber));
}
const QString kRentalFields = RentalFields("zjk.tsid");
const QString kFilteredRentalFields = RentalFields("tsk.tsid");

// The book and member numbers that rentals hold without the book or member existing: the rentals the
// join leaves out. Read from the candidates the triggers keep (qsts, qshy), each checked by index, so
// that nothing walks the rentals; usually there are none.
const QString kMissingBooks = QStringLiteral(
    "SELECT tsid FROM qsts WHERE NOT EXISTS (SELECT 1 FROM tsk WHERE tsk.tsid = qsts.tsid) "
    "AND EXISTS (SELECT 1 FROM zjk WHERE zjk.tsid = qsts.tsid)");
const QString kMissingMembers = QStringLiteral(
    "SELECT hyid FROM qshy WHERE NOT EXISTS (SELECT 1 FROM hyk WHERE hyk.hyid = qshy.hyid) "
    "AND EXISTS (SELECT 1 FROM zjk WHERE zjk.hyid = qshy.hyid)");

// The rentals the join keeps, tested on the rental alone: when no number is missing (the usual case)
// the test is decided once for the whole statement and no rental's numbers are read.
const QString kJoinedRental =
    QStringLiteral("(NOT EXISTS (%1) OR zjk.tsid NOT IN (%1)) AND (NOT EXISTS (%2) OR zjk.hyid NOT IN (%2))")
        .arg(kMissingBooks, kMissingMembers);

// The number of rentals meeting a condition on hf and qf whose book and member both exist: the rows the
// rental join lists. The rentals of each state are counted in zjtj; those whose book or member is
// missing are found through the missing numbers' indexes. `condition` is written on the bare column
// names (it is also a condition on zjtj), `unindexed` is the same test with its columns kept off the
// indexes, so that the second count goes through the numbers' indexes.
QString JoinedRentalCount(const QString& condition = QString(), const QString& unindexed = QString()) {
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    const QString also = unindexed.isEmpty() ? QString() : unindexed + QStringLiteral(" AND ");
    return QStringLiteral(
               "SELECT (SELECT COALESCE(SUM(bs), 0) FROM zjtj%1) - (SELECT COUNT(*) FROM zjk WHERE %2("
               "tsid IN (%3) OR hyid IN (%4)))")
        .arg(where, also, kMissingBooks, kMissingMembers);
}

// Gives a list the keys of its rows: `order` of the rows of `table` (read from `from`, the table or an index
// of it) meeting `condition`, which is written on that table's columns alone.
ListSource WithKeys(ListSource source, const QString& table, const QString& from, const QString& condition,
                    const QVariantList& params) {
    source.keys = {QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(source.order, from, condition), params};
    source.keyTable = table;
    source.keyCondition = condition;
    return source;
}

// The record numbers of the rentals of a list, in the list's order, for skipping to a page without
// joining the rows skipped. `condition` picks the rentals by the index the statement walks.
ListSource WithRentalKeys(ListSource source, const QString& condition = QString()) {
    const QString where = condition.isEmpty() ? QString() : condition + QStringLiteral(" AND ");
    // The whole list walks the narrow index of the record numbers rather than the table.
    const QString from =
        condition.isEmpty() ? QStringLiteral("zjk INDEXED BY zjk_id") : QStringLiteral("zjk");
    return WithKeys(std::move(source), QStringLiteral("zjk"), from, where + kJoinedRental, {});
}

IconRules BookIcons() {
    return IconRules(0, {{QStringLiteral("cjh"), QStringLiteral("出借"), 1},
                         {QStringLiteral("cjh"), QStringLiteral("丢失"), 2}});
}
IconRules MemberIcons() {
    return IconRules(3, {{QStringLiteral("hylx"), QStringLiteral("中级会员"), 4},
                         {QStringLiteral("hylx"), QStringLiteral("高级会员"), 5},
                         {QStringLiteral("hylx"), QStringLiteral("VIP会员"), 6}});
}
IconRules RentalIcons() {
    return IconRules(7, {{QStringLiteral("qf"), QStringLiteral("已清"), 8}});
}

// Where a book list's count comes from: the books of each state kept in tstj (for no condition, or one on
// cjh alone, which reads the same on tstj), or the books themselves.
enum class BookCount { Kept, Walked };

// A book or member list pages by its keys: the rows skipped are read from the table's order alone (an
// index of it where there is one). Its statement always has a WHERE clause, for the page's bound.
ListSource Books(const QString& condition, const QVariantList& params, IconRules icons, BookCount count,
                 const QString& order = QStringLiteral("id")) {
    const QString where = condition.isEmpty() ? QStringLiteral("1") : condition;
    const QString counted = count == BookCount::Kept
                                ? QStringLiteral("SELECT COALESCE(SUM(bs), 0) FROM tstj WHERE ") + where
                                : QStringLiteral("SELECT COUNT(*) FROM tsk WHERE ") + where;
    return WithKeys({{kBookFields + QStringLiteral(" WHERE ") + where, params},
                     order,
                     {counted, params},
                     {},
                     std::move(icons),
                     QStringLiteral("tsid"),
                     {}},
                    QStringLiteral("tsk"), QStringLiteral("tsk"), where, params);
}

// Every condition of a member list is on hylx alone (or none), which reads the same on hytj, where the
// members of each level are kept.
ListSource Members(const QString& condition, IconRules icons) {
    const QString where = condition.isEmpty() ? QStringLiteral("1") : condition;
    return WithKeys({{kMemberFields + QStringLiteral(" WHERE ") + where, {}},
                     QStringLiteral("id"),
                     {QStringLiteral("SELECT COALESCE(SUM(rs), 0) FROM hytj WHERE ") + where, {}},
                     {},
                     std::move(icons),
                     QStringLiteral("hyid"),
                     {}},
                    QStringLiteral("hyk"), QStringLiteral("hyk"), where, {});
}

// A rental filter: `condition` as the count's index serves it, `unindexed` the same test with its
// columns kept off the indexes, and `rowCondition` the same test written so that the list is read in
// the order of the rentals rather than through an index that would have to be sorted (the + keeps an
// index off a column that most rentals share).
ListSource Rentals(const QString& condition, const QString& unindexed, const QString& rowCondition,
                   const QString& keyCondition, IconRules icons) {
    return WithRentalKeys({{kFilteredRentalFields + kRentalJoin + QStringLiteral(" AND ") + rowCondition, {}},
                           QStringLiteral("zjk.id"),
                           {JoinedRentalCount(condition, unindexed), {}},
                           {},
                           std::move(icons),
                           QStringLiteral("hyid"),
                           {}},
                          keyCondition);
}

}  // namespace

QString MissingBookNumbers() {
    return kMissingBooks;
}

QString MissingMemberNumbers() {
    return kMissingMembers;
}

ListSource ModeSource(ListKind kind) {
    switch (kind) {
        case ListKind::Books:
            return Books(QString(), {}, BookIcons(), BookCount::Kept, QStringLiteral("tsid"));
        case ListKind::Members:
            return Members(QString(), MemberIcons());
        case ListKind::Rentals:
            // The scroll bar counts every rental, also those the join leaves out.
            return WithRentalKeys({{kRentalFields + kRentalJoin, {}},
                                   QStringLiteral("zjk.id"),
                                   {QStringLiteral("SELECT COALESCE(SUM(bs), 0) FROM zjtj"), {}},
                                   {JoinedRentalCount(QString()), {}},
                                   RentalIcons(),
                                   QStringLiteral("hyid"),
                                   {}});
        case ListKind::None:
            break;
    }
    return {};
}

ListSource FilterSource(ListKind kind, int box, const QDate& newSince) {
    switch (kind) {
        case ListKind::Books:
            switch (box) {
                case 1:
                    return Books(QString(), {}, BookIcons(), BookCount::Kept);
                case 2:
                    return Books(QStringLiteral("cjh = '出借'"), {},
                                 IconRules(0, {{QStringLiteral("cjh"), QStringLiteral("出借"), 1}}),
                                 BookCount::Kept);
                case 3:
                    return Books(QStringLiteral("cjh = '在库'"), {}, IconRules(0), BookCount::Kept);
                case 4:
                    return Books(QStringLiteral("cjh = '丢失'"), {}, IconRules(2), BookCount::Kept);
                case 5:
                    return Books(QStringLiteral("rkrq > ?"), {newSince}, BookIcons(), BookCount::Walked);
            }
            break;
        case ListKind::Members:
            switch (box) {
                case 1:
                    return Members(QString(), MemberIcons());
                case 2:
                    return Members(QStringLiteral("hylx = '初级会员'"), IconRules(3));
                case 3:
                    return Members(QStringLiteral("hylx = '中级会员'"), IconRules(4));
                case 4:
                    return Members(QStringLiteral("hylx = '高级会员'"), IconRules(5));
                case 5:
                    return Members(QStringLiteral("hylx = 'VIP会员'"), IconRules(6));
            }
            break;
        case ListKind::Rentals:
            switch (box) {
                case 1:
                    return Rentals(QStringLiteral("hf = '已还'"), QStringLiteral("+hf = '已还'"),
                                   QStringLiteral("+zjk.hf = '已还'"), QStringLiteral("zjk.hf = '已还'"),
                                   RentalIcons());
                case 2:
                    return Rentals(QStringLiteral("hf = '未还'"), QStringLiteral("+hf = '未还'"),
                                   QStringLiteral("zjk.hf = '未还'"), QStringLiteral("zjk.hf = '未还'"),
                                   RentalIcons());
                case 3:
                    return Rentals(QStringLiteral("qf = '已清'"), QStringLiteral("+qf = '已清'"),
                                   QStringLiteral("zjk.qf = '已清'"), QStringLiteral("zjk.qf = '已清'"),
                                   RentalIcons());
                case 4:
                    return Rentals(QStringLiteral("qf = '未清'"), QStringLiteral("+qf = '未清'"),
                                   QStringLiteral("zjk.qf = '未清'"), QStringLiteral("zjk.qf = '未清'"),
                                   RentalIcons());
                case 5:
                    return Rentals(QStringLiteral("qf = '未清' AND hf = '已还'"),
                                   QStringLiteral("+qf = '未清' AND +hf = '已还'"),
                                   QStringLiteral("zjk.qf = '未清' AND +zjk.hf = '已还'"),
                                   QStringLiteral("zjk.qf = '未清' AND zjk.hf = '已还'"), IconRules(7));
            }
            break;
        case ListKind::None:
            break;
    }
    return {};
}

QVector<SearchItem> SearchItems(ListKind kind) {
    switch (kind) {
        case ListKind::Books:
            return {{QStringLiteral("按图书编号查"), 1},
                    {QStringLiteral("按书名拼音查"), 2},
                    {QStringLiteral("按图书名称查"), 3}};
        case ListKind::Members:
            return {{QStringLiteral("按会员编号查"), 11},
                    {QStringLiteral("按姓名拼音查"), 12},
                    {QStringLiteral("按会员姓名查"), 13}};
        case ListKind::Rentals:
            return {{QStringLiteral("按会员编号查"), 21},
                    {QStringLiteral("按图书编号查"), 22},
                    {QStringLiteral("按会员姓名查"), 23},
                    {QStringLiteral("按图书书名查"), 24}};
        case ListKind::None:
            break;
    }
    return {};
}

ListSource SearchSource(int number, const QString& text, SearchPlan plan) {
    if (SearchTextTooLong(text)) return {};
    // LIKE ignores the case of Latin letters; % and _ typed into the box keep their meaning. The search
    // index gives the records that may match (all of them when it cannot tell); LIKE decides.
    auto matching = [&](const TextGrams::Field& field) {
        const QString record = QLatin1String(field.record);
        BoundStatement where{QStringLiteral("%1.%2 LIKE ?").arg(record, QLatin1String(field.column)),
                             {QLatin1Char('%') + text + QLatin1Char('%')}};
        if (const std::optional<TextGrams::Candidates> candidates = TextGrams::CandidateIds(field, text)) {
            where.sql += QStringLiteral(" AND %1.id IN (%2)").arg(record, candidates->sql);
            where.params << candidates->params;
        }
        return where;
    };
    auto books = [&](const TextGrams::Field& field) {
        const BoundStatement where = matching(field);
        return ListSource{{kBookFields + QStringLiteral(" WHERE ") + where.sql, where.params},
                          QStringLiteral("id"),
                          {},
                          {},
                          BookIcons(),
                          QStringLiteral("tsid"),
                          {}};
    };
    auto members = [&](const TextGrams::Field& field) {
        const BoundStatement where = matching(field);
        return ListSource{{kMemberFields + QStringLiteral(" WHERE ") + where.sql, where.params},
                          QStringLiteral("id"),
                          {},
                          {},
                          MemberIcons(),
                          QStringLiteral("hyid"),
                          {}};
    };
    // The rentals of the books or members that match: the matching records are looked for first
    // (CROSS JOIN keeps that order), their rentals' record numbers read from the rentals' number indexes
    // alone, and only the rows shown are joined; never every rental. A rental and its book or member
    // hold the same number but for the case of Latin letters, which LIKE ignores.
    auto rentals = [&](const TextGrams::Field& field) {
        const bool byBook = qstrcmp(field.record, "tsk") == 0;
        ListSource source{{}, QStringLiteral("zjk.id"), {}, {}, RentalIcons(), QStringLiteral("hyid"), {}};
        if (plan == SearchPlan::ByRentals) {
            // The rentals in the order of their record numbers, each joined to its book and member and kept
            // when it matches; the LIKE alone decides, the index is not asked.
            const QString record = QLatin1String(field.record);
            source.rows = {
                kFilteredRentalFields +
                    (byBook ? QStringLiteral("zjk CROSS JOIN tsk CROSS JOIN hyk")
                            : QStringLiteral("zjk CROSS JOIN hyk CROSS JOIN tsk")) +
                    QStringLiteral(" WHERE hyk.hyid = zjk.hyid AND zjk.tsid = tsk.tsid AND %1.%2 LIKE ?")
                        .arg(record, QLatin1String(field.column)),
                {QLatin1Char('%') + text + QLatin1Char('%')}};
            return source;
        }
        const BoundStatement where = matching(field);
        const QString matched =
            byBook ? QStringLiteral("SELECT zjk.id FROM tsk CROSS JOIN zjk WHERE %1 AND zjk.tsid = tsk.tsid")
                   : QStringLiteral("SELECT zjk.id FROM hyk CROSS JOIN zjk WHERE %1 AND zjk.hyid = hyk.hyid");
        source.rows = {kFilteredRentalFields + kRentalJoin + QStringLiteral(" AND zjk.id IN (") +
                           matched.arg(where.sql) + QLatin1Char(')'),
                       where.params};
        return source;
    };
    switch (number) {
        case 1:
            return books(TextGrams::kBookNumber);
        case 2:
            return books(TextGrams::kBookInitials);
        case 3:
            return books(TextGrams::kBookTitle);
        case 11:
            return members(TextGrams::kMemberNumber);
        case 12:
            return members(TextGrams::kMemberInitials);
        case 13:
            return members(TextGrams::kMemberName);
        case 21:
            return rentals(TextGrams::kMemberNumber);
        case 22:
            return rentals(TextGrams::kBookNumber);
        case 23:
            return rentals(TextGrams::kMemberName);
        case 24:
            return rentals(TextGrams::kBookTitle);
    }
    return {};
}

SearchPlan ChooseSearchPlan(Database& db, int number, const QString& text) {
    const TextGrams::Field* field = nullptr;
    switch (number) {
        case 21:
            field = &TextGrams::kMemberNumber;
            break;
        case 22:
            field = &TextGrams::kBookNumber;
            break;
        case 23:
            field = &TextGrams::kMemberName;
            break;
        case 24:
            field = &TextGrams::kBookTitle;
            break;
        default:
            return SearchPlan::ByRecords;
    }
    const std::optional<TextGrams::Candidates> candidates = TextGrams::CandidateIds(*field, text);
    if (!candidates || SearchTextTooLong(text)) return SearchPlan::ByRecords;
    // With m of n records matching and a few rentals each, the first way reads about 5m rentals, the
    // second about a page's worth (30) times n/m; the second is the quicker past m = sqrt(6n).
    const bool books = qstrcmp(field->record, "tsk") == 0;
    const ResultSet records = db.Query(books ? QStringLiteral("SELECT COALESCE(SUM(bs), 0) FROM tstj")
                                             : QStringLiteral("SELECT COALESCE(SUM(rs), 0) FROM hytj"));
    if (!records.ok()) return SearchPlan::ByRecords;
    const qint64 enough = qint64(std::ceil(std::sqrt(6.0 * qMax<double>(0, records.Number()))));
    QVariantList params{QLatin1Char('%') + text + QLatin1Char('%')};
    params << candidates->params << enough;
    const ResultSet matching = db.Query(
        QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 LIKE ? AND id IN (%3) LIMIT ?)")
            .arg(QLatin1String(field->record), QLatin1String(field->column), candidates->sql),
        params);
    if (!matching.ok()) return SearchPlan::ByRecords;
    return enough > 0 && qint64(matching.Number()) >= enough ? SearchPlan::ByRentals : SearchPlan::ByRecords;
}

BoundStatement Ranking(ListKind kind) {
    switch (kind) {
        case ListKind::Books:
            return {QStringLiteral("SELECT id, sm, bjcs FROM tsk ORDER BY bjcs DESC, id LIMIT 10"), {}};
        case ListKind::Members:
            return {QStringLiteral("SELECT id, hyxm, jsbs FROM hyk ORDER BY jsbs DESC, id LIMIT 10"), {}};
        case ListKind::Rentals:
            // The ten rentals out longest.
            return {QStringLiteral(
                        "SELECT zjk.id, tsk.sm FROM zjk, tsk WHERE zjk.tsid = tsk.tsid AND zjk.hf = '未还' "
                        "ORDER BY zjk.jsrq, zjk.id LIMIT 10"),
                    {}};
        case ListKind::None:
            break;
    }
    return {};
}

QString CountGroupCaption(ListKind kind) {
    switch (kind) {
        case ListKind::Books:
            return QStringLiteral("图书信息：");
        case ListKind::Members:
            return QStringLiteral("会员信息：");
        case ListKind::Rentals:
            return QStringLiteral("租借信息");
        case ListKind::None:
            break;
    }
    return {};
}

QStringList CountCaptions(ListKind kind) {
    switch (kind) {
        case ListKind::Books:
            return {QStringLiteral("共有图书：      本"), QStringLiteral("出租图书：      本"),
                    QStringLiteral("在库图书：      本"), QStringLiteral("丢失图书：      本"),
                    QStringLiteral("新    书：      本")};
        case ListKind::Members:
            return {QStringLiteral("共有会员：      名"), QStringLiteral("初级会员：      名"),
                    QStringLiteral("中级会员：      名"), QStringLiteral("高级会员：      名"),
                    QStringLiteral("VIP 会员：      名")};
        case ListKind::Rentals:
            return {QStringLiteral("已还图书：      本"), QStringLiteral("未还图书：      本"),
                    QStringLiteral("帐已结清：      本"), QStringLiteral("帐未结清：      本"),
                    QStringLiteral("还而未清：      本")};
        case ListKind::None:
            break;
    }
    return {};
}

QDate NewBookBound(const Settings& settings, const QDateTime& now) {
    const double days = settings.ReadNumberSetting(SettingKeys::NewBookDays);
    // Kept within a few thousand years, where every day is a date.
    const long long whole = qBound(-1000000LL, TruncateTowardZero(-days), 1000000LL);
    return now.date().addDays(whole);
}

}  // namespace ListStatements
