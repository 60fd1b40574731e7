#include <sqlcipher/sqlite3.h>
#include <unistd.h>

#include <QLabel>
#include <QtTest>
#include <atomic>
#include <thread>

#include "accounts/Backup.h"
#include "accounts/IntegrityCheck.h"
#include "accounts/gui/BackupCommands.h"
#include "app/gui/MainWindow.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

// The start and the end of a session with the shop's database file: the whole-file check made in the
// background, the restore it leads to, the exit backup that never overwrites a good copy with a
// damaged file, and a file that cannot be written.

namespace {

const QString kDamagedQuestion = u"数据库已损坏，是否用备份文件还原？"_s;
const QString kRestoredAtStartup = u"恭喜！数据库恢复成功！"_s;
const QString kNotBackedUp =
    u"数据库已损坏，没有覆盖上次的备份！请用以前的备份还原：菜单“系统维护”中的“还原数据”，备份文件在程序目录的“备份”文件夹里（自动备份.bf 和按日期保存的 自动备份-年月日.bf）。"_s;
const QString kReadOnly = u"数据库文件是只读的，无法保存任何修改！"_s;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString statusMessage(MainWindow& window) {
    return WindowDriver(&window).text(u"状态条1部分2"_s);
}

// A shop of many pages with a good automatic backup, whose database then has one byte flipped in a
// data page half-way through the file: it still opens.
struct DamagedShop {
    TestShop shop;
    QString automatic = ShopFiles::AutomaticBackupPath(shop.dir());
    QByteArray goodBackup;

    DamagedShop() {
        {
            TransactionGuard transaction(shop.db());
            for (int i = 0; i < 400; ++i) shop.addMember(u"M%1"_s.arg(i, 4, 10, QLatin1Char('0')), u"会员"_s);
            transaction.commit();
        }
        shop.db().CloseDatabase();
        (void)WriteBackup(shop.context().databasePath(), automatic, shop.context().databasePassword());
        goodBackup = readAll(automatic);
        QByteArray bytes = readAll(shop.context().databasePath());
        const qsizetype at = bytes.size() / 1024 / 2 * 1024 + 512;
        bytes[at] = char(bytes[at] ^ 0x5a);
        writeAll(shop.context().databasePath(), bytes);
    }
    int members() { return int(shop.db().Query(u"SELECT COUNT(*) FROM hyk"_s).Number()); }
};

// The system's way of opening files, with the reads of a database file opened read-only (the check's
// connection) slowed down while `slow` is set: a check of a small file then takes as long as one of a
// very large shop.
struct SlowReadingChecks {
    static inline std::atomic<bool> slow = false;
    static inline std::atomic<int> pauseUs = 0;
    static inline std::atomic<int> reads = 0;
    static inline sqlite3_vfs* system = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};
    static inline int (*systemRead)(sqlite3_file*, void*, int, sqlite3_int64) = nullptr;

    SlowReadingChecks() {
        system = sqlite3_vfs_find(nullptr);
        vfs = *system;
        vfs.zName = "slow-reading-checks";
        vfs.pNext = nullptr;
        vfs.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
            const int rc = system->xOpen(system, name, file, flags, out);
            if (rc == SQLITE_OK && file->pMethods && (flags & SQLITE_OPEN_MAIN_DB) &&
                (flags & SQLITE_OPEN_READONLY)) {
                if (!systemRead) {
                    methods = *file->pMethods;
                    systemRead = methods.xRead;
                    methods.xRead = [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
                        if (slow) {
                            ++reads;
                            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs.load()));
                        }
                        return systemRead(f, buffer, amount, offset);
                    };
                }
                file->pMethods = &methods;
            }
            return rc;
        };
        sqlite3_vfs_register(&vfs, 1);
    }
    ~SlowReadingChecks() {
        slow = false;
        sqlite3_vfs_unregister(&vfs);  // the system's becomes the default again
    }
};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void intactDatabaseIsCheckedOnceAndBackedUp();
    void damagedDatabaseFoundAfterStartOffersTheRestore();
    void damagedDatabaseKeptOpenIsNotBackedUpAtExit();
    void readOnlyDatabaseIsSaidAtStart();
    void aWriteMakesTheReaderStepAside();
    void theFirstWriteDuringALongCheckIsNotRefused();
};

void TestStartup::intactDatabaseIsCheckedOnceAndBackedUp() {
    TestShop shop;
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s) > 0);
    MainWindow window(shop.context());
    QVERIFY(window.openDatabase());
    QVERIFY(shop.db().isOpen());  // at once: the check does not hold up the login
    QCOMPARE(window.backups()->integrity().wait(), IntegrityCheck::State::Intact);
    QTest::qWait(20);  // the check's report reaches the window
    QVERIFY(statusMessage(window).isEmpty());
    window.close();
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    const QString automatic = ShopFiles::AutomaticBackupPath(shop.dir());
    QVERIFY(RestoreBackup(automatic, shop.dir() + u"/check.db"_s, u"7351"_s));
    QCOMPARE(readAll(DatedBackupPath(automatic, QDate(2026, 3, 10))), readAll(automatic));
}

void TestStartup::damagedDatabaseFoundAfterStartOffersTheRestore() {
    DamagedShop s;
    MainWindow window(s.shop.context());
    s.shop.messages().expect(QMessageBox::Warning, kDamagedQuestion, QMessageBox::Yes, u"提示信息！"_s);
    s.shop.fileDialogs().expectOpen(s.automatic);
    s.shop.messages().expect(QMessageBox::Information, kRestoredAtStartup, QMessageBox::Ok);
    QVERIFY(window.openDatabase());  // the file opens: the damage shows only when it is read whole
    QTRY_VERIFY2(s.shop.seamsSatisfied(), qPrintable(s.shop.problems()));
    QVERIFY(s.shop.db().isOpen());
    QCOMPARE(s.members(), 400);
    QVERIFY(statusMessage(window).isEmpty());
    QCOMPARE(window.backups()->integrity().state(), IntegrityCheck::State::Intact);

    // The restored database is backed up as usual at the end.
    window.close();
    QVERIFY2(s.shop.seamsSatisfied(), qPrintable(s.shop.problems()));
    QCOMPARE(Database::CheckFileIntegrity(s.shop.context().databasePath(), u"7351"_s), FileHealth::Intact);
    QVERIFY(RestoreBackup(s.automatic, s.shop.dir() + u"/check.db"_s, u"7351"_s));
}

void TestStartup::damagedDatabaseKeptOpenIsNotBackedUpAtExit() {
    DamagedShop s;
    MainWindow window(s.shop.context());
    s.shop.messages().expect(QMessageBox::Warning, kDamagedQuestion, QMessageBox::No, u"提示信息！"_s);
    QVERIFY(window.openDatabase());
    QTRY_VERIFY2(s.shop.seamsSatisfied(), qPrintable(s.shop.problems()));
    // The operator goes on, for looking: the status bar keeps saying what is wrong and how to mend it.
    QVERIFY(s.shop.db().isOpen());
    QVERIFY2(statusMessage(window).startsWith(u"数据库已损坏"_s), qPrintable(statusMessage(window)));
    QVERIFY(window.findChild<QLabel*>(u"状态条1部分2"_s)->text().contains(u"<a href"_s));

    s.shop.messages().expect(QMessageBox::Warning, kNotBackedUp, QMessageBox::Ok);
    window.close();
    QVERIFY2(s.shop.seamsSatisfied(), qPrintable(s.shop.problems()));
    QCOMPARE(readAll(s.automatic), s.goodBackup);  // the last good copy, byte for byte
    QVERIFY(!QFileInfo::exists(DatedBackupPath(s.automatic, QDate(2026, 3, 10))));
}

void TestStartup::readOnlyDatabaseIsSaidAtStart() {
    if (::geteuid() == 0) QSKIP("root writes to read-only files: no read-only file can be made here");
    TestShop shop;
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s) > 0);
    shop.db().CloseDatabase();
    const QString path = shop.context().databasePath();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    MainWindow window(shop.context());
    shop.messages().expect(QMessageBox::Warning, kReadOnly, QMessageBox::Ok, u"提示信息："_s);
    QVERIFY(window.openDatabase());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QVERIFY(shop.db().isReadOnly());
    QCOMPARE(statusMessage(window), kReadOnly);
    QCOMPARE(shop.db().Query(u"SELECT hyid FROM hyk"_s).rowCount(), 1);  // still there to look at
    QVERIFY(!shop.db().Execute(u"DELETE FROM hyk"_s));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void TestStartup::aWriteMakesTheReaderStepAside() {
    TestShop shop;
    QVERIFY(shop.addMember(u"A001"_s, u"张三"_s) > 0);
    // A shop at rest again (one file, rollback journal), as the session finds it.
    shop.db().CloseDatabase();
    QVERIFY(shop.db().OpenDatabase(shop.context().databasePath(), u"7351"_s));
    // Another connection in the middle of reading the file, as the check is.
    sqlite3* reader = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(shop.context().databasePath()).constData(), &reader,
                             SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_key(reader, "7351", 4), SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    QCOMPARE(sqlite3_prepare_v2(reader, "SELECT hyid FROM hyk", -1, &reading, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(reading), SQLITE_ROW);

    int asked = 0;
    shop.db().setBusyHandler([&] {
        ++asked;
        sqlite3_finalize(reading);  // what the check does when asked: it lets go of the file
        reading = nullptr;
    });
    QVERIFY(shop.addMember(u"B002"_s, u"李四"_s) > 0);
    QCOMPARE(asked, 1);
    QVERIFY(shop.addMember(u"C003"_s, u"王五"_s) > 0);
    QCOMPARE(asked, 1);  // nobody in the way any more
    shop.db().setBusyHandler({});
    sqlite3_close_v2(reader);

    // A check asked to stop ends at once, knowing nothing; the session's check reads again until it knows.
    const std::atomic<bool> stopped = true;
    QCOMPARE(Database::CheckFileIntegrity(shop.context().databasePath(), u"7351"_s, nullptr, &stopped),
             FileHealth::Unknown);
    IntegrityCheck check;
    check.start(shop.context().databasePath(), u"7351"_s);
    check.yieldToWriter();
    QCOMPARE(check.wait(), IntegrityCheck::State::Intact);
}

void TestStartup::theFirstWriteDuringALongCheckIsNotRefused() {
    // A shop at rest (one file, rollback journal) whose check reads longer than a write waits for a busy
    // file (seconds on a shop of ten million rentals): the write asks the check to step aside, and the
    // check lets go of the file in the middle of its reading.
    SlowReadingChecks slowChecks;
    TestShop shop;
    {
        TransactionGuard transaction(shop.db());
        for (int i = 0; i < 1500; ++i) shop.addMember(u"M%1"_s.arg(i, 4, 10, QLatin1Char('0')), u"会员"_s);
        QVERIFY(transaction.commit());
    }
    const QString path = shop.context().databasePath();
    shop.db().CloseDatabase();
    QVERIFY(shop.db().OpenDatabase(path, u"7351"_s));
    QCOMPARE(shop.db().Query(u"PRAGMA journal_mode"_s).FieldText(1), u"delete"_s);
    const int pages = shop.db().Query(u"PRAGMA page_count"_s).FieldText(1).toInt();
    // The pages read before the check's reading of the whole file begins (its statement's preparing).
    int before = 0;
    {
        sqlite3* reader = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_key(reader, "7351", 4), SQLITE_OK);
        SlowReadingChecks::slow = true;
        sqlite3_stmt* check = nullptr;
        QCOMPARE(sqlite3_prepare_v2(reader, "PRAGMA quick_check", -1, &check, nullptr), SQLITE_OK);
        SlowReadingChecks::slow = false;
        before = SlowReadingChecks::reads.exchange(0);
        sqlite3_finalize(check);
        sqlite3_close_v2(reader);
    }
    QVERIFY(before < pages / 4);
    // A whole reading takes 8 s, longer than any wait for a write.
    SlowReadingChecks::pauseUs = 8'000'000 / pages;

    IntegrityCheck check;
    int asked = 0;
    shop.db().setBusyHandler([&] {
        ++asked;
        check.yieldToWriter();
    });
    SlowReadingChecks::slow = true;
    check.start(path, u"7351"_s);
    QTRY_VERIFY(SlowReadingChecks::reads >= before + 10);  // well into its reading of the file

    QVERIFY2(shop.addMember(u"Z999"_s, u"赵六"_s) > 0, qPrintable(shop.db().lastError()));

    QCOMPARE(asked, 1);
    QCOMPARE(check.state(), IntegrityCheck::State::Running);  // it stepped aside and reads again later
    QCOMPARE(shop.db().Query(u"PRAGMA journal_mode"_s).FieldText(1), u"wal"_s);

    // Its reading again does not stand in the way of writes any more (written ahead).
    SlowReadingChecks::reads = 0;
    QTRY_VERIFY_WITH_TIMEOUT(SlowReadingChecks::reads >= before + 10, 10000);
    QVERIFY(shop.addMember(u"Z998"_s, u"钱七"_s) > 0);
    QCOMPARE(asked, 1);
    SlowReadingChecks::slow = false;
    QCOMPARE(check.wait(), IntegrityCheck::State::Intact);
    shop.db().setBusyHandler({});
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
