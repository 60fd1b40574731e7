#include "data/TextGrams.h"

namespace TextGrams {
namespace {

// At most this many pieces of a long query are looked up: each one found in a record narrows the
// candidates, a few are enough, and the statement stays short whatever the length of the text.
constexpr int kPiecesLookedUp = 6;
// The postings of each piece are counted up to this many to find the rarest one.
constexpr int kCountedUpTo = 1000;

// The characters of a text as code points, Latin capitals folded as LIKE (and lower()) fold them.
QList<uint> Folded(const QString& text) {
    QList<uint> chars = text.toUcs4();
    for (uint& c : chars) {
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    }
    return chars;
}

QString Text(const QList<uint>& chars, qsizetype from, qsizetype count) {
    const QList<uint> part = chars.mid(from, count);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
}

// The least text greater than every text that starts with `prefix` (code point order is the order of the
// UTF-8 bytes, as the index compares them); empty when there is none.
QString PastPrefix(QList<uint> prefix) {
    while (!prefix.isEmpty()) {
        uint last = prefix.takeLast();
        if (last >= 0x10FFFF) continue;
        ++last;
        if (last >= 0xD800 && last <= 0xDFFF) last = 0xE000;
        prefix << last;
        return Text(prefix, 0, prefix.size());
    }
    return {};
}

QString Name(const char* text) {
    return QString::fromLatin1(text);
}

// SELECT of the pieces of `value` (a column or OLD./NEW. of one) for `field`, with `id`.
QString PiecesOf(const Field& field, const QString& value, const QString& id) {
    return QStringLiteral("SELECT DISTINCT %1, substr(lower(%2), n, %3), %4 FROM sywz WHERE n <= length(%2)")
        .arg(field.number)
        .arg(value)
        .arg(field.length)
        .arg(id);
}

// The row of the empty piece of a text longer than the pieces kept.
QString LongTextRow(const Field& field, const QString& value, const QString& id) {
    return QStringLiteral("SELECT %1, '', %2 WHERE length(%3) > %4")
        .arg(field.number)
        .arg(id, value)
        .arg(kIndexedChars);
}

QString InsertRows(const Field& field, const QString& row, const QString& also = QString()) {
    const QString value = row + Name(field.column);
    const QString id = row + QStringLiteral("id");
    const QString insert = QStringLiteral("INSERT INTO %1 (f, g, id) ").arg(Name(field.table));
    const QString where = also.isEmpty() ? QString() : QStringLiteral(" AND ") + also;
    return insert + PiecesOf(field, value, id) + where + QStringLiteral(";\n") + insert +
           LongTextRow(field, value, id) + where + QStringLiteral(";\n");
}

QString DeleteRows(const Field& field, const QString& also = QString()) {
    const QString value = QStringLiteral("OLD.") + Name(field.column);
    return QStringLiteral(
               "DELETE FROM %1 WHERE f = %2 AND id = OLD.id AND g IN (SELECT '' UNION ALL SELECT "
               "substr(lower(%3), n, %4) FROM sywz WHERE n <= length(%3))%5;\n")
        .arg(Name(field.table))
        .arg(field.number)
        .arg(value)
        .arg(field.length)
        .arg(also.isEmpty() ? QString() : QStringLiteral(" AND ") + also);
}

QList<Field> FieldsOf(const char* table) {
    QList<Field> fields;
    for (const Field& field : kFields) {
        if (qstrcmp(field.table, table) == 0) fields << field;
    }
    return fields;
}

QStringList Triggers(const char* table) {
    const QList<Field> fields = FieldsOf(table);
    const QString record = Name(fields.first().record);
    QString inserted, deleted, updated;
    QStringList columns{QStringLiteral("id")};
    for (const Field& field : fields) {
        const QString changed =
            QStringLiteral("(OLD.id IS NOT NEW.id OR OLD.%1 IS NOT NEW.%1)").arg(Name(field.column));
        inserted += InsertRows(field, QStringLiteral("NEW."));
        deleted += DeleteRows(field);
        // A change of the letter case alone leaves the pieces as they are (the columns compare without it).
        updated += DeleteRows(field, changed) + InsertRows(field, QStringLiteral("NEW."), changed);
        columns << Name(field.column);
    }
    const QString name = record + QLatin1Char('_') + Name(table);
    return {
        QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 BEGIN\n%3END")
            .arg(name, record, inserted),
        QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN\n%3END").arg(name, record, deleted),
        QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE OF %2 ON %3 BEGIN\n%4END")
            .arg(name, columns.join(QStringLiteral(", ")), record, updated),
    };
}

}  // namespace

std::optional<Candidates> CandidateIds(const Field& field, const QString& text) {
    const QList<uint> chars = Folded(text);
    if (chars.isEmpty() || chars.contains('%') || chars.contains('_')) return std::nullopt;
    const QString table = Name(field.table);
    const QString longTexts =
        QStringLiteral(" UNION ALL SELECT id FROM %1 WHERE f = ? AND g = ''").arg(table);
    if (chars.size() < field.length) {
        // Shorter than a piece: the pieces that start with it.
        const QString past = PastPrefix(chars);
        if (past.isEmpty()) return std::nullopt;
        return Candidates{
            QStringLiteral("SELECT id FROM %1 WHERE f = ? AND g >= ? AND g < ?").arg(table) + longTexts,
            {field.number, Text(chars, 0, chars.size()), past, field.number}};
    }
    QStringList pieces;
    for (qsizetype at = 0; at + field.length <= chars.size(); ++at) {
        const QString piece = Text(chars, at, field.length);
        if (!pieces.contains(piece)) pieces << piece;
    }
    if (pieces.size() > kPiecesLookedUp) {
        QStringList spread;
        for (int i = 0; i < kPiecesLookedUp; ++i)
            spread << pieces.at(qsizetype(i) * (pieces.size() - 1) / (kPiecesLookedUp - 1));
        pieces = spread;
    }
    if (pieces.size() == 1) {
        return Candidates{QStringLiteral("SELECT id FROM %1 WHERE f = ? AND g = ?").arg(table) + longTexts,
                          {field.number, pieces.first(), field.number}};
    }
    // The records holding the rarest piece (its postings counted up to a bound), each kept only when it
    // holds every other piece too: one walk of a short run of the index and a look-up per piece.
    QStringList values;
    QString probes;
    QVariantList probeParams;
    for (const QString& piece : pieces) {
        values << QStringLiteral("SELECT ? AS g");
        probes += QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 o WHERE o.f = ? AND o.g = ? AND o.id = d.id)")
                      .arg(table);
        probeParams << field.number << piece;
    }
    QVariantList params{field.number};
    for (const QString& piece : pieces) params << piece;
    params << field.number << probeParams << field.number;
    const QString rarest = QStringLiteral(
                               "SELECT w.g FROM (%2) w ORDER BY (SELECT COUNT(*) FROM (SELECT 1 FROM %1 c "
                               "WHERE c.f = ? AND c.g = w.g "
                               "LIMIT %3)) LIMIT 1")
                               .arg(table, values.join(QStringLiteral(" UNION ALL ")))
                               .arg(kCountedUpTo);
    return Candidates{
        QStringLiteral("SELECT d.id FROM %1 d WHERE d.f = ? AND d.g = (%2)").arg(table, rarest) + probes +
            longTexts,
        params};
}

QStringList Pieces(const Field& field, const QString& text) {
    const QList<uint> chars = Folded(text);
    QStringList pieces;
    for (qsizetype at = 0; at < qMin<qsizetype>(chars.size(), kIndexedChars); ++at) {
        const QString piece = Text(chars, at, field.length);
        if (!pieces.contains(piece)) pieces << piece;
    }
    if (chars.size() > kIndexedChars) pieces << QString();
    return pieces;
}

QStringList CreateStatements() {
    QStringList statements{
        QStringLiteral("CREATE TABLE sywz (n INTEGER PRIMARY KEY)"),
        QStringLiteral("INSERT INTO sywz (n) VALUES (1)"),
    };
    // Doubled up to the positions wanted.
    for (int n = 1; n < kIndexedChars; n *= 2)
        statements << QStringLiteral("INSERT INTO sywz (n) SELECT n + %1 FROM sywz WHERE n + %1 <= %2")
                          .arg(n)
                          .arg(kIndexedChars);
    for (const char* table : {"tssy", "hysy"}) {
        statements << QStringLiteral(
                          "CREATE TABLE %1 (f INTEGER NOT NULL, g TEXT NOT NULL, id INTEGER NOT NULL, "
                          "PRIMARY KEY (f, g, id)) WITHOUT ROWID")
                          .arg(Name(table));
        statements << Triggers(table);
    }
    return statements;
}

QStringList FillStatements() {
    QStringList statements;
    for (const Field& field : kFields) {
        // Sorted as the table keeps them, so that the rows are appended rather than spread over the tree.
        const QString table = Name(field.table);
        const QString column = Name(field.column);
        statements
            << QStringLiteral(
                   "INSERT INTO %1 (f, g, id) SELECT DISTINCT %2, substr(lower(%3), n, %4), id FROM %5, sywz "
                   "WHERE n <= length(%3) ORDER BY 1, 2, 3")
                   .arg(table)
                   .arg(field.number)
                   .arg(column)
                   .arg(field.length)
                   .arg(Name(field.record));
        statements << QStringLiteral(
                          "INSERT INTO %1 (f, g, id) SELECT %2, '', id FROM %3 WHERE length(%4) > %5")
                          .arg(table)
                          .arg(field.number)
                          .arg(Name(field.record), column)
                          .arg(kIndexedChars);
    }
    return statements;
}

QString ExpectedRows(const char* table) {
    QStringList parts;
    for (const Field& field : FieldsOf(table)) {
        const QString record = Name(field.record);
        const QString column = Name(field.column);
        parts << QStringLiteral("SELECT %1, substr(lower(%2), n, %3), id FROM %4, sywz WHERE n <= length(%2)")
                     .arg(field.number)
                     .arg(column)
                     .arg(field.length)
                     .arg(record);
        parts << QStringLiteral("SELECT %1, '', id FROM %2 WHERE length(%3) > %4")
                     .arg(field.number)
                     .arg(record, column)
                     .arg(kIndexedChars);
    }
    return parts.join(QStringLiteral(" UNION "));
}

}  // namespace TextGrams
