// Times what the end of a session costs on a real shop: the whole-file check of the database (made in
// the background at start-up), the automatic backup with its dated copy (made at exit, the operator
// waiting), and a restore of that backup. Works on a copy in a temporary folder: the shop given is only
// read.
//
//   qinglan-backup-bench <program dir> [password]
//
// The exit's goal on the large demo shop (about 240 MB): the backup and its dated copy within 2 s.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include "accounts/Backup.h"
#include "data/Database.h"
#include "data/ShopFiles.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        out << "usage: qinglan-backup-bench <program dir> [password]\n";
        return 2;
    }
    const QString source = ShopFiles::DatabasePath(args[1]);
    const QString password = args.size() > 2 ? args[2] : QStringLiteral("7351");
    QTemporaryDir work;
    const QString database = ShopFiles::DatabasePath(work.path());
    if (!QDir().mkpath(ShopFiles::BackupDir(work.path())) || !QFile::copy(source, database)) {
        out << "cannot copy " << source << "\n";
        return 1;
    }
    out << "database: " << QFileInfo(database).size() / (1024 * 1024) << " MB\n";

    QElapsedTimer timer;
    timer.start();
    QString detail;
    const FileHealth health = Database::CheckFileIntegrity(database, password, &detail);
    out << "check (in the background at start-up): " << timer.elapsed() << " ms, "
        << (health == FileHealth::Intact ? "intact" : "NOT intact: " + detail) << "\n";

    const QString archive = ShopFiles::AutomaticBackupPath(work.path());
    QString error;
    for (int round = 1; round <= 2; ++round) {  // the second replaces the first, as the next exit does
        timer.restart();
        const bool written = WriteBackup(database, archive, &error);
        const qint64 writing = timer.elapsed();
        const bool dated =
            written && KeepDatedBackup(archive, QDate::currentDate(), kDatedBackupDays, &error);
        out << "exit backup " << round << ": " << writing << " ms writing, " << timer.elapsed()
            << " ms with the "
            << "dated copy" << (dated ? "" : " — FAILED: " + error) << ", archive "
            << QFileInfo(archive).size() / (1024 * 1024) << " MB\n";
    }

    timer.restart();
    const bool restored =
        RestoreBackup(archive, work.path() + QStringLiteral("/restored.db"), password, &error);
    out << "restore: " << timer.elapsed() << " ms" << (restored ? "" : " — FAILED: " + error) << "\n";
    return health == FileHealth::Intact && restored ? 0 : 1;
}
