#include <QtTest>

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/ShopFiles.h"
#include "data/TextGrams.h"
#include "demo-shop/DemoShop.h"
#include "rentals/RentRules.h"

using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2026, 3, 10);
const QString kPassword = u"7351"_s;
constexpr quint32 kDefaultSeed = 20261213;  // QINGLAN_CRASHKILL_SEED replaces it, to explore other runs
constexpr int kRounds = 30;
// Where a run stops: in a quarter of the runs between one of its first few commits and its report line;
// otherwise before one of its first file operations (a lending or a return takes some forty: the journal's
// and the database's pages, syncs, the journal's deletion), after some ten operations at most.
constexpr quint32 kReportStops = 6;
constexpr quint32 kFileStops = 500;
// Not a measure of speed: only how long a silent child may take before it counts as hung.
constexpr int kHungMs = 60000;

struct Rental {
    QString tsid, hyid, hf, qf;
    bool operator==(const Rental&) const = default;
};

// An operation the child began and had not reported when it stopped: it may or may not be on the disk.
struct Pending {
    enum Kind { None, Rent, Settle } kind = None;
    QString tsid;        // rent
    QString member;      // rent and settle
    double deposit = 0;  // rent
    PaymentChoice payment = PaymentChoice::Cash;
    QList<qint64> returned, debts;
    double total = 0;
};

QList<qint64> Ids(const QString& field) {
    QList<qint64> ids;
    if (field != u"-"_s) {
        for (const QString& id : field.split(u',')) ids << id.toLongLong();
    }
    return ids;
}

// The shop as the committed operations the child reported must have left it: every rental's book,
// member and states, every copy's state, every member's balance, the number of account trail rows and the
// number of till journal rows of each kind.
class ShopModel {
public:
    QString Load(Database& db) {
        ResultSet rows = db.Query(u"SELECT id, tsid, hyid, hf, qf FROM zjk"_s);
        for (; !rows.AtEnd(); rows.MoveNext())
            m_rentals.insert(rows.ReadField(1).toLongLong(),
                             {rows.FieldText(2), rows.FieldText(3), rows.FieldText(4), rows.FieldText(5)});
        for (rows = db.Query(u"SELECT tsid, cjh FROM tsk"_s); !rows.AtEnd(); rows.MoveNext())
            m_books.insert(rows.FieldText(1), rows.FieldText(2));
        for (rows = db.Query(u"SELECT hyid, zfje FROM hyk"_s); !rows.AtEnd(); rows.MoveNext())
            m_balances.insert(rows.FieldText(1), rows.Number(2));
        m_trailRows = db.Query(u"SELECT COUNT(*) FROM zhmx"_s).ReadField(1).toLongLong();
        for (rows = db.Query(u"SELECT id, bsyj FROM zjk"_s); !rows.AtEnd(); rows.MoveNext())
            m_deposits.insert(rows.ReadField(1).toLongLong(), rows.Number(2));
        m_journal = JournalRows(db);
        return m_rentals.isEmpty() || m_books.isEmpty() ? u"the demo shop is empty"_s : QString();
    }

    // One line of the child's; an error text when the line does not fit what came before.
    QString Take(const QString& line) {
        const QStringList f = line.split(u'\t');
        if (f.size() == 5 && f[0] == u"begin"_s && f[1] == u"rent"_s) {
            m_pending = {Pending::Rent, f[2], f[3], f[4].toDouble(), {}, {}, {}, 0};
        } else if (f.size() == 7 && f[0] == u"begin"_s && f[1] == u"settle"_s) {
            m_pending = {Pending::Settle, {},        f[2],           0, PaymentChoice(f[3].toInt()),
                         Ids(f[4]),       Ids(f[5]), f[6].toDouble()};
        } else if (f.size() == 2 && f[0] == u"rented"_s && m_pending.kind == Pending::Rent) {
            const qint64 id = f[1].toLongLong();
            if (id <= lastRental()) return u"rental %1 reported, but it is not a new id"_s.arg(id);
            ApplyRent(id);
        } else if (f.size() == 1 && f[0] == u"settled"_s && m_pending.kind == Pending::Settle) {
            const QString error = ApplySettle();
            if (!error.isEmpty()) return error;
        } else if (f.size() == 1 && f[0] == u"short"_s && m_pending.kind == Pending::Settle) {
            if (m_pending.payment != PaymentChoice::Account ||
                AccountDebit(m_balances.value(m_pending.member), m_pending.total).covered)
                return u"a settlement reported short while the balance covers it"_s;
            m_pending = {};
        } else {
            return u"unexpected line: "_s + line;
        }
        return {};
    }

    // After a stop: whether the operation in flight reached the disk, read from the database; either way
    // it is then part of the model. `kept` tells which.
    QString ResolvePending(Database& db, bool* inFlight, bool* kept) {
        *inFlight = m_pending.kind != Pending::None;
        *kept = false;
        if (m_pending.kind == Pending::Rent) {
            ResultSet added = db.Query(u"SELECT id, tsid, hyid FROM zjk WHERE id > ?"_s, {lastRental()});
            if (added.rowCount() > 1) return u"more than one rental appeared unreported"_s;
            if (added.rowCount() == 1) {
                if (added.FieldText(2) != m_pending.tsid || added.FieldText(3) != m_pending.member)
                    return u"an unreported rental of another copy or member appeared"_s;
                *kept = true;
                ApplyRent(added.ReadField(1).toLongLong());
            }
        } else if (m_pending.kind == Pending::Settle) {
            const bool byReturn = !m_pending.returned.isEmpty();
            const qint64 probe = byReturn ? m_pending.returned.first() : m_pending.debts.first();
            const ResultSet rental = db.Query(u"SELECT hf, qf FROM zjk WHERE id = ?"_s, {probe});
            if (rental.AtEnd()) return u"rental %1 is gone"_s.arg(probe);
            *kept = byReturn ? rental.FieldText(1) == u"已还"_s : rental.FieldText(2) == u"已清"_s;
            if (*kept) return ApplySettle();
        }
        m_pending = {};
        return {};
    }

    // The first difference between the database and the model; empty when there is none.
    QString Compare(Database& db) const {
        QMap<qint64, Rental> rentals;
        ResultSet rows = db.Query(u"SELECT id, tsid, hyid, hf, qf FROM zjk"_s);
        if (!rows.ok()) return db.lastError();
        for (; !rows.AtEnd(); rows.MoveNext())
            rentals.insert(rows.ReadField(1).toLongLong(),
                           {rows.FieldText(2), rows.FieldText(3), rows.FieldText(4), rows.FieldText(5)});
        for (auto it = m_rentals.cbegin(); it != m_rentals.cend(); ++it) {
            const Rental found = rentals.value(it.key());
            if (!(found == it.value()))
                return u"rental %1 is %2 %3 %4 %5, reported %6 %7 %8 %9"_s.arg(it.key())
                    .arg(found.tsid, found.hyid, found.hf, found.qf)
                    .arg(it->tsid, it->hyid, it->hf, it->qf);
        }
        if (rentals.size() != m_rentals.size())
            return u"%1 rentals, %2 reported"_s.arg(rentals.size()).arg(m_rentals.size());
        for (rows = db.Query(u"SELECT tsid, cjh FROM tsk"_s); !rows.AtEnd(); rows.MoveNext()) {
            if (rows.FieldText(2) != m_books.value(rows.FieldText(1)))
                return u"copy %1 is %2, should be %3"_s.arg(rows.FieldText(1), rows.FieldText(2),
                                                            m_books.value(rows.FieldText(1)));
        }
        for (rows = db.Query(u"SELECT hyid, zfje FROM hyk"_s); !rows.AtEnd(); rows.MoveNext()) {
            if (qAbs(rows.Number(2) - m_balances.value(rows.FieldText(1))) > 0.001)
                return u"member %1 has %2, should have %3"_s.arg(rows.FieldText(1))
                    .arg(rows.Number(2))
                    .arg(m_balances.value(rows.FieldText(1)));
        }
        const qint64 trail = db.Query(u"SELECT COUNT(*) FROM zhmx"_s).ReadField(1).toLongLong();
        if (trail != m_trailRows) return u"%1 account trail rows, should be %2"_s.arg(trail).arg(m_trailRows);
        const QMap<QString, qint64> journal = JournalRows(db);
        if (journal != m_journal)
            return u"till journal %1, should be %2"_s.arg(Text(journal), Text(m_journal));
        return {};
    }

    qint64 lastRental() const { return m_rentals.isEmpty() ? 0 : m_rentals.lastKey(); }

private:
    void ApplyRent(qint64 id) {
        m_rentals.insert(id, {m_pending.tsid, m_pending.member, u"未还"_s, u"未清"_s});
        m_books[m_pending.tsid] = u"出借"_s;
        m_deposits.insert(id, m_pending.deposit);
        if (m_pending.deposit > 0) ++m_journal[u"收押金"_s];
        m_pending = {};
    }

    QString ApplySettle() {
        const Pending op = std::exchange(m_pending, {});
        if (op.payment == PaymentChoice::Account) {
            const AccountDebitResult debit = AccountDebit(m_balances.value(op.member), op.total);
            if (!debit.covered) return u"a settlement from an account too short was committed"_s;
            m_balances[op.member] = debit.newBalance;
            ++m_trailRows;
        }
        // The journal: the rent of every copy returned by its way of payment, every debt paid, and every
        // deposit handed back.
        const QString rentKind = op.payment == PaymentChoice::Cash      ? u"现金租金"_s
                                 : op.payment == PaymentChoice::Account ? u"帐户租金"_s
                                                                        : u"欠租"_s;
        auto handBack = [this](qint64 id) {
            if (std::exchange(m_deposits[id], 0.0) > 0) ++m_journal[u"退押金"_s];
        };
        for (qint64 id : op.returned) {
            Rental& rental = m_rentals[id];
            rental.hf = u"已还"_s;
            rental.qf = op.payment == PaymentChoice::Owe ? u"未清"_s : u"已清"_s;
            m_books[rental.tsid] = u"在库"_s;
            ++m_journal[rentKind];
            handBack(id);
        }
        for (qint64 id : op.debts) {
            m_rentals[id].qf = u"已清"_s;
            ++m_journal[op.payment == PaymentChoice::Account ? u"帐户还欠"_s : u"现金还欠"_s];
            handBack(id);
        }
        return {};
    }

    static QMap<QString, qint64> JournalRows(Database& db) {
        QMap<QString, qint64> rows;
        for (ResultSet kinds = db.Query(u"SELECT lb, COUNT(*) FROM syls GROUP BY lb"_s); !kinds.AtEnd();
             kinds.MoveNext())
            rows.insert(kinds.FieldText(1), kinds.ReadField(2).toLongLong());
        return rows;
    }

    static QString Text(const QMap<QString, qint64>& rows) {
        QStringList parts;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) parts << u"%1 %2"_s.arg(it.key()).arg(*it);
        return parts.join(u", "_s);
    }

    QMap<qint64, Rental> m_rentals;
    QHash<QString, QString> m_books;
    QHash<QString, double> m_balances;
    qint64 m_trailRows = 0;
    QHash<qint64, double> m_deposits;
    QMap<QString, qint64> m_journal;
    Pending m_pending;
};

qint64 Count(Database& db, const QString& sql) {
    const ResultSet result = db.Query(sql);
    return result.ok() ? result.ReadField(1).toLongLong() : -1;
}

// The statement counting the rows of the search index `table` that differ from the pieces of the records as
// they are, both ways.
QString SearchIndexAmiss(const char* table) {
    const QString kept = u"SELECT f, g, id FROM %1"_s.arg(QLatin1StringView(table));
    const QString expected = TextGrams::ExpectedRows(table);
    return u"SELECT (SELECT COUNT(*) FROM (%1 EXCEPT SELECT * FROM (%2))) + "
           "(SELECT COUNT(*) FROM (SELECT * FROM (%2) EXCEPT %1))"_s.arg(kept, expected);
}

// What must hold after any kill, whatever was reported: a whole file, and lent copies and open rentals
// that match one to one, with the rental counts kept with copies and members.
QString BrokenRecords(Database& db) {
    const QString integrity = db.Query(u"PRAGMA integrity_check"_s).FieldText(1);
    if (integrity != u"ok"_s) return u"integrity_check: "_s + integrity;
    const struct {
        const char* what;
        QString sql;
    } checks[] = {
        {"lent copies without exactly one open rental",
         u"SELECT COUNT(*) FROM tsk WHERE cjh = '出借' AND "
         "(SELECT COUNT(*) FROM zjk WHERE zjk.tsid = tsk.tsid AND hf = '未还') <> 1"_s},
        {"open rentals of a copy that is not lent",
         u"SELECT COUNT(*) FROM zjk WHERE hf = '未还' AND "
         "NOT EXISTS (SELECT 1 FROM tsk WHERE tsk.tsid = zjk.tsid AND cjh = '出借')"_s},
        {"copies whose rental count is not their rentals'",
         u"SELECT COUNT(*) FROM tsk WHERE bjcs <> (SELECT COUNT(*) FROM zjk WHERE zjk.tsid = tsk.tsid)"_s},
        {"members whose rental count is not their rentals'",
         u"SELECT COUNT(*) FROM hyk WHERE jsbs <> (SELECT COUNT(*) FROM zjk WHERE zjk.hyid = hyk.hyid)"_s},
        // The counts the lists keep: each word's count is its records', and together they count them all.
        {"kept book counts that are not the books'",
         u"SELECT (SELECT COUNT(*) FROM tstj WHERE bs <> "
         "(SELECT COUNT(*) FROM tsk WHERE tsk.cjh IS tstj.cjh)) + "
         "((SELECT COALESCE(SUM(bs), 0) FROM tstj) <> (SELECT COUNT(*) FROM tsk))"_s},
        {"kept member counts that are not the members'",
         u"SELECT (SELECT COUNT(*) FROM hytj WHERE rs <> "
         "(SELECT COUNT(*) FROM hyk WHERE hyk.hylx IS hytj.hylx)) + "
         "((SELECT COALESCE(SUM(rs), 0) FROM hytj) <> (SELECT COUNT(*) FROM hyk))"_s},
        {"kept rental counts that are not the rentals'",
         u"SELECT (SELECT COUNT(*) FROM zjtj WHERE bs <> "
         "(SELECT COUNT(*) FROM zjk WHERE zjk.hf = zjtj.hf AND zjk.qf = zjtj.qf)) + "
         "((SELECT COALESCE(SUM(bs), 0) FROM zjtj) <> (SELECT COUNT(*) FROM zjk))"_s},
        // The search index: the pieces of the books' and members' texts as the records hold them now.
        {"search index rows of books that are not the books'", SearchIndexAmiss("tssy")},
        {"search index rows of members that are not the members'", SearchIndexAmiss("hysy")},
    };
    for (const auto& check : checks) {
        const qint64 found = Count(db, check.sql);
        if (found != 0) return u"%1: %2"_s.arg(QLatin1StringView(check.what)).arg(found);
    }
    return {};
}

}  // namespace

// Kills the counter's lending and returning with SIGKILL, again and again on the same shop, and checks
// after each kill that no record is broken and that every operation reported as committed is there.
class TestCrashKill : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killsLeaveNoBrokenRecord();
};

void TestCrashKill::killsLeaveNoBrokenRecord() {
    const quint32 seed = qEnvironmentVariableIsSet("QINGLAN_CRASHKILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("QINGLAN_CRASHKILL_SEED"))
                             : kDefaultSeed;
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = ShopFiles::DatabasePath(dir.path());
    ShopModel model;
    {
        Database db;
        QString error;
        QVERIFY2(db.OpenDatabase(path, kPassword, &error), qPrintable(error));
        QVERIFY2(DemoShop::Fill(db, {60, 30, 300}, kToday, seed, false, &error), qPrintable(error));
        const QString loaded = model.Load(db);
        QVERIFY2(loaded.isEmpty(), qPrintable(loaded));
    }

    int commits = 0, undone = 0, kept = 0, powerCuts = 0;
    for (int round = 0; round < kRounds; ++round) {
        const quint32 childSeed = random.generate();
        const QString stop = random.bounded(4) == 0 ? u"report:%1"_s.arg(1 + random.bounded(kReportStops))
                                                    : u"file:%1"_s.arg(1 + random.bounded(kFileStops));
        const bool powerCut = random.bounded(3) == 0;
        powerCuts += powerCut;
        const QString about = u"seed %1, round %2, stop at %3%4"_s.arg(seed).arg(round).arg(
            stop, powerCut ? u" with a power cut"_s : QString());

        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + u"/crashkill_counter"_s,
                    {dir.path(), QString::number(childSeed), kToday.addDays(round / 3).toString(Qt::ISODate),
                     stop, powerCut ? u"1"_s : u"0"_s});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        bool stopped = false;
        while (!stopped) {
            if (!child.canReadLine() && !child.waitForReadyRead(kHungMs) && !child.canReadLine()) break;
            while (!stopped && child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).chopped(1);
                if (line.startsWith(u"stop\t"_s)) {
                    stopped = true;
                    break;
                }
                const QString error = model.Take(line);
                QVERIFY2(error.isEmpty(), qPrintable(about + u": "_s + error));
                commits += !line.startsWith(u"begin"_s) && line != u"short"_s;
            }
        }
        QVERIFY2(stopped, qPrintable(about + u": the child ended without stopping (status %1): %2"_s
                                                 .arg(child.exitCode())
                                                 .arg(QString::fromUtf8(child.readAllStandardError()))));
        child.kill();
        QVERIFY(child.waitForFinished(kHungMs));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        Database db;
        QString error;
        QVERIFY2(db.OpenDatabase(path, kPassword, &error), qPrintable(about + u": "_s + error));
        const QString broken = BrokenRecords(db);
        QVERIFY2(broken.isEmpty(), qPrintable(about + u": "_s + broken));
        bool inFlight = false, wasKept = false;
        const QString unresolved = model.ResolvePending(db, &inFlight, &wasKept);
        QVERIFY2(unresolved.isEmpty(), qPrintable(about + u": "_s + unresolved));
        undone += inFlight && !wasKept;
        kept += wasKept;
        const QString differs = model.Compare(db);
        QVERIFY2(differs.isEmpty(), qPrintable(about + u": "_s + differs));
    }
    qInfo("%d commits reported; of the operations in flight at a kill %d were undone, %d kept; %d power cuts",
          commits, undone, kept, powerCuts);
    // The stops must have fallen inside transactions and between commits and their reports, or the run
    // proved little.
    QVERIFY(undone > 0);
    QVERIFY(kept > 0);
}

QTEST_GUILESS_MAIN(TestCrashKill)
#include "tst_crashkill.moc"
