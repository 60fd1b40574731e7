#include "lists/ListPageReader.h"

#include <QHash>
#include <algorithm>
#include <list>
#include <mutex>
#include <optional>

#include "data/Database.h"
#include "data/Words.h"

namespace {

using Page = Result<QVector<ListRow>>;

// The failure of the statement that just failed, reading the page from row `first` on.
Failure PageFailure(const Database& db, qint64 first) {
    return db.failure(ListPageReader::Case::NotRead,
                      QStringLiteral("reading the list from row %1").arg(first));
}

Page ReadRows(Database& db, const ListSource& source, const QString& sql, const QVariantList& params,
              qint64 first) {
    ResultSet records = db.Query(sql, params);
    if (!records.ok()) return PageFailure(db, first);
    QVector<ListRow> rows;
    rows.reserve(records.rowCount());
    for (records.MoveFirst(); !records.AtEnd(); records.MoveNext()) {
        ListRow row;
        row.icon = source.icons.iconFor(records);
        for (int field = 1; field <= records.fieldCount(); ++field) {
            QString text = records.FieldText(field);
            // An empty date of the old files (100-1-1) shows as an empty cell too.
            if (text == Words::EmptyDateDisplay) text.clear();
            row.fields << text;
        }
        if (!source.keyField.isEmpty()) row.key = records.FieldText(source.keyField);
        rows << row;
    }
    return rows;
}

// Every this many rows of a keyed list, the key of the row is kept (an anchor): a page deep in the list
// then starts from the anchor before it, skipping about that many keys or fewer, instead of from the
// first row.
constexpr qint64 kAnchorEvery = 1000;
// The lists whose anchors are kept: the whole lists and their filters.
constexpr int kAnchoredLists = 8;
// More changed rows than this since the anchors were found, and they are found again rather than moved.
constexpr qint64 kMostChangesFollowed = 5000;

// The tables whose writes the anchors follow.
const char* const kFollowedTables[] = {"zjk", "tsk", "hyk"};
constexpr int kFollowed = 3;

int FollowedTable(const QString& table) {
    for (int i = 0; i < kFollowed; ++i)
        if (table == QLatin1String(kFollowedTables[i])) return i;
    return -1;
}

QString ChangesTable(int table) {
    return QStringLiteral("temp.list_changes_") + QLatin1String(kFollowedTables[table]);
}

// Orders two keys as the database orders them: numbers by value and before text, text as the key columns
// compare it (NOCASE: the bytes of UTF-8 with the Latin capitals taken as small letters).
int CompareKeys(const QVariant& a, const QVariant& b) {
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (!aText && !bText) {
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (aText != bText) return aText ? 1 : -1;
    const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
    const qsizetype n = qMin(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(x[i]) >= 'A' && uchar(x[i]) <= 'Z' ? uchar(x[i]) + 32 : uchar(x[i]);
        const uchar d = uchar(y[i]) >= 'A' && uchar(y[i]) <= 'Z' ? uchar(y[i]) + 32 : uchar(y[i]);
        if (c != d) return c < d ? -1 : 1;
    }
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

// A kept key and the number of rows of the list up to it (its own row included, when it is still in the
// list): the rows after it start at row `rows` + 1.
struct Anchor {
    qint64 rows = 0;
    QVariant key;
};

// The anchors of one key statement with its values, read on one connection and brought up to the state
// `stamp`; thrown away when that cannot be done. They are found by walking the keys in list order, only as
// far as a page asked for needs, and then carried on from the last key found. `changesSeen` is, for each
// followed table, the last of its changes already taken into account.
struct Anchors {
    QString sql;
    QVariantList params;
    DatabaseStamp stamp;
    qint64 changesSeen[kFollowed] = {0, 0, 0};
    QVector<Anchor> kept;   // ascending, about kAnchorEvery rows apart
    bool complete = false;  // the list has fewer than kAnchorEvery rows after the last anchor
    bool follows = false;   // the writes of this connection are followed (else any write drops them)

    qint64 rowsRead() const { return kept.isEmpty() ? 0 : kept.last().rows; }
};

std::mutex g_anchorsLock;
std::list<Anchors> g_anchors;  // most recently used first
// The connections on which this program's writes to the followed tables are noted, with the answer.
QHash<quint64, bool> g_following;

// Notes every row this connection inserts, changes or deletes in the followed tables in a temporary table
// of its own (as it was before: side 0, as it is after: side 1), each change numbered in order, so that the
// anchors can tell which rows came into or left a list. The notes live and die with the connection, are
// rolled back with the write and never reach the file. False when they cannot be set up.
bool FollowWrites(Database& db, quint64 connection) {
    if (auto known = g_following.constFind(connection); known != g_following.cend()) return *known;
    bool ok = true;
    for (int t = 0; t < kFollowed && ok; ++t) {
        const QString table = QLatin1String(kFollowedTables[t]);
        ResultSet info = db.Query(QStringLiteral("PRAGMA main.table_info(%1)").arg(table));
        QStringList columns, declared, before, after;
        for (info.MoveFirst(); !info.AtEnd(); info.MoveNext()) {
            const QString name = info.FieldText(2);
            columns << name;
            // Text compares as the shop's tables compare it, ignoring the case of Latin letters.
            const QString type = info.FieldText(3);
            declared << name + QLatin1Char(' ') + type +
                            (type.contains(QLatin1String("TEXT"), Qt::CaseInsensitive)
                                 ? QStringLiteral(" COLLATE NOCASE")
                                 : QString());
            before << QStringLiteral("OLD.") + name;
            after << QStringLiteral("NEW.") + name;
        }
        if (!info.ok() || columns.isEmpty()) {
            ok = false;
            break;
        }
        const QString changes = ChangesTable(t);
        const QString insert = QStringLiteral("INSERT INTO %1 (side, %2) VALUES (%3, %4);")
                                   .arg(changes.mid(5), columns.join(QStringLiteral(", ")));
        const QString name = QStringLiteral("list_changes_") + table;
        const QString statements[] = {
            QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (seq INTEGER PRIMARY KEY AUTOINCREMENT, side "
                           "INTEGER NOT NULL, %2)")
                .arg(name, declared.join(QStringLiteral(", "))),
            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_insert AFTER INSERT ON main.%2 BEGIN %3 END")
                .arg(name, table, insert.arg(1).arg(after.join(QStringLiteral(", ")))),
            QStringLiteral(
                "CREATE TEMP TRIGGER IF NOT EXISTS %1_update AFTER UPDATE ON main.%2 BEGIN %3 %4 END")
                .arg(name, table, insert.arg(0).arg(before.join(QStringLiteral(", "))),
                     insert.arg(1).arg(after.join(QStringLiteral(", ")))),
            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_delete AFTER DELETE ON main.%2 BEGIN %3 END")
                .arg(name, table, insert.arg(0).arg(before.join(QStringLiteral(", ")))),
        };
        for (const QString& sql : statements) ok = ok && db.Execute(sql);
    }
    g_following.insert(connection, ok);
    return ok;
}

// The number of the last change noted in each followed table.
bool LastChanges(Database& db, qint64 (&last)[kFollowed]) {
    QStringList parts;
    for (int t = 0; t < kFollowed; ++t)
        parts << QStringLiteral("(SELECT COALESCE(MAX(seq), 0) FROM %1)").arg(ChangesTable(t));
    const ResultSet found = db.Query(QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")));
    if (!found.ok() || found.AtEnd()) return false;
    for (int t = 0; t < kFollowed; ++t) last[t] = found.ReadField(t + 1).toLongLong();
    return true;
}

// Whether a book or a member came or went, or changed its number, in the changes after `since`: a rental
// list, which leaves out the rentals of books and members without a record, may then have changed anywhere.
bool RecordsCameOrWent(Database& db, int table, qint64 since, bool* failed) {
    const QString changes = ChangesTable(table);
    const QString number =
        table == FollowedTable(QStringLiteral("tsk")) ? QStringLiteral("tsid") : QStringLiteral("hyid");
    // An insert notes one row after, a delete one row before, a change a row before and one after it.
    const ResultSet found = db.Query(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 AS a WHERE a.seq > ? AND NOT EXISTS (SELECT 1 FROM "
                       "%1 AS b WHERE b.seq = a.seq + (CASE a.side WHEN 0 THEN 1 ELSE -1 END) AND b.side <> "
                       "a.side AND b.%2 = a.%2))")
            .arg(changes, number),
        {since});
    if (!found.ok()) *failed = true;
    return found.ReadField(1).toLongLong() != 0;
}

// Brings anchors found in an earlier state of this connection up to `now`, from the writes noted since:
// every row that left the list before an anchor takes one from its count, every row that came into it
// adds one. False when that cannot be told (another connection wrote, the list's rows do not follow from
// its own table alone, too many changes): the anchors must then be found again.
bool FollowChanges(Database& db, const ListSource& source, Anchors& anchors, const DatabaseStamp& now) {
    if (now.connection != anchors.stamp.connection || now.othersVersion != anchors.stamp.othersVersion)
        return false;
    const int table = FollowedTable(source.keyTable);
    if (table < 0 || !FollowWrites(db, now.connection)) return false;
    qint64 last[kFollowed];
    if (!LastChanges(db, last)) return false;
    if (last[table] - anchors.changesSeen[table] > kMostChangesFollowed) return false;
    if (table == FollowedTable(QStringLiteral("zjk"))) {
        bool failed = false;
        for (const char* records : {"tsk", "hyk"}) {
            const int t = FollowedTable(QLatin1String(records));
            if (last[t] != anchors.changesSeen[t] &&
                RecordsCameOrWent(db, t, anchors.changesSeen[t], &failed))
                return false;
        }
        if (failed) return false;
    }
    if (last[table] != anchors.changesSeen[table]) {
        // The rows changed that were in the list before the change (side 0) or are after it (side 1).
        QVariantList params = {anchors.changesSeen[table], last[table]};
        params << source.keys.params;
        ResultSet moved =
            db.Query(QStringLiteral("SELECT side, %1 FROM %2 AS %3 WHERE seq > ? AND seq <= ? "
                                    "AND (%4) ORDER BY seq")
                         .arg(source.order, ChangesTable(table), source.keyTable, source.keyCondition),
                     params);
        if (!moved.ok()) return false;
        for (moved.MoveFirst(); !moved.AtEnd(); moved.MoveNext()) {
            const qint64 step = moved.ReadField(1).toLongLong() == 1 ? 1 : -1;
            const QVariant key = moved.ReadField(2);
            if (step > 0) anchors.complete = false;
            for (Anchor& anchor : anchors.kept)
                if (CompareKeys(key, anchor.key) <= 0) anchor.rows += step;
        }
        // Anchors that came too close together or too far apart are found again from the last good one.
        qint64 before = 0;
        for (qsizetype i = 0; i < anchors.kept.size(); ++i) {
            const qint64 gap = anchors.kept[i].rows - before;
            if (gap <= 0 || gap > 2 * kAnchorEvery) {
                anchors.kept.resize(i);
                anchors.complete = false;
                break;
            }
            before = anchors.kept[i].rows;
        }
    }
    std::copy(std::begin(last), std::end(last), std::begin(anchors.changesSeen));
    anchors.stamp = now;
    return true;
}

// Anchors to be found from the start of the list in the state `now`.
Anchors FreshAnchors(Database& db, const ListSource& source, const DatabaseStamp& now) {
    Anchors anchors{source.keys.sql, source.keys.params, now};
    // The writes from here on are followed when the list's rows can be told from them.
    anchors.follows = FollowedTable(source.keyTable) >= 0 && FollowWrites(db, now.connection) &&
                      LastChanges(db, anchors.changesSeen);
    return anchors;
}

// Removes the notes of changes that every kept list on this connection has taken into account.
void ForgetSeenChanges(Database& db, quint64 connection) {
    if (!g_following.value(connection)) return;
    for (int t = 0; t < kFollowed; ++t) {
        qint64 seen = -1;
        for (const Anchors& anchors : g_anchors) {
            if (anchors.stamp.connection != connection || !anchors.follows) continue;
            seen = seen < 0 ? anchors.changesSeen[t] : qMin(seen, anchors.changesSeen[t]);
        }
        if (seen <= 0) continue;
        // Worth a statement only once there are a good many.
        const ResultSet oldest = db.Query(QStringLiteral("SELECT MIN(seq) FROM %1").arg(ChangesTable(t)));
        if (!oldest.ok() || oldest.ReadField(1).isNull() || seen - oldest.ReadField(1).toLongLong() < 1000)
            continue;
        const DatabaseStamp before = db.stamp();
        if (!db.Execute(QStringLiteral("DELETE FROM %1 WHERE seq <= ?").arg(ChangesTable(t)), {seen}))
            continue;
        // Removing notes moves the connection's count of changes, not the list's rows.
        const DatabaseStamp after = db.stamp();
        for (Anchors& anchors : g_anchors)
            if (anchors.stamp == before) anchors.stamp = after;
    }
}

// Finds the kept keys after the last one found, about every kAnchorEvery rows, until the rows before the
// page (`skip`) are less than kAnchorEvery past the last, or the list ends. One statement hops from kept
// key to kept key, each hop skipping kAnchorEvery - 1 keys as the statement's own offset, so that no key
// in between is handed to the program. False when the statement failed (the anchors are then left
// unusable).
bool ReadAnchors(Database& db, const ListSource& source, Anchors& anchors, qint64 skip) {
    const QString order = QStringLiteral(" ORDER BY ") + source.order + QStringLiteral(" LIMIT 1 OFFSET ?");
    QVariantList params = source.keys.params;
    QString start = source.keys.sql;
    if (!anchors.kept.isEmpty()) {
        start += QStringLiteral(" AND ") + source.order + QStringLiteral(" > ?");
        params << anchors.kept.last().key;
    }
    const qint64 wanted = (skip - anchors.rowsRead()) / kAnchorEvery;
    params << kAnchorEvery - 1 << source.keys.params << kAnchorEvery - 1 << wanted;
    const QString sql =
        QStringLiteral(
            "WITH RECURSIVE kept(n, k) AS (SELECT 1, (%1%2) UNION ALL SELECT n + 1, (%3 AND %4 > kept.k%2) "
            "FROM kept WHERE k IS NOT NULL AND n < ?) SELECT k FROM kept WHERE k IS NOT NULL")
            .arg(start, order, source.keys.sql, source.order);
    qint64 found = 0;
    const bool ok = db.ForEachValue(sql, params, [&](const QVariant& key) {
        ++found;
        anchors.kept.append({anchors.rowsRead() + kAnchorEvery, key});
        return true;
    });
    if (!ok) return false;
    // Fewer kept keys than asked for: the list ends less than kAnchorEvery rows after the last one.
    if (found < wanted) anchors.complete = true;
    return true;
}

// The page of a keyed list that starts at row `first` (counted from 1), read from the nearest anchor
// before it. None when the page is better read without anchors: near the start of the list, when the
// state of the database cannot be told (or a transaction of this connection is open, whose writes may yet
// be undone), or when the rows up to the page have not been read as keys yet and reading the page
// backwards from the last row skips fewer of them (or none: the end of the list).
std::optional<Page> ReadFromAnchor(Database& db, const ListSource& source, qint64 first, qint64 count,
                                   qint64 total) {
    const qint64 skip = first - 1;
    if (skip < kAnchorEvery || db.inTransaction()) return std::nullopt;
    const DatabaseStamp stamp = db.stamp();
    if (!stamp.known) return std::nullopt;

    std::lock_guard lock(g_anchorsLock);
    auto found = std::find_if(g_anchors.begin(), g_anchors.end(), [&](const Anchors& a) {
        return a.stamp.connection == stamp.connection && a.sql == source.keys.sql &&
               a.params == source.keys.params;
    });
    if (found == g_anchors.end()) {
        g_anchors.push_front(FreshAnchors(db, source, stamp));
        if (g_anchors.size() > kAnchoredLists) g_anchors.pop_back();
    } else {
        g_anchors.splice(g_anchors.begin(), g_anchors, found);
        // What was written since (here or by another connection) may have moved the rows: the anchors
        // follow this connection's own writes where they can, else they are found again.
        if (g_anchors.front().stamp != stamp) {
            if (!g_anchors.front().follows || !FollowChanges(db, source, g_anchors.front(), stamp))
                g_anchors.front() = FreshAnchors(db, source, stamp);
            ForgetSeenChanges(db, stamp.connection);
        }
    }
    Anchors& anchors = g_anchors.front();

    if (anchors.rowsRead() + kAnchorEvery <= skip && !anchors.complete) {
        // A page near the end (or past it) of a counted list is read backwards, skipping little or nothing;
        // elsewhere the keys up to the page are read once, for this page and every later one.
        if (total >= 0 && 4 * (total - (first + count - 1)) < skip - anchors.rowsRead()) return std::nullopt;
        const DatabaseStamp before = db.stamp();
        if (!ReadAnchors(db, source, anchors, skip)) {
            const Failure failed = PageFailure(db, first);
            g_anchors.pop_front();
            return Page(failed);
        }
        // Reading the keys wrote nothing, but a write by another connection meanwhile would show here.
        if (db.stamp() != before) {
            g_anchors.pop_front();
            return std::nullopt;
        }
    }
    if (anchors.complete && anchors.rowsRead() + kAnchorEvery <= skip)
        return Page(QVector<ListRow>());  // the list ends before the page

    // The last anchor at or before the page.
    auto after = std::upper_bound(anchors.kept.cbegin(), anchors.kept.cend(), skip,
                                  [](qint64 rows, const Anchor& a) { return rows < a.rows; });
    if (after == anchors.kept.cbegin()) return std::nullopt;
    const Anchor& anchor = *(after - 1);
    const QString order = QStringLiteral(" ORDER BY ") + source.order;
    QVariantList params = source.rows.params;
    params << source.keys.params << anchor.key << skip - anchor.rows << count;
    const QString sql = source.rows.sql + QStringLiteral(" AND ") + source.order + QStringLiteral(" >= (") +
                        source.keys.sql + QStringLiteral(" AND ") + source.order + QStringLiteral(" > ?") +
                        order + QStringLiteral(" LIMIT 1 OFFSET ?)") + order + QStringLiteral(" LIMIT ?");
    return ReadRows(db, source, sql, params, first);
}

}  // namespace

Result<QVector<ListRow>> ListPageReader::Read(Database& db, const ListSource& source, qint64 first,
                                              qint64 count, qint64 total) {
    if (source.isEmpty()) return QVector<ListRow>();
    first = qMax<qint64>(first, 1);
    const QString order = source.order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + source.order;
    QVariantList params = source.rows.params;
    // With the keys of the rows, the rows skipped are read as keys only: the page starts at (or, read
    // backwards, ends at) the key found `skip` keys into the list, and only the page's rows are joined.
    const bool keyed = !source.keys.isEmpty() && !source.order.isEmpty() && count > 0;
    auto fromKey = [&](bool backwards, qint64 skip, qint64 rows) {
        const QString direction = backwards ? QStringLiteral(" DESC") : QString();
        params << source.keys.params << skip << rows;
        return source.rows.sql + QStringLiteral(" AND ") + source.order +
               (backwards ? QStringLiteral(" <= (") : QStringLiteral(" >= (")) + source.keys.sql + order +
               direction + QStringLiteral(" LIMIT 1 OFFSET ?)") + order + direction +
               QStringLiteral(" LIMIT ?");
    };

    if (keyed && first > 1) {
        if (std::optional<Page> rows = ReadFromAnchor(db, source, first, count, total)) return *rows;
    }

    const qint64 last = first + count - 1;
    if (count > 0 && total >= 0 && !source.order.isEmpty() && first - 1 > total - last) {
        if (first > total) return QVector<ListRow>();
        const qint64 rowsOnPage = qMin(last, total) - first + 1;
        const qint64 skip = total - qMin(last, total);
        QString sql;
        if (keyed) {
            sql = fromKey(true, skip, rowsOnPage);
        } else {
            params << rowsOnPage << skip;
            sql = source.rows.sql + order + QStringLiteral(" DESC LIMIT ? OFFSET ?");
        }
        Page rows = ReadRows(db, source, sql, params, first);
        if (rows.ok()) std::reverse(rows->begin(), rows->end());
        return rows;
    }
    if (keyed && first > 1) return ReadRows(db, source, fromKey(false, first - 1, count), params, first);
    QString sql = source.rows.sql + order;
    if (count > 0 || first > 1) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        params << (count > 0 ? count : qint64(-1)) << first - 1;
    }
    return ReadRows(db, source, sql, params, first);
}
