/*
 * Writes a whole list to a file through TableWriter, which pulls rows in chunks from a RowStream.
 * Write keeps only the shown columns, puts their titles in the header row, and gives the writer
 * the expected row count from Count along with a callback that calls RowStream::next once per
 * chunk. RowStream reads either by key ranges or by LIMIT and OFFSET, and turns each field through
 * ExportValue. It tracks the rows read so far and when the list has ended, and it turns a failed
 * statement into a RowsNotRead failure.
 */
#include "lists/ListExport.h"

#include <QDate>

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace {

// A field as written: the empty date of the old files (100-1-1) is no date.
QVariant ExportValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate && value.toDate() == QDate(100, 1, 1)) return QDate();
    return value;
}

// Reads the rows of a list chunk by chunk, as the writer asks for them.
class RowStream {
public:
    RowStream(Database& db, const ListSource& source, const QVector<ListColumn>& columns, int rowsPerRead)
        : m_db(db), m_source(source), m_columns(columns), m_rowsPerRead(qMax(1, rowsPerRead)) {}

    Result<> next(QVector<TableWriter::Row>& chunk) {
        // Once the list has ended, later calls add no rows and still succeed.
        if (m_done) return Done{};
        ResultSet records;
        if (!m_source.keys.isEmpty() && !m_source.order.isEmpty()) {
            if (!readKeyed(records)) return failed();
        } else {
            QString sql = m_source.rows.sql;
            if (!m_source.order.isEmpty()) sql += u" ORDER BY "_s + m_source.order;
            sql += u" LIMIT ? OFFSET ?"_s;
            QVariantList params = m_source.rows.params;
            params << m_rowsPerRead << m_read;
            records = m_db.Query(sql, params);
            if (!records.ok()) return failed();
            // A short read is the last one. For example, with 1000 rows per read and 2000 rows,
            // the third read at offset 2000 returns 0 rows and sets m_done.
            if (records.rowCount() < m_rowsPerRead) m_done = true;
        }
        for (records.MoveFirst(); !records.AtEnd(); records.MoveNext()) {
            TableWriter::Row row;
            row.reserve(m_columns.size());
            // With no shown columns, every field of the statement is written, in statement order.
            if (m_columns.isEmpty()) {
                for (int field = 1; field <= records.fieldCount(); ++field)
                    row << ExportValue(records.ReadField(field));
            } else {
                for (const ListColumn& column : m_columns)
                    row << ExportValue(records.ReadField(column.field));
            }
            chunk << row;
        }
        // The rows read so far give the next read its offset and the failure message its row
        // number.
        m_read += records.rowCount();
        return Done{};
    }

private:
    // The keys of the next rows, then the rows from the first to the last of those keys.
    bool readKeyed(ResultSet& records) {
        QString keySql = m_source.keys.sql;
        QVariantList keyParams = m_source.keys.params;
        if (m_lastKey.isValid()) {
            // Each chunk starts strictly after the last key of the previous one. The key statement
            // must already end in a condition, since this appends AND.
            keySql += u" AND "_s + m_source.order + u" > ?"_s;
            keyParams << m_lastKey;
        }
        keySql += u" ORDER BY "_s + m_source.order + u" LIMIT ?"_s;
        keyParams << m_rowsPerRead;
        QVariant first, last;
        int keys = 0;
        const bool ok = m_db.ForEachValue(keySql, keyParams, [&](const QVariant& key) {
            if (!first.isValid()) first = key;
            last = key;
            ++keys;
            return true;
        });
        if (!ok) return false;
        // Fewer keys than asked for marks the last chunk. With none, records stays empty and no
        // rows are added.
        if (keys < m_rowsPerRead) m_done = true;
        if (keys == 0) return true;
        QVariantList params = m_source.rows.params;
        params << first << last;
        records = m_db.Query(m_source.rows.sql + u" AND "_s + m_source.order + u" >= ? AND "_s +
                                 m_source.order + u" <= ? ORDER BY "_s + m_source.order,
                             params);
        if (!records.ok()) return false;
        // The last key moves only after the rows were read, so a failed read does not advance it.
        m_lastKey = last;
        return true;
    }

    // The failure of the statement that just failed; the export's message says the list was not read.
    Failure failed() const {
        Failure failure =
            m_db.failure(TableWriter::Case::RowsNotRead, u"reading the list from row %1"_s.arg(m_read + 1));
        failure.values = {u"读取列表失败"_s};
        return failure;
    }

    Database& m_db;
    const ListSource& m_source;
    const QVector<ListColumn>& m_columns;
    const int m_rowsPerRead;
    qint64 m_read = 0;
    QVariant m_lastKey;
    bool m_done = false;
};

}  // namespace

qint64 ListExport::Count(Database& db, const ListSource& source) {
    // The listed statement wins over the counted one. The result is -1 when neither exists or the
    // count yields no row.
    const BoundStatement& count = source.listed.isEmpty() ? source.counted : source.listed;
    if (count.isEmpty()) return -1;
    ResultSet result = db.Query(count.sql, count.params);
    if (!result.ok() || result.AtEnd()) return -1;
    return result.ReadField(1).toLongLong();
}

QVector<ListColumn> ListExport::ShownColumns(const QVector<ListColumn>& columns) {
    QVector<ListColumn> shown;
    for (const ListColumn& column : columns) {
        // A width of 0 hides a column, so it is left out of the file as well.
        if (column.width > 0) shown << column;
    }
    return shown;
}

Result<qint64> ListExport::Write(Database& db, const ListSource& source, const QVector<ListColumn>& columns,
                                 const QString& path, const TableWriter::Progress& progress,
                                 int rowsPerRead) {
    const QVector<ListColumn> shown = ShownColumns(columns);
    QStringList header;
    for (const ListColumn& column : shown) header << column.title;
    RowStream stream(db, source, shown, rowsPerRead);
    return TableWriter::Write(
        path, header, [&stream](QVector<TableWriter::Row>& chunk) { return stream.next(chunk); },
        Count(db, source), progress);
}
