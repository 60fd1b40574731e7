#include "lists/ListPageReader.h"

#include <algorithm>

#include "data/Database.h"
#include "data/Words.h"

namespace {

QVector<ListRow> ReadRows(Database& db, const ListSource& source, const QString& sql,
                          const QVariantList& params) {
    ResultSet records = db.Query(sql, params);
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

}  // namespace

QVector<ListRow> ListPageReader::Read(Database& db, const ListSource& source, qint64 first, qint64 count,
                                      qint64 total) {
    if (source.isEmpty()) return {};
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

    const qint64 last = first + count - 1;
    if (count > 0 && total >= 0 && !source.order.isEmpty() && first - 1 > total - last) {
        if (first > total) return {};
        const qint64 rowsOnPage = qMin(last, total) - first + 1;
        const qint64 skip = total - qMin(last, total);
        QString sql;
        if (keyed) {
            sql = fromKey(true, skip, rowsOnPage);
        } else {
            params << rowsOnPage << skip;
            sql = source.rows.sql + order + QStringLiteral(" DESC LIMIT ? OFFSET ?");
        }
        QVector<ListRow> rows = ReadRows(db, source, sql, params);
        std::reverse(rows.begin(), rows.end());
        return rows;
    }
    if (keyed && first > 1) return ReadRows(db, source, fromKey(false, first - 1, count), params);
    QString sql = source.rows.sql + order;
    if (count > 0 || first > 1) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        params << (count > 0 ? count : qint64(-1)) << first - 1;
    }
    return ReadRows(db, source, sql, params);
}
