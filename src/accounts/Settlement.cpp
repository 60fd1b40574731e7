/*
 * Closes the books in one transaction and reads back what earlier closings recorded.
 * SettleAccounts runs its statements in a fixed order (sum, balance, record, archive, remove,
 * commit) and turns the first one that fails into a Failure tagged with its SettlementStep. It
 * does this through the two failed() helpers, which share StepDoing's log wording.
 * ListAccountSettlements reads the zbqs rows that SettleAccounts writes, and SettledTotal adds up
 * their amounts. kTimeFormat is the one format used both to write and to read sj, so the two must
 * change together.
 */
#include "accounts/Settlement.h"

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Words.h"

namespace {

// Fixed width with the most significant field first, so sorting the stored text (ORDER BY sj)
// gives time order; QDateTime::fromString yields an invalid value for any sj not in exactly this
// form.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// What each step was doing, for the log.
QString StepDoing(SettlementStep step) {
    switch (step) {
        case SettlementStep::Begin:
            return QStringLiteral("settling the books: beginning the transaction");
        case SettlementStep::Sum:
            return QStringLiteral("settling the books: adding up the paid rents");
        case SettlementStep::Balance:
            return QStringLiteral("settling the books: writing the running balance");
        case SettlementStep::Record:
            return QStringLiteral("settling the books: recording the settlement");
        case SettlementStep::Archive:
            return QStringLiteral("settling the books: archiving the paid rentals");
        case SettlementStep::Remove:
            return QStringLiteral("settling the books: removing the archived rentals");
        case SettlementStep::Commit:
            return QStringLiteral("settling the books: committing");
    }
    // Reached only by a value outside the enumerators, such as an int cast to SettlementStep.
    return QStringLiteral("settling the books");
}

// A step whose statement failed: the kind the database gave.
Failure failed(Database& db, SettlementStep step) {
    // The failure's kind comes from what the database last reported, so a full disk or a read-only
    // file keeps its own kind.
    return db.failure(step, StepDoing(step));
}

// A step whose statement ran but did not do what it should.
Failure failed(SettlementStep step, const QString& reason) {
    // Used when the statement succeeded but changed the wrong number of rows, so the kind is
    // always Database.
    return Failure::Of(FailureKind::Database, step, StepDoing(step) + QStringLiteral(": ") + reason);
}

}  // namespace

Result<AccountSettlement> SettleAccounts(Database& db, const QDateTime& when, const QString& operatorName) {
    const QString paid = Words::text(Words::Paid);
    TransactionGuard transaction(db);
    // Every return below comes before commit(), so a settlement that fails at any step leaves its
    // writes uncommitted.
    if (!transaction.started()) return failed(db, SettlementStep::Begin);

    // Added up inside the transaction, so the amount is exactly that of the rentals archived below.
    const ResultSet sum =
        db.Query(QStringLiteral("SELECT sum(hjzj), count(*) FROM zjk WHERE qf = ?"), {paid});
    if (!sum.ok()) return failed(db, SettlementStep::Sum);
    AccountSettlement outcome;
    // Columns are numbered from 1: Number(1) is the sum and Number(2) the count of the same paid
    // rentals.
    outcome.amount = RoundToCent(sum.Number(1));
    outcome.rentals = int(sum.Number(2));

    if (!db.Execute(QStringLiteral("UPDATE zsx SET ye = ? WHERE id = 1"), {outcome.amount}))
        return failed(db, SettlementStep::Balance);
    // The settlement row is written before the archive because every archived row carries its id
    // in qsid, taken from lastInsertId right after the insert.
    if (!db.Execute(QStringLiteral("INSERT INTO zbqs (sj, czy, je, bs) VALUES (?, ?, ?, ?)"),
                    {when.toString(kTimeFormat), operatorName, outcome.amount, outcome.rentals}))
        return failed(db, SettlementStep::Record);
    outcome.id = db.lastInsertId();
    if (!db.Execute(
            QStringLiteral("INSERT INTO zjkls (id, hyid, tsid, rzj, jsrq, hsrq, zjts, hjzj, bsyj, hf, qf, "
                           "xjs, qsid) SELECT id, hyid, tsid, rzj, jsrq, hsrq, zjts, hjzj, bsyj, hf, qf, "
                           "xjs, ? FROM zjk WHERE qf = ?"),
            {outcome.id, paid}))
        return failed(db, SettlementStep::Archive);
    // The copy must match the count taken at the start; for example, 12 summed rentals but 11
    // copied rows fails here rather than settling an amount the archive does not back.
    if (db.changes() != outcome.rentals)
        return failed(SettlementStep::Archive, QStringLiteral("not every rental was archived"));
    if (!db.Execute(QStringLiteral("DELETE FROM zjk WHERE qf = ?"), {paid}))
        return failed(db, SettlementStep::Remove);
    // The same check for the delete, so no paid rental stays in zjk after its rent has gone into
    // the balance.
    if (db.changes() != outcome.rentals)
        return failed(SettlementStep::Remove, QStringLiteral("not every archived rental was removed"));
    if (!transaction.commit()) return failed(db, SettlementStep::Commit);
    return outcome;
}

Result<QVector<AccountSettlementRecord>> ListAccountSettlements(Database& db) {
    QVector<AccountSettlementRecord> settlements;
    ResultSet rows =
        db.Query(QStringLiteral("SELECT id, sj, czy, je, bs FROM zbqs ORDER BY sj DESC, id DESC"));
    // A failed query gives a failure rather than an empty list, so callers can tell "no
    // settlements yet" apart from "could not read".
    if (!rows.ok()) return db.failure(SettlementListCase::NotRead, QStringLiteral("reading the settlements"));
    for (; !rows.AtEnd(); rows.MoveNext()) {
        AccountSettlementRecord record;
        record.id = rows.ReadField(1).toLongLong();
        // A stored sj not in kTimeFormat gives an invalid QDateTime here instead of stopping the
        // read.
        record.when = QDateTime::fromString(rows.ReadField(2).toString(), kTimeFormat);
        record.operatorName = rows.ReadField(3).toString();
        record.amount = rows.Number(4);
        record.rentals = int(rows.Number(5));
        settlements.append(record);
    }
    return settlements;
}

double SettledTotal(const QVector<AccountSettlementRecord>& settlements) {
    double total = 0;
    for (const AccountSettlementRecord& s : settlements) total += s.amount;
    // Rounded once after adding, so the small errors of summing many doubles do not show; an empty
    // list sums to 0.
    return RoundToCent(total);
}
