// qinglan-bench: builds (or copies) a demo shop in a temporary program directory and times what the
// counter and the main list do on it, through the same core calls the windows make: each action is
// run several times and its median and 95th percentile printed with the rows it saw. The overdue
// reminder is timed as a window, on the offscreen platform unless another one is asked for.

#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <memory>

#include "accounts/Backup.h"
#include "app/gui/MainWindow.h"
#include "catalogue/BookLabels.h"
#include "catalogue/BookSearch.h"
#include "catalogue/StockTaking.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Settings.h"
#include "data/ShopFiles.h"
#include "data/SoundPlayer.h"
#include "data/Words.h"
#include "demo-shop/DemoShop.h"
#include "gui/AppContext.h"
#include "gui/LabelPainter.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalRunner.h"
#include "gui/WindowOpener.h"
#include "lists/ListColumns.h"
#include "lists/ListCounts.h"
#include "lists/ListExport.h"
#include "lists/ListPageReader.h"
#include "lists/ListPaging.h"
#include "lists/ListRanking.h"
#include "lists/ListStatements.h"
#include "members/MemberCards.h"
#include "members/MemberLookup.h"
#include "members/MemberSearch.h"
#include "rentals/MemberRentals.h"
#include "rentals/Overdue.h"
#include "rentals/RentalCounter.h"
#include "rentals/gui/ReminderWindow.h"
#include "rentals/gui/RentalListModel.h"
#include "rentals/gui/RentalWindow.h"

namespace {

// The rows a page of the main window's list shows.
constexpr int kPageRows = 30;

struct Figures {
    QString action;
    double median = 0;
    double p95 = 0;
    qint64 rows = 0;
    int runs = 0;
};

double Percentile(QVector<double> times, double share) {
    std::sort(times.begin(), times.end());
    if (times.isEmpty()) return 0;
    const int at = qBound(0, int(share * double(times.size() - 1) + 0.5), int(times.size() - 1));
    return times[at];
}

double Median(QVector<double> times) {
    std::sort(times.begin(), times.end());
    if (times.isEmpty()) return 0;
    const qsizetype n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

class Bench {
public:
    Bench(Database& db, const Settings& settings, const QDate& today, int runs)
        : m_db(db), m_settings(settings), m_today(today), m_runs(runs) {}

    // Only the actions whose names start with this text are run.
    void setOnly(const QString& prefix) { m_only = prefix; }
    // True when some action whose name starts with `prefix` may run.
    bool wants(const QString& prefix) const { return prefix.startsWith(m_only) || m_only.startsWith(prefix); }

    // Runs `action` (which returns the rows it saw) once to warm the cache, then `runs` times; `before`,
    // when given, runs before each of them, untimed.
    void time(const QString& name, const std::function<qint64()>& action, int runs = 0,
              const std::function<void()>& before = {}) {
        if (!name.startsWith(m_only)) return;
        runs = runs > 0 ? runs : m_runs;
        if (before) before();
        qint64 rows = action();
        QVector<double> times;
        for (int i = 0; i < runs; ++i) {
            if (before) before();
            QElapsedTimer timer;
            timer.start();
            rows = action();
            times << timer.nsecsElapsed() / 1e6;
        }
        m_figures.append({name, Median(times), Percentile(times, 0.95), rows, runs});
        QTextStream(stderr) << "  " << name << ": " << Median(times) << " ms\n";
    }

    // Times `action` once, without a warm-up run: for what can be done only once (finishing something).
    void timeOnce(const QString& name, const std::function<qint64()>& action) {
        if (!name.startsWith(m_only)) return;
        QElapsedTimer timer;
        timer.start();
        const qint64 rows = action();
        const double ms = timer.nsecsElapsed() / 1e6;
        m_figures.append({name, ms, ms, rows, 1});
        QTextStream(stderr) << "  " << name << ": " << ms << " ms\n";
    }

    void print(QTextStream& out) const {
        int width = 6;
        for (const Figures& f : m_figures) width = std::max(width, int(f.action.size()));
        out << QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
                   .arg(QStringLiteral("action"), -width)
                   .arg(QStringLiteral("median ms"), 10)
                   .arg(QStringLiteral("p95 ms"), 10)
                   .arg(QStringLiteral("rows"), 9)
                   .arg(QStringLiteral("runs"), 4);
        out << QString(width, QLatin1Char('-')) << "-|-----------|-----------|----------|-----\n";
        for (const Figures& f : m_figures)
            out << QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
                       .arg(f.action, -width)
                       .arg(f.median, 10, 'f', 2)
                       .arg(f.p95, 10, 'f', 2)
                       .arg(f.rows, 9)
                       .arg(f.runs, 4);
    }

    Database& db() { return m_db; }
    const Settings& settings() const { return m_settings; }
    int runs() const { return m_runs; }
    const QDate& today() const { return m_today; }
    QDate newSince() const { return ListStatements::NewBookBound(m_settings, m_today.startOfDay()); }

private:
    Database& m_db;
    const Settings& m_settings;
    QDate m_today;
    int m_runs;
    QString m_only;
    QVector<Figures> m_figures;
};

QString ModeName(ListKind kind) {
    return ListModeWord(kind) + QStringLiteral("列表");
}

// What choosing a mode does: count for the scroll bar, the columns, page 1, the counts, the ranking.
qint64 ChooseMode(Bench& bench, ListKind kind) {
    Database& db = bench.db();
    const ListSource source = ListStatements::ModeSource(kind);
    const qint64 count = ListPaging::CountRows(db, source.counted);
    const qint64 total = source.listed.isEmpty() ? count : ListPaging::CountRows(db, source.listed);
    ListPaging::ChangeMark(db);
    ListColumns::Read(db, kind);
    const Result<QVector<ListRow>> page = ListPageReader::Read(db, source, 1, kPageRows, total);
    const qint64 rows = page.ok() ? page->size() : 0;
    ListCounts::Read(db, kind, bench.newSince());
    ListRanking::Read(db, kind);
    return total + rows * 0;
}

// What a click on a count box does: count the filter's rows and show its page 1.
qint64 ClickFilter(Bench& bench, ListKind kind, int box) {
    Database& db = bench.db();
    const ListSource source = ListStatements::FilterSource(kind, box, bench.newSince());
    const qint64 count = ListPaging::CountRows(db, source.counted);
    const qint64 total = source.listed.isEmpty() ? count : ListPaging::CountRows(db, source.listed);
    ListPaging::ChangeMark(db);
    if (!ListPageReader::Read(db, source, 1, kPageRows, total).ok()) return -1;
    return total;
}

// The rows of a page read, or -1 when it could not be read.
qint64 PageRows(const Result<QVector<ListRow>>& page) {
    return page.ok() ? page->size() : -1;
}

qint64 ListedRows(Bench& bench, const ListSource& source) {
    return ListPaging::CountRows(bench.db(), source.listed.isEmpty() ? source.counted : source.listed);
}

// The member with the most unpaid rentals still out, and their number of rentals in all.
QString BusiestMember(Database& db, qint64* out, qint64* history) {
    const ResultSet busiest =
        db.Query(QStringLiteral("SELECT hyid, COUNT(*) FROM zjk WHERE qf = '未清' AND hf = '未还' "
                                "GROUP BY hyid ORDER BY 2 DESC, hyid LIMIT 1"));
    const QString member = busiest.FieldText(1);
    *out = busiest.ReadField(2).toLongLong();
    *history = db.Query(QStringLiteral("SELECT COUNT(*) FROM zjk WHERE hyid = ?"), {member})
                   .ReadField(1)
                   .toLongLong();
    return member;
}

// The members with the most unpaid rentals still out after the busiest one, most first.
QStringList NextBusiestMembers(Database& db, int count) {
    ResultSet busy =
        db.Query(QStringLiteral("SELECT hyid FROM zjk WHERE qf = '未清' AND hf = '未还' GROUP BY "
                                "hyid ORDER BY COUNT(*) DESC, hyid LIMIT ? OFFSET 1"),
                 {count});
    QStringList members;
    for (; !busy.AtEnd(); busy.MoveNext()) members << busy.FieldText(1);
    return members;
}

// The rental window's member look-up: the member's record and their unpaid rentals with days and rent,
// with the titles of the rows the window shows first (the others are read when shown), or every title.
qint64 LookUpMember(Bench& bench, const QString& member, qsizetype titled = RentalListModel::kTitleBlock) {
    const RecordLookup found = Members::FindMember(bench.db(), member);
    if (!found.ok()) return -1;
    const Result<QVector<RentalListRow>> rows =
        MemberRentals::Load(bench.db(), bench.settings(), member, bench.today(), titled);
    return rows ? rows->size() : -1;
}

// When set (--keep-exports), the folder where each list's export is kept for reading afterwards.
QString gKeptExports;
// When set (--no-exports), the lists are not exported.
bool gNoExports = false;

void RunAll(Bench& bench, QTextStream& err) {
    Database& db = bench.db();
    qint64 out = 0, history = 0;
    const QString member = BusiestMember(db, &out, &history);
    err << "busiest member " << member << ": " << out << " books out, " << history << " rentals in all\n";
    bench.time(QStringLiteral("member look-up (%1 out, %2 in all)").arg(out).arg(history),
               [&] { return LookUpMember(bench, member); });
    bench.time(QStringLiteral("member look-up with every title (%1 out)").arg(out),
               [&] { return LookUpMember(bench, member, MemberRentals::kAllTitles); });
    // As the counter meets most members: the first look-up of each, their pages not yet in the cache
    // (each run the next of the busiest members; the rows are the last one's).
    if (bench.wants(QStringLiteral("member look-up"))) {
        const QStringList others = NextBusiestMembers(db, bench.runs() + 1);
        qsizetype next = 0;
        bench.time(QStringLiteral("member look-up, first of each of the next busiest members"),
                   [&] { return next < others.size() ? LookUpMember(bench, others[next++]) : qint64(-1); });
    }

    for (ListKind kind : {ListKind::Books, ListKind::Members, ListKind::Rentals})
        bench.time(QStringLiteral("choose ") + ModeName(kind), [&] { return ChooseMode(bench, kind); });
    for (ListKind kind : {ListKind::Books, ListKind::Members, ListKind::Rentals})
        bench.time(QStringLiteral("counts panel ") + ModeName(kind),
                   [&] { return ListCounts::Read(db, kind, bench.newSince()).value(0).toLongLong(); });
    for (ListKind kind : {ListKind::Books, ListKind::Members, ListKind::Rentals})
        for (int box = 1; box <= 5; ++box)
            bench.time(QStringLiteral("filter %1 box %2").arg(ModeName(kind)).arg(box),
                       [&] { return ClickFilter(bench, kind, box); });

    // Pages of each whole list and of the largest rental filter: first, middle, last.
    struct Paged {
        QString name;
        ListSource source;
        ListKind kind;
    };
    const QVector<Paged> paged = {
        {ModeName(ListKind::Books), ListStatements::ModeSource(ListKind::Books), ListKind::Books},
        {ModeName(ListKind::Members), ListStatements::ModeSource(ListKind::Members), ListKind::Members},
        {ModeName(ListKind::Rentals), ListStatements::ModeSource(ListKind::Rentals), ListKind::Rentals},
        {QStringLiteral("已还 filter"), ListStatements::FilterSource(ListKind::Rentals, 1, bench.newSince()),
         ListKind::Rentals},
        {QStringLiteral("未清 filter"), ListStatements::FilterSource(ListKind::Rentals, 4, bench.newSince()),
         ListKind::Rentals},
    };
    for (const Paged& p : paged) {
        const qint64 total = ListedRows(bench, p.source);
        for (const auto& [where, first] :
             {std::pair{QStringLiteral("page 1"), qint64(1)},
              std::pair{QStringLiteral("page at row %1").arg(total * 2 / 5), total * 2 / 5},
              std::pair{QStringLiteral("middle page"), total / 2},
              std::pair{QStringLiteral("last page"), qMax<qint64>(1, total - kPageRows + 1)}})
            bench.time(p.name + QStringLiteral(" ") + where,
                       [&] { return PageRows(ListPageReader::Read(db, p.source, first, kPageRows, total)); });
    }

    // The export of every row of each whole list and of the largest rental filter to a CSV file.
    const QTemporaryDir exportDir;
    for (const Paged& p : gNoExports ? QVector<Paged>() : paged) {
        const QVector<ListColumn> columns = ListColumns::Read(db, p.kind);
        bench.time(
            QStringLiteral("export ") + p.name,
            [&] {
                const QString path = gKeptExports.isEmpty()
                                         ? exportDir.filePath(QStringLiteral("export.csv"))
                                         : QDir(gKeptExports).filePath(p.name + QStringLiteral(".csv"));
                const Result<qint64> written = ListExport::Write(db, p.source, columns, path, {});
                return written.ok() ? written.value() : qint64(-1);
            },
            1);
    }

    // The side search of the rental list: the first page of matches.
    const QString someTitle =
        db.Query(QStringLiteral("SELECT sm FROM tsk ORDER BY id LIMIT 1 OFFSET 777")).FieldText(1).left(2);
    const QString someBook =
        db.Query(QStringLiteral("SELECT tsid FROM zjk ORDER BY id LIMIT 1 OFFSET 4321")).FieldText(1);
    const QString someName =
        db.Query(QStringLiteral("SELECT hyxm FROM hyk WHERE hyid = ?"), {member}).FieldText(1);
    struct Searched {
        QString name;
        int item;
        QString text;
    };
    const QVector<Searched> searches = {
        {QStringLiteral("rental search by title, no match"), 24, QStringLiteral("没有这样的书名")},
        {QStringLiteral("rental search by title \"%1\"").arg(someTitle), 24, someTitle},
        {QStringLiteral("rental search by member number %1").arg(member), 21, member},
        {QStringLiteral("rental search by book number %1").arg(someBook), 22, someBook},
        {QStringLiteral("rental search by member number, no match"), 21, QStringLiteral("X9Z9")},
        {QStringLiteral("rental search by member name \"%1\"").arg(someName), 23, someName},
        {QStringLiteral("book search by title \"%1\"").arg(someTitle), 3, someTitle},
        {QStringLiteral("member search by number %1").arg(member), 11, member},
        {QStringLiteral("book search by number %1").arg(someBook), 1, someBook},
        {QStringLiteral("member search by name \"%1\"").arg(someName), 13, someName},
    };
    for (const Searched& s : searches) {
        const int rows = s.item < 10 ? 0 : kPageRows;
        // As the list searches: the plan chosen, then the first page.
        bench.time(s.name, [&] {
            const ListSource source = ListStatements::SearchSource(
                s.item, s.text, ListStatements::ChooseSearchPlan(db, s.item, s.text));
            return PageRows(ListPageReader::Read(db, source, 1, rows));
        });
    }
    // The book and member windows' searches: every copy in stock, every member that matches.
    auto found = [](const SearchResult& rows) { return rows.ok() ? qint64(rows->rowCount()) : qint64(-1); };
    bench.time(QStringLiteral("book window search by title \"%1\"").arg(someTitle),
               [&] { return found(Catalogue::SearchBooksInStock(db, SearchBy::Name, someTitle)); });
    bench.time(QStringLiteral("member window search by name \"%1\"").arg(someName),
               [&] { return found(Members::SearchMembers(db, SearchBy::Name, someName)); });
}

// Messages of a window timed here go to the error output; none is expected.
class PrintedMessages final : public MessageBoxes {
public:
    Button show(QWidget*, Icon, const QString& title, const QString& text, Buttons, Button) override {
        QTextStream(stderr) << "qinglan-bench: message " << title << " " << text << "\n";
        return QMessageBox::Ok;
    }
};

// The overdue reminder as the login opens it: the time until it is shown and painted with its first rows
// and the count, and the time until every row is in its list while the event loop runs. Once with the
// shop's reminder period, once with every rental still out counted as overdue.
void RunReminder(Bench& bench, Settings& settings) {
    FakeClock clock(bench.today().startOfDay());
    SilentSoundPlayer sounds;
    PrintedMessages messages;
    AppContext context;
    context.db = &bench.db();
    context.settings = &settings;
    context.clock = &clock;
    context.sounds = &sounds;
    context.messages = &messages;
    const QVector<std::pair<QString, QDate>> cutoffs = {
        {QStringLiteral("reminder"), Rentals::OverdueCutoff(settings, bench.today())},
        {QStringLiteral("reminder, every rental out overdue"), bench.today().addDays(1)},
    };
    for (const auto& [name, cutoff] : cutoffs) {
        const Result<qint64> counted = Rentals::CountOverdueRentals(bench.db(), cutoff);
        const qint64 overdue = counted ? counted.value() : -1;
        bench.time(QStringLiteral("%1 (%2 rows): shown with its first rows").arg(name).arg(overdue), [&] {
            ReminderWindow window(context, cutoff);
            window.show();
            window.grab();  // painted whole, as the screen shows it
            return qint64(window.list()->topLevelItemCount());
        });
        bench.time(
            QStringLiteral("%1 (%2 rows): every row in the list").arg(name).arg(overdue),
            [&] {
                ReminderWindow window(context, cutoff);
                window.show();
                while (!window.allRowsRead()) QCoreApplication::processEvents();
                return qint64(window.list()->topLevelItemCount());
            },
            3);
    }
}

// The counter's member look-up through its window: the member with the most books out typed into
// 会员编号 and looked up (the panel, the list of rentals, the totals), then the window painted.
void RunCounterWindow(Bench& bench, Settings& settings) {
    FakeClock clock(bench.today().startOfDay());
    SilentSoundPlayer sounds;
    PrintedMessages messages;
    AppContext context;
    context.db = &bench.db();
    context.settings = &settings;
    context.clock = &clock;
    context.sounds = &sounds;
    context.messages = &messages;
    context.currentOperator = QStringLiteral("书店老板");
    qint64 out = 0, history = 0;
    const QString member = BusiestMember(bench.db(), &out, &history);
    RentalWindow window(context, RentalWindow::Mode::Settling);
    window.show();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("会员编号"));
    auto lookUp = [&] {
        box->setText(member);
        return window.LookUpRentalMember() ? qint64(window.listRows().size()) : qint64(-1);
    };
    bench.time(QStringLiteral("member look-up through the counter window (%1 out)").arg(out), lookUp);
    bench.time(QStringLiteral("member look-up through the counter window, painted (%1 out)").arg(out), [&] {
        const qint64 rows = lookUp();
        window.grab();
        return rows;
    });
}

// The labels of a range of books and the cards of a range of members, as the label window reads them,
// and 1,000 labels of the shop's books printed to a PDF file (A4 sheets of 3×7) as its print does.
void RunLabels(Bench& bench, const QString& dir) {
    Database& db = bench.db();
    // The copy numbers of the 1,000th and 1,300th books, the demo shop's numbers being all of one kind
    // (TS000001); and, for the full scan that bounds of digits take, two numbers of digits no book has.
    const QString book =
        db.Query(QStringLiteral("SELECT tsid FROM tsk ORDER BY id LIMIT 1 OFFSET 1000")).FieldText(1);
    const QString nextBooks =
        db.Query(QStringLiteral("SELECT tsid FROM tsk ORDER BY id LIMIT 1 OFFSET 1300")).FieldText(1);
    bench.time(QStringLiteral("labels: books of a range of digits (every number compared)"), [&]() -> qint64 {
        const Result<QVector<LabelItem>> items =
            BookLabelItemsInRange(db, QStringLiteral("0098"), QStringLiteral("0100"));
        return items ? items->size() : -1;
    });
    bench.time(QStringLiteral("labels: books of 300 book numbers"), [&]() -> qint64 {
        const Result<QVector<LabelItem>> items = BookLabelItemsInRange(db, book, nextBooks);
        return items ? items->size() : -1;
    });
    const QString member =
        db.Query(QStringLiteral("SELECT hyid FROM hyk ORDER BY id LIMIT 1 OFFSET 100")).FieldText(1);
    bench.time(QStringLiteral("labels: cards of a range of members"), [&]() -> qint64 {
        const Result<QVector<LabelItem>> items =
            MemberCardItemsInRange(db, member, member + QStringLiteral("9"));
        return items ? items->size() : -1;
    });

    QStringList copies;
    for (ResultSet rows = db.Query(QStringLiteral("SELECT tsid FROM tsk ORDER BY id LIMIT 1000"));
         !rows.AtEnd(); rows.MoveNext())
        copies << rows.FieldText(1);
    const QString pdf = dir + QStringLiteral("/labels.pdf");
    bench.time(
        QStringLiteral("labels: 1000 to PDF"),
        [&]() -> qint64 {
            const Result<QVector<LabelItem>> items = BookLabelItems(db, copies);
            if (!items) return -1;
            LabelJob job;
            job.layout = ShippedLabelLayouts().first();
            job.items = items.value();
            job.shopName = QStringLiteral("青岚阁书店");
            job.name = QStringLiteral("图书标签");
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return PrintLabels(printer, job).ok() ? job.items.size() : -1;
        },
        3);
}

// A stock-taking of the whole shop with the scanner: single scans as the window makes them (each one
// durable, one transaction), then the missing list, the counts and the end of a stock-taking in which
// 150,000 copies were scanned (their rows written in one go, as that many scans would have left them), and
// the missing list of one shelf.
void RunStockTaking(Bench& bench) {
    const QString prefix = QStringLiteral("stock-taking");
    if (!bench.wants(prefix)) return;
    Database& db = bench.db();
    FakeClock clock(bench.today().startOfDay().addSecs(9 * 3600));
    const Result<qint64> started =
        StockTaking::StartStockTaking(db, StockTaking::Scope{}, QStringLiteral("书店老板"), clock.now());
    if (!started) {
        QTextStream(stderr) << "qinglan-bench: " << started.failure().describe() << "\n";
        return;
    }
    const qint64 id = started.value();
    const ResultSet copies = db.Query(QStringLiteral("SELECT tsid FROM tsk ORDER BY id"));
    qint64 next = copies.rowCount() / 2;
    const auto scanNext = [&]() -> qint64 {
        ResultSet copy = copies;
        copy.MoveFirst();
        for (qint64 i = 0; i < next % copies.rowCount(); ++i) copy.MoveNext();
        ++next;
        clock.advanceSeconds(2);
        const Result<StockTaking::ScanAnswer> answer =
            StockTaking::Scan(db, id, copy.FieldText(1), clock.now());
        return answer ? 1 : -1;
    };
    bench.time(prefix + QStringLiteral(": scan one copy"), scanNext, 100);
    bench.time(
        prefix + QStringLiteral(": scan an unknown number"),
        [&]() -> qint64 { return StockTaking::Scan(db, id, QStringLiteral("没有-1"), clock.now()) ? 1 : -1; },
        20);

    // 150,000 copies scanned: the first of the shop's copies by record number.
    const qint64 scanned = 150000;
    if (!db.Execute(QStringLiteral("INSERT INTO pdjl (pdid, tsid, sj, jg) SELECT ?, t.tsid, ?, "
                                   "CASE t.cjh WHEN ? THEN ? WHEN ? THEN ? ELSE ? END FROM tsk t "
                                   "WHERE NOT EXISTS (SELECT 1 FROM pdjl WHERE pdid = ? AND tsid = t.tsid) "
                                   "ORDER BY t.id LIMIT ?"),
                    {id, clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     Words::text(Words::Lent), QStringLiteral("应在外"), Words::text(Words::Lost),
                     QStringLiteral("已丢失"), QStringLiteral("在架"), id, scanned})) {
        QTextStream(stderr) << "qinglan-bench: the scans could not be written: " << db.lastError() << "\n";
        return;
    }
    const QString after = QStringLiteral(" (%1 scanned)").arg(db.changes() + next - copies.rowCount() / 2);
    bench.time(prefix + QStringLiteral(": scan one copy") + after, scanNext, 100);
    bench.time(
        prefix + QStringLiteral(": missing list") + after,
        [&]() -> qint64 {
            const Result<QVector<StockTaking::MissingCopy>> missing = StockTaking::MissingCopies(db, id);
            return missing ? missing->size() : -1;
        },
        3);
    bench.time(
        prefix + QStringLiteral(": counts") + after,
        [&]() -> qint64 {
            const Result<StockTaking::Counts> counts = StockTaking::CountStockTaking(db, id);
            return counts ? counts->scanned : -1;
        },
        3);
    bench.time(
        prefix + QStringLiteral(": scan table") + after,
        [&]() -> qint64 {
            const Result<StockTaking::Table> table = StockTaking::ScanTable(db, id);
            return table ? table->rows.size() : -1;
        },
        3);

    const QString shelf = db.Query(QStringLiteral("SELECT wz FROM tsk ORDER BY id LIMIT 1")).FieldText(1);
    const Result<qint64> shelfTaking =
        StockTaking::StartStockTaking(db, StockTaking::Scope{QString(), shelf, QString(), QString()},
                                      QStringLiteral("书店老板"), clock.now());
    if (shelfTaking)
        bench.time(
            prefix + QStringLiteral(": missing list of shelf %1").arg(shelf),
            [&]() -> qint64 {
                const Result<QVector<StockTaking::MissingCopy>> missing =
                    StockTaking::MissingCopies(db, shelfTaking.value());
                return missing ? missing->size() : -1;
            },
            3);

    bench.timeOnce(prefix + QStringLiteral(": finish") + after, [&]() -> qint64 {
        if (!StockTaking::FinishStockTaking(db, id, clock.now())) return -1;
        const Result<StockTaking::Counts> counts = StockTaking::CountStockTaking(db, id);
        return counts ? counts->missing : -1;
    });
    bench.time(
        prefix + QStringLiteral(": missing list, finished"),
        [&]() -> qint64 {
            const Result<QVector<StockTaking::MissingCopy>> missing = StockTaking::MissingCopies(db, id);
            return missing ? missing->size() : -1;
        },
        3);
    bench.time(
        prefix + QStringLiteral(": past stock-takings"),
        [&]() -> qint64 {
            const Result<QVector<StockTaking::Summary>> past = StockTaking::PastStockTakings(db);
            return past ? past->size() : -1;
        },
        3);
}

// Renting out and a 10-book return, as the counter writes them (durable, one transaction each).
void RunWrites(Bench& bench, int runs) {
    Database& db = bench.db();
    const QString member =
        db.Query(QStringLiteral("SELECT hyid FROM hyk ORDER BY id LIMIT 1 OFFSET 17")).FieldText(1);
    const ResultSet books =
        db.Query(QStringLiteral("SELECT tsid, rkrq FROM tsk WHERE cjh = '在库' ORDER BY id LIMIT ?"),
                 {runs * 20 + 20});
    int next = 0;
    QVector<RentalCounter::SettlementRow> lent;
    auto rentOne = [&]() -> qint64 {
        ResultSet book = books;
        book.MoveFirst();
        for (int i = 0; i < next && !book.AtEnd(); ++i) book.MoveNext();
        ++next;
        if (book.AtEnd()) return -1;
        RentalCounter::RentOutRequest request;
        request.memberNumber = member;
        request.bookNumber = book.FieldText(1);
        request.dailyRentText = QStringLiteral("0.5");
        request.depositText = QStringLiteral("20");
        request.stocked = book.ReadField(2).toDate();
        request.today = bench.today();
        request.operatorName = QStringLiteral("书店老板");
        request.when = bench.today().startOfDay();
        const Result<RentalCounter::RentedOut> rented = RentOut(db, bench.settings(), request);
        if (!rented) return -1;
        lent.append({rented->rentalId, request.bookNumber, 1, Money::FromCents(50)});
        return 1;
    };
    bench.time(QStringLiteral("rent out one book"), rentOne, runs * 10 - 1);
    // The middle page of a list read right after the counter wrote: the rows kept for paging follow the
    // write rather than being found again.
    const struct {
        QString name;
        ListSource source;
    } afterWrites[] = {
        {ModeName(ListKind::Rentals), ListStatements::ModeSource(ListKind::Rentals)},
        {QStringLiteral("未清 filter"), ListStatements::FilterSource(ListKind::Rentals, 4, bench.newSince())},
        {ModeName(ListKind::Books), ListStatements::ModeSource(ListKind::Books)},
    };
    for (const auto& list : afterWrites) {
        const qint64 total = ListedRows(bench, list.source);
        bench.time(
            list.name + QStringLiteral(" middle page after a rental"),
            [&] { return PageRows(ListPageReader::Read(db, list.source, total / 2, kPageRows, total)); },
            runs, [&] { rentOne(); });
    }
    auto returnOne = [&] {
        if (lent.isEmpty()) return;
        RentalCounter::SettlementRequest request;
        request.memberNumber = member;
        request.payment = PaymentChoice::Cash;
        request.returning = {lent.takeLast()};
        request.today = bench.today();
        request.operatorName = QStringLiteral("书店老板");
        request.when = bench.today().startOfDay();
        (void)ReturnAndSettle(db, request);
    };
    for (const auto& list : afterWrites) {
        const qint64 total = ListedRows(bench, list.source);
        bench.time(
            list.name + QStringLiteral(" middle page after a return"),
            [&] { return PageRows(ListPageReader::Read(db, list.source, total / 2, kPageRows, total)); },
            runs, returnOne);
    }
    lent.erase(lent.begin(), lent.begin() + (lent.size() % 10));
    bench.time(
        QStringLiteral("return 10 books (cash)"),
        [&]() -> qint64 {
            if (lent.size() < 10) return -1;
            RentalCounter::SettlementRequest request;
            request.memberNumber = member;
            request.payment = PaymentChoice::Cash;
            request.returning = lent.mid(0, 10);
            lent.remove(0, 10);
            request.today = bench.today();
            request.operatorName = QStringLiteral("书店老板");
            request.when = bench.today().startOfDay();
            return ReturnAndSettle(db, request) ? 10 : -1;
        },
        runs - 1);
}

// A modal window at start-up (the overdue reminder) shown, painted and closed at once, as an
// operator who glances at it and closes it would, without the glance.
class GlancingModalRunner final : public ModalRunner {
public:
    int run(QDialog* dialog) override {
        dialog->show();
        dialog->grab();
        return QDialog::Rejected;
    }
};

// The peak of the resident memory of this process so far, in MB (VmHWM), or -1 where /proc has none.
qint64 PeakMemoryMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

// The program's start-up after the login, on the closed database: the main window built, the file
// opened (and its background check started), the login's aftermath (the overdue reminder, shown and
// closed) and the main window shown and painted with its list. The splash screen's fixed second and
// the operator's typing come on top of it.
void RunStartUp(Bench& bench, Settings& settings, const QString& programDir) {
    const QString name = QStringLiteral("start-up: open and show the main window with its list");
    if (!bench.wants(name)) return;
    // One program's run: what main() builds before the main window.
    struct Run {
        FakeClock clock;
        SilentSoundPlayer sounds;
        PrintedMessages messages;
        GlancingModalRunner modals;
        ShowingWindowOpener windows;
        Database db;
        AppContext context;
        std::unique_ptr<MainWindow> window;
        explicit Run(const QDate& today) : clock(today.startOfDay()) {}
    };
    std::unique_ptr<Run> run;
    // Ending a run waits for the background check of the file: done untimed, before the next start.
    const auto endRun = [&] { run.reset(); };
    bench.time(
        name,
        [&]() -> qint64 {
            run = std::make_unique<Run>(bench.today());
            AppContext& context = run->context;
            context.programDir = programDir;
            context.db = &run->db;
            context.settings = &settings;
            context.clock = &run->clock;
            context.sounds = &run->sounds;
            context.messages = &run->messages;
            context.modals = &run->modals;
            context.windows = &run->windows;
            context.currentOperator = QStringLiteral("书店老板");
            run->window = std::make_unique<MainWindow>(context);
            if (!run->window->openDatabase()) return -1;
            run->window->afterLogin();
            QCoreApplication::processEvents();
            run->window->grab();
            return PeakMemoryMB();
        },
        3, endRun);
    endRun();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qinglan-bench"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the counter's member look-up, the main list's modes, counts, filters, pages and searches, "
        "the overdue reminder's window, renting out and returning, on a demo shop in a temporary program "
        "directory. The shop is built "
        "with the demo-shop builder (--books, --members, --rentals, --seed, --today) or copied from "
        "--shop."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("books"), QStringLiteral("Number of books."), QStringLiteral("n"),
                      QStringLiteral("200000")});
    parser.addOption({QStringLiteral("members"), QStringLiteral("Number of members."), QStringLiteral("n"),
                      QStringLiteral("50000")});
    parser.addOption({QStringLiteral("rentals"), QStringLiteral("Number of rentals."), QStringLiteral("n"),
                      QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the demo shop."), QStringLiteral("n"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("today"),
                      QStringLiteral("The shop's today (yyyy-mm-dd); default: the demo shop's last day."),
                      QStringLiteral("date"), QStringLiteral("2026-12-01")});
    parser.addOption({QStringLiteral("shop"),
                      QStringLiteral("Copy the database of this program directory instead of building one "
                                     "(the copy is opened, brought up to date and written to; the "
                                     "original is only read)."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("in-place"),
                      QStringLiteral("With --shop: use that program directory itself instead of a copy (its "
                                     "database is brought up to date and written to).")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs of each action (default 9)."),
                      QStringLiteral("n"), QStringLiteral("9")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Run only the actions whose names start so."),
                      QStringLiteral("text")});
    parser.addOption(
        {QStringLiteral("no-writes"), QStringLiteral("Skip renting out, returning and the stock-taking.")});
    parser.addOption(
        {QStringLiteral("no-exports"),
         QStringLiteral("Skip exporting the lists (minutes on a shop of millions of rentals).")});
    parser.addOption({QStringLiteral("keep-exports"),
                      QStringLiteral("Keep each list's exported CSV file in this folder (as <list>.csv)."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("journal"),
                      QStringLiteral("The database's journal mode: delete (the program's) or wal "
                                     "(write-ahead logging, to compare)."),
                      QStringLiteral("mode"), QStringLiteral("delete")});
    parser.addOption(
        {QStringLiteral("plan"),
         QStringLiteral("Only show how the database runs this statement (EXPLAIN QUERY PLAN) and "
                        "time it once."),
         QStringLiteral("sql")});
    parser.process(app);
    gKeptExports = parser.value(QStringLiteral("keep-exports"));
    gNoExports = parser.isSet(QStringLiteral("no-exports"));

    const QString journal = parser.value(QStringLiteral("journal"));
    if (journal != QLatin1String("delete") && journal != QLatin1String("wal")) {
        err << "qinglan-bench: --journal is delete or wal\n";
        return 2;
    }
    Database::SetJournalMode(journal == QLatin1String("wal") ? JournalMode::Wal : JournalMode::Delete);
    const QDate today = QDate::fromString(parser.value(QStringLiteral("today")), Qt::ISODate);
    const int runs = parser.value(QStringLiteral("runs")).toInt();
    if (!today.isValid() || runs < 1) {
        err << "qinglan-bench: --today needs a date, --runs a number of 1 or more\n";
        return 2;
    }
    QTemporaryDir temp;
    if (!temp.isValid()) {
        err << "qinglan-bench: no temporary directory\n";
        return 1;
    }
    const bool inPlace = parser.isSet(QStringLiteral("in-place")) && parser.isSet(QStringLiteral("shop"));
    const QString dir = inPlace ? parser.value(QStringLiteral("shop")) : temp.path();
    QDir(dir).mkpath(QStringLiteral("备份"));
    Settings settings(ShopFiles::SettingsPath(dir));
    QElapsedTimer timer;
    timer.start();
    QString error;
    Database db;
    if (parser.isSet(QStringLiteral("shop"))) {
        const QString from = ShopFiles::DatabasePath(parser.value(QStringLiteral("shop")));
        if (!inPlace && !QFile::copy(from, ShopFiles::DatabasePath(dir))) {
            err << "qinglan-bench: cannot copy " << from << "\n";
            return 1;
        }
        err << "copied " << from << " in " << timer.elapsed() / 1000.0 << " s\n";
        timer.restart();
        if (!db.OpenDatabase(ShopFiles::DatabasePath(dir), ShopFiles::DatabasePassword(settings), &error)) {
            err << "qinglan-bench: cannot open the copy: " << error << "\n";
            return 1;
        }
        err << "opened (and brought up to date) in " << timer.elapsed() / 1000.0 << " s\n";
    } else {
        DemoShopSize size;
        size.books = parser.value(QStringLiteral("books")).toInt();
        size.members = parser.value(QStringLiteral("members")).toInt();
        size.rentals = parser.value(QStringLiteral("rentals")).toLongLong();
        if (!db.OpenDatabase(ShopFiles::DatabasePath(dir), ShopFiles::DatabasePassword(settings), &error) ||
            !DemoShop::Fill(db, size, today, parser.value(QStringLiteral("seed")).toUInt(), false, &error)) {
            err << "qinglan-bench: cannot build the shop: " << error << "\n";
            return 1;
        }
        err << "built the shop in " << timer.elapsed() / 1000.0 << " s\n";
    }
    const auto count = [&](const char* table) {
        return db.Query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
            .ReadField(1)
            .toLongLong();
    };
    out << "shop: " << count("tsk") << " books, " << count("hyk") << " members, " << count("zjk")
        << " rentals; today " << today.toString(Qt::ISODate) << "; " << runs
        << " timed runs per action; journal " << db.Query(QStringLiteral("PRAGMA journal_mode")).FieldText(1)
        << "\n\n";

    if (parser.isSet(QStringLiteral("plan"))) {
        const QString sql = parser.value(QStringLiteral("plan"));
        ResultSet plan = db.Query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        for (; !plan.AtEnd(); plan.MoveNext())
            out << plan.FieldText(1) << " " << plan.FieldText(2) << " " << plan.FieldText(3) << " "
                << plan.FieldText(4) << "\n";
        timer.restart();
        const ResultSet rows = db.Query(sql);
        out << rows.rowCount() << " rows in " << timer.nsecsElapsed() / 1e6 << " ms"
            << (rows.ok() ? QString() : QStringLiteral(": ") + db.lastError()) << "\n";
        return 0;
    }
    Bench bench(db, settings, today, runs);
    bench.setOnly(parser.value(QStringLiteral("only")));
    RunAll(bench, err);
    RunReminder(bench, settings);
    RunCounterWindow(bench, settings);
    RunLabels(bench, temp.path());
    if (!parser.isSet(QStringLiteral("no-writes"))) {
        RunWrites(bench, runs);
        RunStockTaking(bench);
    }

    // Closing the program: the database is closed, then archived beside a dated copy, as the exit does;
    // the check of the whole file that a session runs in the background, and a restore of the archive.
    db.CloseDatabase();
    RunStartUp(bench, settings, dir);
    const QString database = ShopFiles::DatabasePath(dir);
    const QString password = ShopFiles::DatabasePassword(settings);
    const QString archives = temp.path() + QStringLiteral("/bench-backups");
    QDir().mkpath(archives);
    const QString archive = archives + QStringLiteral("/自动备份.bf");
    const int fileRuns = std::min(runs, 3);
    // What the disk allows: the file copied and synced, once (the exit backup writes it twice, the
    // archive and the dated copy, and reads the archive back as it copies it).
    bench.time(
        QStringLiteral("exit backup: the file copied and synced (the disk's copy speed)"),
        [&]() -> qint64 {
            const QString copy = archives + QStringLiteral("/copy.db");
            QFile::remove(copy);
            QFile from(database), to(copy);
            if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly)) return -1;
            QByteArray chunk;
            while (!(chunk = from.read(4 << 20)).isEmpty())
                if (to.write(chunk) != chunk.size()) return -1;
            to.flush();
            const bool synced = ::fsync(to.handle()) == 0;
            to.close();
            QFile::remove(copy);
            return synced ? from.size() / (1024 * 1024) : -1;
        },
        fileRuns);
    // As at the end of a session whose check found the file intact (its bytes are proved, not its pages
    // read again), and of one whose check did not conclude (the copy's pages are checked).
    for (const auto& [name, check] :
         {std::pair{QStringLiteral("exit backup (archive and dated copy)"), CopyCheck::Bytes},
          std::pair{QStringLiteral("exit backup, the copy's pages checked"), CopyCheck::Pages}}) {
        bench.time(
            name,
            [&, check = check]() -> qint64 {
                Result<> dated = Done{};
                Result<> written = WriteAutomaticBackup(database, archive, password, today, kDatedBackupDays,
                                                        &dated, {}, check);
                if (written.ok()) written = dated;
                if (!written.ok())
                    err << "qinglan-bench: backup failed: " << written.failure().describe() << "\n";
                return written.ok() ? QFileInfo(archive).size() / (1024 * 1024) : -1;
            },
            fileRuns);
    }
    bench.time(
        QStringLiteral("integrity check of the file (background)"),
        [&]() -> qint64 {
            return Database::CheckFileIntegrity(database, password) == FileHealth::Intact ? 1 : -1;
        },
        fileRuns);
    // With --only "restore" the exit backup was not timed: it is written once first, untimed.
    if (bench.wants(QStringLiteral("restore of the exit backup")) && !QFileInfo::exists(archive)) {
        Result<> dated = Done{};
        const Result<> written = WriteAutomaticBackup(database, archive, password, today, kDatedBackupDays,
                                                      &dated, {}, CopyCheck::Bytes);
        if (!written.ok()) err << "qinglan-bench: backup failed: " << written.failure().describe() << "\n";
    }
    bench.time(
        QStringLiteral("restore of the exit backup"),
        [&]() -> qint64 {
            const QString restored = archives + QStringLiteral("/restored.db");
            const Result<> done = RestoreBackup(archive, restored, password);
            if (!done.ok()) err << "qinglan-bench: restore failed: " << done.failure().describe() << "\n";
            QFile::remove(restored);
            return done.ok() ? 1 : -1;
        },
        fileRuns);
    bench.print(out);
    return 0;
}
