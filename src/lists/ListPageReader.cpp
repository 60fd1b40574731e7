#include "lists/ListPageReader.h"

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
// then starts from the anchor before it, skipping fewer keys than that, instead of from the first row.
constexpr qint64 kAnchorEvery = 1000;
// The lists whose anchors are kept: the whole list and the filters of the rental mode.
constexpr int kAnchoredLists = 8;

// The anchors of one key statement with its values, read on one connection in the state `stamp`; they
// are thrown away once the database may have changed. They are found by walking the keys in list order,
// only as far as a page asked for needs, and then carried on from the last key found.
struct Anchors {
    QString sql;
    QVariantList params;
    DatabaseStamp stamp;
    QVector<QVariant> keys;  // keys[i]: the key of row (i + 1) * kAnchorEvery
    qint64 read = 0;         // the rows passed so far (a multiple of kAnchorEvery)...
    QVariant lastKey;        // ...and the key of the last of them
    bool complete = false;   // the list has fewer than `read` + kAnchorEvery rows
};

std::mutex g_anchorsLock;
std::list<Anchors> g_anchors;  // most recently used first

// Finds the kept keys after the last one found, up to row `rows` (a multiple of kAnchorEvery) or the end
// of the list. One statement hops from kept key to kept key, each hop skipping kAnchorEvery - 1 keys as
// the statement's own offset, so that no key in between is handed to the program. False when the
// statement failed (the anchors are then left unusable).
bool ReadAnchors(Database& db, const ListSource& source, Anchors& anchors, qint64 rows) {
    const QString order = QStringLiteral(" ORDER BY ") + source.order + QStringLiteral(" LIMIT 1 OFFSET ?");
    QVariantList params = source.keys.params;
    QString start = source.keys.sql;
    if (anchors.read > 0) {
        start += QStringLiteral(" AND ") + source.order + QStringLiteral(" > ?");
        params << anchors.lastKey;
    }
    const qint64 wanted = (rows - anchors.read) / kAnchorEvery;
    params << kAnchorEvery - 1 << source.keys.params << kAnchorEvery - 1 << wanted;
    const QString sql =
        QStringLiteral(
            "WITH RECURSIVE kept(n, k) AS (SELECT 1, (%1%2) UNION ALL SELECT n + 1, (%3 AND %4 > kept.k%2) "
            "FROM kept WHERE k IS NOT NULL AND n < ?) SELECT k FROM kept WHERE k IS NOT NULL")
            .arg(start, order, source.keys.sql, source.order);
    qint64 found = 0;
    const bool ok = db.ForEachValue(sql, params, [&](const QVariant& key) {
        ++found;
        anchors.read += kAnchorEvery;
        anchors.lastKey = key;
        anchors.keys << key;
        return true;
    });
    if (!ok) return false;
    // Fewer kept keys than asked for: the list has fewer rows than the last one asked for.
    if (found < wanted) anchors.complete = true;
    return true;
}

// The page of a keyed list that starts at row `first` (counted from 1), read from the nearest anchor
// before it. None when the page is better read without anchors: near the start of the list, when the
// state of the database cannot be told, or when the rows up to the page have not been read as keys yet
// and reading the page backwards from the last row skips fewer of them (or none: the end of the list).
std::optional<Page> ReadFromAnchor(Database& db, const ListSource& source, qint64 first, qint64 count,
                                   qint64 total) {
    const qint64 skip = first - 1;
    const qint64 anchorRow = skip / kAnchorEvery * kAnchorEvery;
    if (anchorRow == 0) return std::nullopt;
    const DatabaseStamp stamp = db.stamp();
    if (!stamp.known) return std::nullopt;

    std::lock_guard lock(g_anchorsLock);
    auto found = std::find_if(g_anchors.begin(), g_anchors.end(), [&](const Anchors& a) {
        return a.stamp.connection == stamp.connection && a.sql == source.keys.sql &&
               a.params == source.keys.params;
    });
    if (found == g_anchors.end()) {
        g_anchors.push_front({source.keys.sql, source.keys.params, stamp, {}, 0, {}, false});
        if (g_anchors.size() > kAnchoredLists) g_anchors.pop_back();
    } else {
        g_anchors.splice(g_anchors.begin(), g_anchors, found);
        // Anything written since (here or by another connection) may have moved every row.
        if (g_anchors.front().stamp != stamp)
            g_anchors.front() = {source.keys.sql, source.keys.params, stamp, {}, 0, {}, false};
    }
    Anchors& anchors = g_anchors.front();

    if (anchors.read < anchorRow && !anchors.complete) {
        // A page at the end (or past it) of a counted list is read backwards, skipping little or nothing.
        if (total >= 0 && total - (first + count - 1) < skip - anchors.read) return std::nullopt;
        if (!ReadAnchors(db, source, anchors, anchorRow)) {
            const Failure failed = PageFailure(db, first);
            g_anchors.pop_front();
            return Page(failed);
        }
        // Reading the keys wrote nothing, but a write by another connection meanwhile would show here.
        if (db.stamp() != stamp) {
            g_anchors.pop_front();
            return std::nullopt;
        }
    }
    if (anchors.read < anchorRow) return Page(QVector<ListRow>());  // the list ends before the page

    const QVariant anchor = anchors.keys.at(anchorRow / kAnchorEvery - 1);
    const QString order = QStringLiteral(" ORDER BY ") + source.order;
    QVariantList params = source.rows.params;
    params << source.keys.params << anchor << skip - anchorRow << count;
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
