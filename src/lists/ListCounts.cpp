#include "lists/ListCounts.h"

#include "data/Database.h"
#include "data/Words.h"

namespace {

qint64 Count(Database& db, const QString& sql, const QVariantList& params = {}) {
    return db.Query(sql, params).ReadField(1).toLongLong();
}

QString Text(qint64 count) {
    return QString::number(count);
}

// tstj holds the number of books of each state and hytj of members of each level, kept in step by every
// write; a state or level is found in them as the filters compare it on the records.
QStringList BookCounts(Database& db, const QDate& newSince) {
    const QString kept = QStringLiteral("SELECT COALESCE(SUM(bs), 0) FROM tstj WHERE cjh = ?");
    const qint64 out = Count(db, kept, {Words::text(Words::Lent)});
    const qint64 in = Count(db, kept, {Words::text(Words::InStock)});
    const qint64 lost = Count(db, kept, {Words::text(Words::Lost)});
    const qint64 fresh = Count(db, QStringLiteral("SELECT COUNT(*) FROM tsk WHERE rkrq > ?"), {newSince});
    return {Text(out + in + lost), Text(out), Text(in), Text(lost), Text(fresh)};
}

// Counts of `sql` (a word and its count per row) put into the places of the words that have one.
void Spread(Database& db, const QString& sql, const QStringList& words, QStringList& counts, int firstPlace) {
    ResultSet rows = db.Query(sql);
    for (rows.MoveFirst(); !rows.AtEnd(); rows.MoveNext()) {
        const qint64 count = rows.ReadField(2).toLongLong();
        // The words are compared as the database compares them: without regard to letter case.
        const int place = words.indexOf(rows.FieldText(1).toCaseFolded());
        if (place >= 0) counts[firstPlace + place] = Text(count);
    }
}

QStringList MemberCounts(Database& db) {
    QStringList counts = {Text(Count(db, QStringLiteral("SELECT COALESCE(SUM(rs), 0) FROM hytj")))};
    for (QStringView level : Words::MemberLevels)
        counts << Text(Count(db, QStringLiteral("SELECT COALESCE(SUM(rs), 0) FROM hytj WHERE hylx = ?"),
                             {Words::text(level)}));
    return counts;
}

QStringList RentalCounts(Database& db) {
    QStringList counts(5, QStringLiteral("0"));
    // zjtj holds the number of rentals of each return and payment state, kept in step by every write.
    Spread(db, QStringLiteral("SELECT hf, SUM(bs) FROM zjtj GROUP BY hf"),
           {Words::text(Words::Returned), Words::text(Words::NotReturned)}, counts, 0);
    Spread(db, QStringLiteral("SELECT qf, SUM(bs) FROM zjtj GROUP BY qf"),
           {Words::text(Words::Paid), Words::text(Words::Unpaid)}, counts, 2);
    counts[4] = Text(
        Count(db, QStringLiteral("SELECT COALESCE(SUM(bs), 0) FROM zjtj WHERE qf = '未清' AND hf = '已还'")));
    return counts;
}

}  // namespace

QStringList ListCounts::Read(Database& db, ListKind kind, const QDate& newSince) {
    switch (kind) {
        case ListKind::Books:
            return BookCounts(db, newSince);
        case ListKind::Members:
            return MemberCounts(db);
        case ListKind::Rentals:
            return RentalCounts(db);
        case ListKind::None:
            break;
    }
    return QStringList(5, QStringLiteral("0"));
}
