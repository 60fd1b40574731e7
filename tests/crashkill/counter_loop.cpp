// crashkill_counter: the counter's two transactions in a loop, for tst_crashkill to kill.
//
//   crashkill_counter <program-dir> <seed> <today yyyy-MM-dd> <stop> <lose-unsynced 0|1>
//
// <stop> is file:<n> to stop at the n-th file operation (see CrashPoints), or report:<n> to stop between
// the n-th commit and its report line.
//
// Opens the shop's database and repeats, chosen by the seed: lending a copy in stock to a member, or
// taking back some of a member's rentals and settling some of the member's debts (cash, account or owed),
// through the same services the rental window calls. Every line goes to stdout in one write, fields
// separated by tabs:
//   begin rent <book> <member> <deposit>       before lending
//   rented <rental id>                         after the lending was committed
//   begin settle <member> <payment> <returned ids> <debt ids> <rent total>
//   settled | short                            after the settlement was committed, or found the account short
//   stop <n>                                   at the stop, after n file operations; then it waits to be
//                                              killed
// Anything unexpected (a service that fails) ends it with status 3 and a reason on stderr.

#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>

#include "crashkill/CrashPoints.h"
#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Settings.h"
#include "data/ShopFiles.h"
#include "rentals/RentRules.h"
#include "rentals/RentalCounter.h"

using namespace Qt::StringLiterals;

namespace {

void WriteLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    if (::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size())) != bytes.size()) std::_Exit(5);
}

long long g_reports = 0;
long long g_stopAtReport = 0;

// A commit's report. A kill may fall between the commit and its line: a stop of its own.
void Report(const QString& line) {
    if (++g_reports == g_stopAtReport) CrashPoints::StopHere();
    WriteLine(line);
}

[[noreturn]] void Die(const QString& why) {
    std::fprintf(stderr, "crashkill_counter: %s\n", qPrintable(why));
    std::_Exit(3);
}

class CounterLoop {
public:
    CounterLoop(Database& db, const Settings& settings, quint32 seed, const QDate& today)
        : m_db(db), m_settings(settings), m_random(seed), m_today(today) {}

    void Step() {
        if (m_random.bounded(2) == 0 && RentOne()) return;
        SettleOne();
    }

private:
    qint64 Count(const QString& sql, const QVariantList& params = {}) {
        const ResultSet rows = m_db.Query(sql, params);
        if (!rows.ok()) Die(m_db.lastError());
        return rows.ReadField(1).toLongLong();
    }

    ResultSet Pick(const QString& from, const QString& columns, const QVariantList& params = {}) {
        const qint64 count = Count(QStringLiteral("SELECT COUNT(*) ") + from, params);
        if (count == 0) return {};
        QVariantList picked = params;
        picked << qint64(m_random.bounded(quint32(count)));
        const ResultSet row =
            m_db.Query(QStringLiteral("SELECT %1 %2 LIMIT 1 OFFSET ?").arg(columns, from), picked);
        if (!row.ok() || row.AtEnd()) Die(QStringLiteral("no row picked: ") + m_db.lastError());
        return row;
    }

    bool RentOne() {
        const ResultSet book =
            Pick(QStringLiteral("FROM tsk WHERE cjh = '在库' ORDER BY id"), QStringLiteral("tsid, rkrq, zj"));
        const ResultSet member = Pick(QStringLiteral("FROM hyk ORDER BY id"), QStringLiteral("hyid, hylx"));
        if (book.AtEnd() || member.AtEnd()) return false;
        const QString tsid = book.FieldText(1);
        const QString hyid = member.FieldText(1);
        const RentTerms terms = MemberRentTerms(m_settings, member.FieldText(2), book.Number(3));
        const QString deposit = terms.depositChanges ? terms.deposit : u"0"_s;
        WriteLine(QStringLiteral("begin\trent\t%1\t%2\t%3").arg(tsid, hyid, deposit));
        const Result<RentalCounter::RentedOut> rented =
            RentalCounter::RentOut(m_db, m_settings,
                                   {hyid, tsid, terms.dailyRent, deposit, book.ReadField(2).toDate(), m_today,
                                    u"书店员工"_s, m_today.startOfDay().addSecs(9 * 3600)});
        if (!rented)
            Die(QStringLiteral("lending %1 to %2 failed: %3").arg(tsid, hyid, rented.failure().describe()));
        Report(QStringLiteral("rented\t%1").arg(rented->rentalId));
        return true;
    }

    // Ticks a random part (never none) of one member's open rows, as the counter's list shows them.
    void SettleOne() {
        const ResultSet member = Pick(QStringLiteral("FROM (SELECT DISTINCT hyid FROM zjk WHERE qf = '未清') "
                                                     "ORDER BY hyid"),
                                      QStringLiteral("hyid"));
        if (member.AtEnd()) Die(QStringLiteral("nothing to lend and nothing to settle"));
        RentalCounter::SettlementRequest request;
        request.memberNumber = member.FieldText(1);
        request.today = m_today;
        request.operatorName = QStringLiteral("书店员工");
        request.when = m_today.startOfDay().addSecs(10 * 3600);

        ResultSet rows = m_db.Query(QStringLiteral("SELECT id, tsid, rzj, jsrq, xjs, hf, zjts, hjzj FROM zjk "
                                                   "WHERE hyid = ? AND qf = '未清' ORDER BY id"),
                                    {request.memberNumber});
        if (!rows.ok()) Die(m_db.lastError());
        const int always = int(m_random.bounded(quint32(rows.rowCount())));
        QStringList returned, debts;
        Money total;
        for (int r = 0; !rows.AtEnd(); rows.MoveNext(), ++r) {
            if (r != always && m_random.bounded(2) == 0) continue;
            RentalCounter::SettlementRow row{rows.ReadField(1).toLongLong(), rows.FieldText(2), 0, {}};
            if (rows.FieldText(6) == QStringLiteral("未还")) {
                const QDate lent = rows.ReadField(4).toDate();
                const long long period =
                    BillingPeriod(m_db, m_settings, request.memberNumber, rows.FieldText(5), lent);
                const AccruedRentResult accrued = AccruedRent(rows.Number(3), lent, m_today, period);
                row.days = accrued.days;
                row.rent = accrued.rent;
                request.returning << row;
                returned << rows.FieldText(1);
            } else {
                row.days = TruncateTowardZero(rows.Number(7));
                row.rent = Money::FromNumber(rows.Number(8));
                request.debts << row;
                debts << rows.FieldText(1);
            }
        }
        // Summed as the settlement sums them: the returned rows first, then the debts.
        for (const auto* part : {&request.returning, &request.debts}) {
            for (const RentalCounter::SettlementRow& row : *part) total += row.rent;
        }
        // As at the counter, a debt cannot be put off again.
        request.payment = PaymentChoice(m_random.bounded(debts.isEmpty() ? 3 : 2));

        WriteLine(QStringLiteral("begin\tsettle\t%1\t%2\t%3\t%4\t%5")
                      .arg(request.memberNumber)
                      .arg(int(request.payment))
                      .arg(returned.isEmpty() ? u"-"_s : returned.join(u','))
                      .arg(debts.isEmpty() ? u"-"_s : debts.join(u','))
                      .arg(total.plainText()));
        const Result<RentalCounter::Settlement> settled = RentalCounter::ReturnAndSettle(m_db, request);
        if (settled) {
            Report(QStringLiteral("settled"));
            return;
        }
        if (settled.failedWith(RentalCounter::SettleCase::AccountShort)) {
            Report(QStringLiteral("short"));
            return;
        }
        Die(QStringLiteral("settling %1 failed: %2").arg(request.memberNumber, settled.failure().describe()));
    }

    Database& m_db;
    const Settings& m_settings;
    QRandomGenerator m_random;
    QDate m_today;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) Die(QStringLiteral("usage: <program-dir> <seed> <today> <stop> <lose-unsynced>"));
    const QString dir = args[1];
    const quint32 seed = args[2].toUInt();
    const QDate today = QDate::fromString(args[3], Qt::ISODate);
    const QStringList stop = args[4].split(u':');
    const long long stopAt = stop.value(1).toLongLong();
    const bool atReport = stop.value(0) == u"report"_s;
    if (atReport) g_stopAtReport = stopAt;
    const bool loseUnsynced = args[5] == QStringLiteral("1");
    if (!today.isValid() || stopAt < 1 || (!atReport && stop.value(0) != u"file"_s))
        Die(QStringLiteral("bad arguments"));

    // At the stop the loop waits, without touching anything more, for the test to kill it.
    if (!CrashPoints::Install(atReport ? 0 : stopAt, loseUnsynced, [](long long n) {
            WriteLine(QStringLiteral("stop\t%1").arg(n));
            char byte;
            while (::read(STDIN_FILENO, &byte, 1) > 0) {
            }
            std::_Exit(4);  // the test went away without killing it
        }))
        Die(QStringLiteral("the crash points could not be installed"));

    const Settings settings(ShopFiles::SettingsPath(dir));
    Database db;
    QString error;
    if (!db.OpenDatabase(ShopFiles::DatabasePath(dir), ShopFiles::DatabasePassword(settings), &error))
        Die(QStringLiteral("cannot open the shop: ") + error);
    CounterLoop loop(db, settings, seed, today);
    for (int step = 0; step < 100000; ++step) loop.Step();
    return 0;
}
