// qinglan-demo-shop: fills the database of a program directory with a made-up shop, for trying the
// program and for measuring it with a shop of realistic size.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include "data/Database.h"
#include "data/Settings.h"
#include "data/ShopFiles.h"
#include "demo-shop/DemoShop.h"

namespace {

// Leaves value untouched when the option is absent, so the chosen size's number stands. Books and
// members are capped at ten million, which keeps main's later cast to int in range; rentals have
// no upper cap.
bool ReadCount(const QCommandLineParser& parser, const QString& option, qint64* value, QTextStream& err) {
    if (!parser.isSet(option)) return true;
    bool ok = false;
    const qint64 number = parser.value(option).toLongLong(&ok);
    if (!ok || number < 0 || (option != QStringLiteral("rentals") && number > 10'000'000)) {
        err << "qinglan-demo-shop: --" << option << " needs a number of 0 or more\n";
        return false;
    }
    *value = number;
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qinglan-demo-shop"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Fills the database (zsx.db) of a program directory with a made-up shop: books, members and "
        "rentals.\n"
        "Sizes: small = 200 books, 150 members, 1000 rentals; medium (the default) = 3000 books, 2000 "
        "members,\n"
        "30000 rentals; large = 5000 books, 4000 members, 1000000 rentals. --books, --members and --rentals\n"
        "change one number of the chosen size."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("program-dir"),
                                 QStringLiteral("The folder that holds qinglan and zsx.db."));
    parser.addOption({QStringLiteral("size"), QStringLiteral("small, medium or large."),
                      QStringLiteral("size"), QStringLiteral("medium")});
    parser.addOption(
        {QStringLiteral("books"), QStringLiteral("Number of books (copies)."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("members"), QStringLiteral("Number of members."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("rentals"), QStringLiteral("Number of rentals."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("seed"),
                      QStringLiteral("Seed of the made-up data (same seed, same shop)."), QStringLiteral("n"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("today"),
                      QStringLiteral("The day the shop's history ends (yyyy-mm-dd); default today."),
                      QStringLiteral("date")});
    parser.addOption(
        {QStringLiteral("add"),
         QStringLiteral("Add to a database that already holds books or members (refused otherwise).")});
    // process() handles --help itself and ends the program on an unknown option.
    parser.process(app);

    const QStringList dirs = parser.positionalArguments();
    // Usage errors exit with 2; a database that cannot be opened or filled exits with 1.
    if (dirs.size() != 1) {
        err << "qinglan-demo-shop: give exactly one program directory (see --help)\n";
        return 2;
    }
    // The path is made absolute, so messages show it in full.
    const QString dir = QDir(dirs.first()).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        err << "qinglan-demo-shop: no such directory: " << dir << "\n";
        return 2;
    }

    DemoShopSize size;
    const QString preset = parser.value(QStringLiteral("size"));
    // medium leaves DemoShopSize's defaults of 3000 books, 2000 members and 30000 rentals.
    if (preset == QStringLiteral("small")) {
        size = {200, 150, 1000};
    } else if (preset == QStringLiteral("large")) {
        size = {5000, 4000, 1'000'000};
    } else if (preset != QStringLiteral("medium")) {
        err << "qinglan-demo-shop: --size is small, medium or large\n";
        return 2;
    }
    // Books and members are read as qint64 so one ReadCount serves all three counts; after its cap
    // they fit in int.
    qint64 books = size.books, members = size.members;
    if (!ReadCount(parser, QStringLiteral("books"), &books, err) ||
        !ReadCount(parser, QStringLiteral("members"), &members, err) ||
        !ReadCount(parser, QStringLiteral("rentals"), &size.rentals, err))
        return 2;
    size.books = int(books);
    size.members = int(members);

    QDate today = QDate::currentDate();
    if (parser.isSet(QStringLiteral("today"))) {
        // Only yyyy-mm-dd is accepted; anything else gives an invalid date and is refused.
        today = QDate::fromString(parser.value(QStringLiteral("today")), Qt::ISODate);
        if (!today.isValid()) {
            err << "qinglan-demo-shop: --today needs a date such as 2026-03-10\n";
            return 2;
        }
    }
    bool seedOk = false;
    // The default seed is 1. With the same seed, sizes and day, an empty database gets the same
    // shop.
    const quint32 seed = parser.value(QStringLiteral("seed")).toUInt(&seedOk);
    if (!seedOk) {
        err << "qinglan-demo-shop: --seed needs a whole number\n";
        return 2;
    }

    // The database password comes from the directory's settings, so the settings are read before
    // the database is opened.
    const Settings settings(ShopFiles::SettingsPath(dir));
    Database db;
    QString error;
    if (!db.OpenDatabase(ShopFiles::DatabasePath(dir), ShopFiles::DatabasePassword(settings), &error)) {
        err << "qinglan-demo-shop: cannot open " << ShopFiles::DatabasePath(dir) << ": " << error << "\n";
        return 1;
    }
    QElapsedTimer timer;
    // Timing starts after the database is open, so opening is not counted.
    timer.start();
    if (!DemoShop::Fill(db, size, today, seed, parser.isSet(QStringLiteral("add")), &error)) {
        err << "qinglan-demo-shop: " << error;
        // The text matches the refusal message in DemoShop::Fill, so the hint to use --add appears
        // only for that case.
        if (error.contains(QStringLiteral("already holds"))) err << " (use --add to add to it)";
        err << "\n";
        return 1;
    }
    // The elapsed time is read after this call, so the reported time includes closing the
    // database.
    db.CloseDatabase();
    out << "qinglan-demo-shop: " << size.books << " books, " << size.members << " members and "
        << size.rentals << " rentals written to " << ShopFiles::DatabasePath(dir) << " in "
        << timer.elapsed() / 1000.0 << " s\n";
    return 0;
}
