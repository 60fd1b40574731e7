#include <sqlcipher/sqlite3.h>

#include <QtTest>

#include "catalogue/BookLookup.h"
#include "catalogue/BookSearch.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/TextGrams.h"
#include "members/MemberLookup.h"
#include "members/MemberSearch.h"
#include "rentals/MemberRentals.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A database file written with the raw API: with a key (or none, for a plain SQLite file).
void makeRawDatabase(const QString& path, const QByteArray& key) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    if (!key.isEmpty()) QCOMPARE(sqlite3_key(db, key.constData(), int(key.size())), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
}

// The triggers of the kept counts of books and members, which version 8 added.
const QString kKeptCountTriggers = u"(type = 'trigger' AND (name GLOB '*_tstj_*' OR name GLOB '*_hytj_*'))"_s;
// The triggers of the search index, which version 9 added.
const QString kSearchIndexTriggers =
    u"(type = 'trigger' AND (name GLOB '*_tssy_*' OR name GLOB '*_hysy_*'))"_s;

// What version 4 added, as a new shop has it: the counting tables, their triggers and the new indexes.
const QString kVersionFourObjects =
    u"SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('zjtj', 'qsts', 'qshy') "
    "OR name IN ('zjk_hyid_jsrq', 'zjk_hf', 'zjk_qf_hf', 'zjk_id', 'tsk_sm_tsid') "
    "OR (type = 'trigger' AND NOT "_s +
    kKeptCountTriggers + u" AND NOT "_s + kSearchIndexTriggers + u") ORDER BY name"_s;

// What version 5 added: the till journal and the indexes by time.
const QString kVersionFiveObjects =
    u"SELECT type, name, sql FROM sqlite_master WHERE tbl_name = 'syls' OR name = 'zhmx_sj' ORDER BY name"_s;

// What version 6 added: the stock-takings, their scans and the indexes of shelves and archived rentals.
const QString kVersionSixObjects =
    u"SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('pd', 'pdjl') "
    "OR name IN ('tsk_cjh_tsid', 'tsk_wz', 'zjkls_tsid') ORDER BY name"_s;

// What version 8 added: the kept counts of books and members (each table with its unique index) and their
// triggers.
const QString kVersionEightObjects =
    u"SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('tstj', 'hytj') OR "_s +
    kKeptCountTriggers + u" ORDER BY name"_s;

// What version 9 added: the search index of books and members, its positions, and its triggers.
const QString kVersionNineObjects =
    u"SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('sywz', 'tssy', 'hysy') OR "_s +
    kSearchIndexTriggers + u" ORDER BY name"_s;

// Makes a file written by this program look as version 8 wrote it: without what version 9 added.
bool DropVersionNine(Database& db) {
    for (const QString& name : {u"tsk_tssy_insert"_s, u"tsk_tssy_delete"_s, u"tsk_tssy_update"_s,
                                u"hyk_hysy_insert"_s, u"hyk_hysy_delete"_s, u"hyk_hysy_update"_s}) {
        if (!db.Execute(u"DROP TRIGGER "_s + name)) return false;
    }
    return db.Execute(u"DROP TABLE tssy"_s) && db.Execute(u"DROP TABLE hysy"_s) &&
           db.Execute(u"DROP TABLE sywz"_s) && db.Query(kVersionNineObjects).rowCount() == 0;
}

// Makes a file written by this program look as version 7 wrote it: without what version 8 added.
bool DropVersionEight(Database& db) {
    if (!DropVersionNine(db)) return false;
    for (const QString& name : {u"tsk_tstj_insert"_s, u"tsk_tstj_delete"_s, u"tsk_tstj_update"_s,
                                u"hyk_hytj_insert"_s, u"hyk_hytj_delete"_s, u"hyk_hytj_update"_s}) {
        if (!db.Execute(u"DROP TRIGGER "_s + name)) return false;
    }
    return db.Execute(u"DROP TABLE tstj"_s) && db.Execute(u"DROP TABLE hytj"_s) &&
           db.Query(kVersionEightObjects).rowCount() == 0;
}

// What version 7 added: the indexes of the counter's member look-up.
const QString kVersionSevenObjects =
    u"SELECT type, name, sql FROM sqlite_master WHERE name IN ('zjk_hyid_unpaid', 'tsk_tsid_sm') ORDER BY name"_s;

// Makes a file written by this program look as version 6 wrote it: without what version 7 added.
bool DropVersionSeven(Database& db) {
    return DropVersionEight(db) && db.Execute(u"DROP INDEX zjk_hyid_unpaid"_s) &&
           db.Execute(u"DROP INDEX tsk_tsid_sm"_s) && db.Query(kVersionSevenObjects).rowCount() == 0;
}

// Makes a file written by this program look as version 5 wrote it: without what versions 6 and 7 added.
bool DropVersionSix(Database& db) {
    return DropVersionSeven(db) && db.Execute(u"DROP TABLE pdjl"_s) && db.Execute(u"DROP TABLE pd"_s) &&
           db.Execute(u"DROP INDEX tsk_wz"_s) && db.Execute(u"DROP INDEX tsk_cjh_tsid"_s) &&
           db.Execute(u"DROP INDEX IF EXISTS zjkls_tsid"_s) && db.Query(kVersionSixObjects).rowCount() == 0;
}

// Makes a file written by this program look as version 4 wrote it: without what versions 5 and 6 added.
bool DropVersionFive(Database& db) {
    return DropVersionSix(db) && db.Execute(u"DROP TABLE syls"_s) &&
           db.Execute(u"DROP INDEX IF EXISTS zhmx_sj"_s) && db.Query(kVersionFiveObjects).rowCount() == 0;
}

// Makes a file written by this program look as an older version wrote it: without what versions 4 and 5
// added.
bool DropVersionFour(Database& db) {
    if (!DropVersionFive(db)) return false;
    ResultSet added = db.Query(kVersionFourObjects);
    for (; !added.AtEnd(); added.MoveNext()) {
        const QString type = added.FieldText(1);
        if (type == u"trigger"_s || (type == u"index"_s && !added.FieldText(3).isEmpty())) {
            if (!db.Execute(u"DROP %1 %2"_s.arg(type, added.FieldText(2)))) return false;
        }
    }
    for (const QString& name : {u"zjtj"_s, u"qsts"_s, u"qshy"_s}) {
        if (!db.Execute(u"DROP TABLE "_s + name)) return false;
    }
    return db.Query(kVersionFourObjects).rowCount() == 0;
}

// A raw keyed connection, as another copy of the program (an older one too) has the file open.
sqlite3* openRaw(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK ||
        sqlite3_key(db, "7351", 4) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

QString rawText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return text;
}

// The journal mode the file is in, as a connection opening it finds it.
QString fileJournalMode(const QString& path) {
    sqlite3* db = openRaw(path);
    if (!db) return {};
    rawText(db, "SELECT count(*) FROM sqlite_master");
    const QString mode = rawText(db, "PRAGMA journal_mode");
    sqlite3_close(db);
    return mode;
}

}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newDatabaseHasTablesDefaultsAndRows();
    void fileIsEncryptedAndNeedsItsPassword();
    void newFileIsReadableByItsOwnerOnly();
    void unusableFileFailsAndStaysAsItWas_data();
    void unusableFileFailsAndStaysAsItWas();
    void olderFileIsBroughtUpToDate_data();
    void olderFileIsBroughtUpToDate();
    void transactionsRollBack();
    void writesAheadWhileOpenAndIsOneFileWhenClosed();
    void fileLeftWrittenAheadLosesNoCommit_data();
    void fileLeftWrittenAheadLosesNoCommit();
    void valuesAreBoundNotSpliced();
    void lookUpsIgnoreLetterCase();
    void datesCompareAsDatesAndEmptyDatesShowEmpty();
    void failedQueryReadsEmpty();
    void recordLookupsTellFailureFromAbsence();
};

void TestDatabase::newDatabaseHasTablesDefaultsAndRows() {
    TestShop shop;
    Database& db = shop.db();

    ResultSet operators = db.Query(u"SELECT id, yfm, yfmm FROM yfk ORDER BY id"_s);
    QCOMPARE(operators.rowCount(), 2);
    QCOMPARE(operators.ReadField(2).toString(), u"书店老板"_s);
    QCOMPARE(operators.ReadField(u"YFMM"_s).toString(), QString());
    operators.MoveNext();
    QCOMPARE(operators.ReadField(1).toInt(), 2);
    QCOMPARE(operators.ReadField(2).toString(), u"书店员工"_s);

    ResultSet balance = db.Query(u"SELECT id, ye FROM zsx"_s);
    QCOMPARE(balance.rowCount(), 1);
    QCOMPARE(balance.ReadField(1).toInt(), 1);
    QCOMPARE(balance.ReadField(2).toDouble(), 0.0);

    // One column row per field of each list, in field order, all shown.
    const int fields[] = {14, 12, 13};
    for (int kind = 1; kind <= 3; ++kind) {
        ResultSet columns = db.Query(
            u"SELECT count(*), min([位置]), max([位置]), min([显示否]), min([列宽]) FROM [窗口设置] WHERE [类型] = ?"_s,
            {kind});
        QCOMPARE(columns.ReadField(1).toInt(), fields[kind - 1]);
        QCOMPARE(columns.ReadField(3).toInt() - columns.ReadField(2).toInt() + 1, fields[kind - 1]);
        QCOMPARE(columns.ReadField(4).toInt(), 1);
        QVERIFY(columns.ReadField(5).toInt() > 0);
    }
    QCOMPARE(db.Query(u"PRAGMA user_version"_s).ReadField(1).toInt(), Schema::kVersion);

    // Rows inserted without the defaulted columns read as the program expects.
    QVERIFY(db.Execute(u"INSERT INTO tsk (tsid, sm) VALUES ('B1', '红楼梦')"_s));
    QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES ('M1', '张三')"_s));
    QVERIFY(db.Execute(u"INSERT INTO zjk (hyid, tsid, jsrq) VALUES ('M1', 'B1', '2026-03-01')"_s));
    ResultSet book = db.Query(u"SELECT cjh, bjcs FROM tsk"_s);
    QCOMPARE(book.ReadField(1).toString(), u"在库"_s);
    QCOMPARE(book.ReadField(2).toInt(), 0);
    QCOMPARE(db.Query(u"SELECT jsbs FROM hyk"_s).ReadField(1).toInt(), 0);
    ResultSet rental = db.Query(u"SELECT hf, qf, hsrq, zjts, hjzj FROM zjk"_s);
    QCOMPARE(rental.ReadField(1).toString(), u"未还"_s);
    QCOMPARE(rental.ReadField(2).toString(), u"未清"_s);
    QCOMPARE(rental.FieldText(3), QString());
    QVERIFY(!rental.ReadField(4).isValid());
    QVERIFY(db.Execute(u"UPDATE tsk SET bjcs = bjcs + 1 WHERE tsid = ?"_s, {u"B1"_s}));
    QCOMPARE(db.Query(u"SELECT bjcs FROM tsk"_s).ReadField(1).toInt(), 1);
}

void TestDatabase::fileIsEncryptedAndNeedsItsPassword() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zsx.db"_s);
    {
        Database db;
        QVERIFY(db.OpenDatabase(path, u"7351"_s));
        QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES ('M1', '李四')"_s));
    }
    QVERIFY(!QFile::exists(path + u".new"_s));
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.size() > 1024);
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("hyk"));
    QVERIFY(!bytes.contains(u"李四"_s.toUtf8()));

    Database db;
    QString error;
    QVERIFY(!db.OpenDatabase(path, u"1234"_s, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!db.isOpen());
    QCOMPARE(readAll(path), bytes);

    QVERIFY(db.OpenDatabase(path, u"7351"_s));
    QCOMPARE(db.Query(u"SELECT hyxm FROM hyk"_s).ReadField(1).toString(), u"李四"_s);
    db.CloseDatabase();
    QVERIFY(Database::CheckDatabaseFile(path, u"7351"_s));
    QVERIFY(!Database::CheckDatabaseFile(path, u"7350"_s));
}

void TestDatabase::newFileIsReadableByItsOwnerOnly() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zsx.db"_s);
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Qt reports the owner's rights twice, as the user's too.
    auto mode = [](const QString& file) {
        return QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser);
    };
    {
        Database db;
        QVERIFY(db.OpenDatabase(path, u"7351"_s));
        QCOMPARE(mode(path), ownerOnly);
        // The journal of a change is the owner's only, as the file: the pages written ahead and their index.
        QVERIFY(db.BeginTransaction());
        QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES ('M1', '张三')"_s));
        for (const QString& journal : {u"-wal"_s, u"-shm"_s}) {
            QVERIFY(QFileInfo::exists(path + journal));
            QCOMPARE(mode(path + journal), ownerOnly);
        }
        QVERIFY(db.CommitTransaction());
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"zsx.db"_s});

    // A file the owner made readable for others is opened as it is: its rights are the owner's choice.
    QVERIFY(QFile::setPermissions(path, ownerOnly | QFile::ReadGroup));
    Database db;
    QVERIFY(db.OpenDatabase(path, u"7351"_s));
    QCOMPARE(mode(path), ownerOnly | QFile::ReadGroup);
}

void TestDatabase::unusableFileFailsAndStaysAsItWas_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("空文件") << u"empty"_s;
    QTest::newRow("截断") << u"truncated"_s;
    QTest::newRow("随机字节") << u"random"_s;
    QTest::newRow("未加密的SQLite") << u"plain"_s;
    QTest::newRow("别的口令") << u"otherKey"_s;
    QTest::newRow("没有本程序的表") << u"foreign"_s;
    QTest::newRow("更新的版本") << u"newer"_s;
    QTest::newRow("第2版缺帐户明细表") << u"noTrail"_s;
    QTest::newRow("第1版升级失败") << u"failedMigration"_s;
}

void TestDatabase::unusableFileFailsAndStaysAsItWas() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zsx.db"_s);
    if (kind == u"empty") {
        writeAll(path, {});
    } else if (kind == u"truncated") {
        {
            Database good;
            QVERIFY(good.OpenDatabase(path, u"7351"_s));
        }
        writeAll(path, readAll(path).left(1500));
    } else if (kind == u"random") {
        QByteArray noise(8192, 0);
        for (char& c : noise) c = char(QRandomGenerator::global()->bounded(256));
        writeAll(path, noise);
    } else if (kind == u"plain") {
        makeRawDatabase(path, {});
    } else if (kind == u"otherKey") {
        {
            Database other;
            QVERIFY(other.OpenDatabase(path, u"other"_s));
        }
    } else if (kind == u"foreign") {
        makeRawDatabase(path, "7351");
    } else {
        Database written;
        QVERIFY(written.OpenDatabase(path, u"7351"_s));
        if (kind == u"newer") {
            QVERIFY(written.Execute(u"PRAGMA user_version = %1"_s.arg(Schema::kVersion + 1)));
        } else if (kind == u"noTrail") {
            QVERIFY(written.Execute(u"DROP TABLE zhmx"_s));
        } else if (kind == u"failedMigration") {
            // A version-1 file holding a table of the name of the trail's index: the upgrade creates the
            // trail, then cannot create its index.
            QVERIFY(written.Execute(u"DROP TABLE zhmx"_s));
            QVERIFY(written.Execute(u"DROP TABLE zjkls"_s));
            QVERIFY(written.Execute(u"DROP TABLE zbqs"_s));
            QVERIFY(written.Execute(u"CREATE TABLE zhmx_hyid_sj (x)"_s));
            QVERIFY(DropVersionFour(written));
            QVERIFY(written.Execute(u"PRAGMA user_version = 1"_s));
        }
    }
    const QByteArray before = readAll(path);

    Database db;
    QString error;
    QVERIFY(!db.OpenDatabase(path, u"7351"_s, &error));
    QVERIFY2(!error.isEmpty(), "a reason is given");
    QVERIFY(!db.isOpen());
    QCOMPARE(readAll(path), before);
    QVERIFY(!db.Execute(u"INSERT INTO tsk (tsid) VALUES ('x')"_s));
}

namespace {

// What a version of this program left in a file, and what the upgrade must keep and add. Each step
// reports a failure through QVERIFY/QCOMPARE; the scaffold stops at the first.
using OldShopStep = void (*)(Database&);
using UpgradedShopStep = void (*)(Database&, const QString& path);

// A shop written by version 1: the seven tables, no account trail, no settlements.
void WriteVersionOne(Database& old) {
    QVERIFY(old.Execute(u"INSERT INTO hyk (hyid, hyxm, zfje) VALUES ('A001', '张三', 12.5)"_s));
    QVERIFY(old.Execute(u"INSERT INTO tsk (tsid, sm, cjh) VALUES ('B1', '围城', '出借')"_s));
    QVERIFY(old.Execute(u"INSERT INTO zjk (hyid, tsid, jsrq) VALUES ('A001', 'B1', '2026-03-01')"_s));
    QVERIFY(old.Execute(u"INSERT INTO tslx (bh, mc) VALUES ('1', '小说')"_s));
    QVERIFY(old.Execute(u"UPDATE zsx SET ye = 88"_s));
    QVERIFY(old.Execute(u"DROP TABLE zhmx"_s));
    QVERIFY(old.Execute(u"DROP TABLE zjkls"_s));
    QVERIFY(old.Execute(u"DROP TABLE zbqs"_s));
    QVERIFY(DropVersionFour(old));
}

void KeptFromVersionOne(Database& db) {
    QCOMPARE(db.Query(u"SELECT hyxm, zfje FROM hyk WHERE hyid = 'A001'"_s).FieldText(2), u"12.5"_s);
    QCOMPARE(db.Query(u"SELECT cjh FROM tsk WHERE tsid = 'B1'"_s).FieldText(1), u"出借"_s);
    QCOMPARE(db.Query(u"SELECT count(*) FROM zjk WHERE hyid = 'A001' AND hf = '未还'"_s).Number(), 1.0);
    QCOMPARE(db.Query(u"SELECT mc FROM tslx"_s).FieldText(1), u"小说"_s);
    QCOMPARE(db.Query(u"SELECT ye FROM zsx"_s).Number(), 88.0);
    QCOMPARE(db.Query(u"SELECT count(*) FROM yfk"_s).Number(), 2.0);
    QCOMPARE(db.Query(u"SELECT count(*) FROM [窗口设置]"_s).Number(), 39.0);
}

// The new trail takes rows, and opened again, the file is already up to date and keeps the new row.
void TrailWorksAndStays(Database& db, const QString& path) {
    QVERIFY(
        db.Execute(u"INSERT INTO zhmx (sj, hyid, czy, lb, je, ye) "
                   "VALUES ('2026-03-10 10:00:00', 'A001', '书店老板', '充值', 5, 17.5)"_s));
    db.CloseDatabase();
    QString error;
    QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
    QCOMPARE(db.Query(u"SELECT count(*) FROM zhmx WHERE hyid = 'a001'"_s).Number(), 1.0);
}

// A shop written by version 2: the account trail, no settlements.
void WriteVersionTwo(Database& old) {
    QVERIFY(old.Execute(
        u"INSERT INTO zjk (hyid, tsid, hjzj, hf, qf) VALUES ('A001', 'B1', 3.5, '已还', '已清')"_s));
    QVERIFY(
        old.Execute(u"INSERT INTO zhmx (sj, hyid, czy, lb, je, ye) "
                    "VALUES ('2026-03-10 10:00:00', 'A001', '书店老板', '充值', 5, 17.5)"_s));
    QVERIFY(old.Execute(u"UPDATE zsx SET ye = 42"_s));
    QVERIFY(old.Execute(u"DROP TABLE zjkls"_s));
    QVERIFY(old.Execute(u"DROP TABLE zbqs"_s));
    QVERIFY(DropVersionFour(old));
}

void KeptFromVersionTwo(Database& db) {
    QCOMPARE(db.Query(u"SELECT hjzj FROM zjk WHERE qf = '已清'"_s).Number(), 3.5);
    QCOMPARE(db.Query(u"SELECT ye FROM zhmx WHERE hyid = 'A001'"_s).Number(), 17.5);
    QCOMPARE(db.Query(u"SELECT ye FROM zsx"_s).Number(), 42.0);
}

// A shop written by version 3: rentals in several states (one of a member in other letter case), one of
// a book that is gone and one of a member never on record; no counting tables.
void WriteVersionThree(Database& old) {
    QVERIFY(old.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES ('A001', '张三')"_s));
    QVERIFY(old.Execute(u"INSERT INTO tsk (tsid, sm) VALUES ('B1', '围城'), ('B2', '边城')"_s));
    QVERIFY(
        old.Execute(u"INSERT INTO zjk (hyid, tsid, hf, qf) VALUES ('A001', 'B1', '已还', '已清'), "
                    "('a001', 'B2', '已还', '未清'), ('A001', 'B2', '未还', '未清'), "
                    "('A001', 'B9', '已还', '已清'), ('Z9', 'B1', '已还', '已清')"_s));
    QVERIFY(DropVersionFour(old));
}

// The counts of the rentals there, and the numbers they hold without a record.
void CountedFromVersionThree(Database& db) {
    ResultSet counts = db.Query(u"SELECT hf, qf, bs FROM zjtj ORDER BY hf, qf"_s);
    QStringList kept;
    for (; !counts.AtEnd(); counts.MoveNext())
        kept << counts.FieldText(1) + counts.FieldText(2) + counts.FieldText(3);
    QCOMPARE(kept, (QStringList{u"已还已清3"_s, u"已还未清1"_s, u"未还未清1"_s}));
    QCOMPARE(db.Query(u"SELECT group_concat(tsid) FROM qsts"_s).FieldText(1), u"B9"_s);
    QCOMPARE(db.Query(u"SELECT group_concat(hyid) FROM qshy"_s).FieldText(1), u"Z9"_s);
}

// The triggers work from the first write on.
void CountingTriggersWork(Database& db, const QString&) {
    QVERIFY(db.Execute(u"UPDATE zjk SET hf = '已还' WHERE hf = '未还'"_s));
    QCOMPARE(db.Query(u"SELECT SUM(bs) FROM zjtj WHERE hf = '已还' AND qf = '未清'"_s).Number(), 2.0);
}

// A shop written by version 4: rentals and an account trail, no till journal.
void WriteVersionFour(Database& old) {
    QVERIFY(
        old.Execute(u"INSERT INTO zjk (hyid, tsid, jsrq, bsyj) VALUES ('A001', 'B1', '2026-03-01', 20)"_s));
    QVERIFY(
        old.Execute(u"INSERT INTO zhmx (sj, hyid, czy, lb, je, ye) "
                    "VALUES ('2026-03-10 10:00:00', 'A001', '书店老板', '充值', 5, 17.5)"_s));
    QVERIFY(DropVersionFive(old));
}

// A shop written by version 5: books, one of them lent, and a till journal; no stock-takings.
void WriteVersionFive(Database& old) {
    QVERIFY(old.Execute(u"INSERT INTO tsk (tsid, sm, wz, cjh) VALUES ('B1', '围城', 'A-01', '出借')"_s));
    QVERIFY(
        old.Execute(u"INSERT INTO syls (sj, czy, hyid, zjid, lb, je) "
                    "VALUES ('2026-03-10 10:00:00', '书店老板', 'A001', 1, '收押金', 20)"_s));
    QVERIFY(DropVersionSix(old));
}

// The rows are kept, and a stock-taking takes its first scan.
void KeptFromVersionFive(Database& db) {
    QCOMPARE(db.Query(u"SELECT wz FROM tsk WHERE tsid = 'B1' AND cjh = '出借'"_s).FieldText(1), u"A-01"_s);
    QCOMPARE(db.Query(u"SELECT je FROM syls WHERE lb = '收押金'"_s).Number(), 20.0);
    QVERIFY(db.Execute(u"INSERT INTO pd (kssj, czy) VALUES ('2026-03-10 10:00:00', '书店老板')"_s));
    QVERIFY(db.Execute(
        u"INSERT INTO pdjl (pdid, tsid, sj, jg) VALUES (?, 'B1', '2026-03-10 10:01:00', '应在外')"_s,
        {db.lastInsertId()}));
}

// A shop written by version 6: a member with a book out and one returned and still owed.
void WriteVersionSix(Database& old) {
    QVERIFY(old.Execute(
        u"INSERT INTO tsk (tsid, sm, cjh) VALUES ('B1', '围城', '出借'), ('B2', '边城', '在库')"_s));
    QVERIFY(old.Execute(
        u"INSERT INTO zjk (hyid, tsid, jsrq, rzj, bsyj, xjs) VALUES ('A001', 'B1', '2026-03-01', 0.5, "
        "20, '旧')"_s));
    QVERIFY(
        old.Execute(u"INSERT INTO zjk (hyid, tsid, jsrq, hsrq, zjts, rzj, hjzj, bsyj, hf, xjs) "
                    "VALUES ('A001', 'B2', '2026-02-01', '2026-02-03', 2, 0.5, 1, 20, '已还', '新')"_s));
    QVERIFY(DropVersionSeven(old));
}

// The rentals are kept, and the counter's look-up reads them through the new indexes.
void KeptFromVersionSix(Database& db) {
    const Settings settings(QFileInfo(db.path()).dir().filePath(u"zsx.ini"_s));  // the defaults
    const Result<QVector<RentalListRow>> rows =
        MemberRentals::Load(db, settings, u"a001"_s, QDate(2026, 3, 10));
    QVERIFY2(rows.ok(), rows.ok() ? "" : qPrintable(rows.failure().describe()));
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).title, u"围城"_s);
    QCOMPARE(rows->at(0).days, 9LL);
    QCOMPARE(rows->at(1).title, u"边城"_s);
    QCOMPARE(rows->at(1).rentText(), u"1"_s);
}

// A shop written by version 7: books and members, with words an import may have stored (states and levels in
// other letter case, a state with a space after it, no level, an empty one); no kept counts.
void WriteVersionSeven(Database& old) {
    QVERIFY(old.Execute(
        u"INSERT INTO tsk (tsid, sm, cjh) VALUES ('B1', '围城', '出借'), ('B2', '边城', '在库'), "
        "('B3', '呐喊', '在库'), ('B4', '彷徨', 'out'), ('B5', '野草', 'OUT'), ('B6', '故乡', '出借 ')"_s));
    QVERIFY(
        old.Execute(u"INSERT INTO hyk (hyid, hyxm, hylx) VALUES ('A001', '张三', '初级会员'), "
                    "('A002', '李四', 'VIP会员'), ('A003', '王五', 'vip会员'), ('A004', '赵六', NULL), "
                    "('A005', '钱七', NULL), ('A006', '孙八', '')"_s));
    QVERIFY(DropVersionEight(old));
}

// The kept counts of the books and members there, each word found as the records compare it; and the triggers
// keep them from the first write on.
void CountedFromVersionSeven(Database& db) {
    auto books = [&](const QString& state) {
        return db.Query(u"SELECT bs FROM tstj WHERE cjh = ?"_s, {state}).Number();
    };
    auto members = [&](const QString& condition) {
        return db.Query(u"SELECT rs FROM hytj WHERE hylx "_s + condition).Number();
    };
    QCOMPARE(db.Query(u"SELECT COUNT(*) FROM tstj"_s).Number(), 4.0);  // out and OUT are one
    QCOMPARE(db.Query(u"SELECT SUM(bs) FROM tstj"_s).Number(), 6.0);
    QCOMPARE(books(u"出借"_s), 1.0);
    QCOMPARE(books(u"在库"_s), 2.0);
    QCOMPARE(books(u"Out"_s), 2.0);
    QCOMPARE(books(u"出借 "_s), 1.0);
    QCOMPARE(db.Query(u"SELECT COUNT(*) FROM hytj"_s).Number(), 4.0);
    QCOMPARE(members(u"= '初级会员'"_s), 1.0);
    QCOMPARE(members(u"= 'VIP会员'"_s), 2.0);
    QCOMPARE(members(u"IS NULL"_s), 2.0);
    QCOMPARE(members(u"= ''"_s), 1.0);

    QVERIFY(db.Execute(u"UPDATE tsk SET cjh = '出借' WHERE cjh = 'out'"_s));
    QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES ('A007', '周九')"_s));
    QVERIFY(db.Execute(u"DELETE FROM hyk WHERE hylx = 'vip会员'"_s));
    QCOMPARE(books(u"出借"_s), 3.0);
    QCOMPARE(books(u"OUT"_s), 0.0);
    QCOMPARE(members(u"IS NULL"_s), 3.0);
    QCOMPARE(members(u"= 'VIP会员'"_s), 0.0);
}

// A shop written by version 8: books and members with texts of every kind the search index meets (letter
// case, digits, punctuation, no title, a title longer than the characters indexed); no search index.
void WriteVersionEight(Database& old) {
    QVERIFY(old.Execute(
        u"INSERT INTO tsk (tsid, sm, smpy) VALUES ('B1', '围城', 'WC'), ('b2', '城南旧事', 'CNJS'), "
        "('B3', NULL, NULL), ('B4', ?, 'CW'), ('TS-0012', 'Qt《编程》', 'QTBC')"_s,
        {QString(300, QChar(0x957F)) + u"尾"_s}));
    QVERIFY(
        old.Execute(u"INSERT INTO hyk (hyid, hyxm, xmpy) VALUES ('A001', '张三', 'ZS'), "
                    "('a002', 'Li Ming', 'LM'), ('A003', '张三丰', 'ZSF')"_s));
    QVERIFY(DropVersionNine(old));
}

// The search index holds the pieces of every record there, and the searches find through it; the triggers
// keep it from the first write on.
void IndexedFromVersionEight(Database& db) {
    auto amiss = [&] {
        qint64 rows = 0;
        for (const char* table : {"tssy", "hysy"}) {
            const QString kept = u"SELECT f, g, id FROM %1"_s.arg(QLatin1String(table));
            const QString expected = TextGrams::ExpectedRows(table);
            rows +=
                qint64(db.Query(u"SELECT COUNT(*) FROM (%1 EXCEPT SELECT * FROM (%2))"_s.arg(kept, expected))
                           .Number() +
                       db.Query(u"SELECT COUNT(*) FROM (SELECT * FROM (%2) EXCEPT %1)"_s.arg(kept, expected))
                           .Number());
        }
        return rows;
    };
    QVERIFY(db.Query(u"SELECT COUNT(*) FROM tssy"_s).Number() > 20);
    QCOMPARE(db.Query(u"SELECT COUNT(*) FROM tssy WHERE g = ''"_s).Number(), 1.0);  // B4's title
    QCOMPARE(amiss(), 0);
    auto titles = [&](const QString& text) {
        const SearchResult found = Catalogue::SearchBooksInStock(db, SearchBy::Name, text);
        QStringList numbers;
        for (ResultSet rows = found.value(); !rows.AtEnd(); rows.MoveNext()) numbers << rows.FieldText(2);
        return numbers;
    };
    QCOMPARE(titles(u"城"_s), (QStringList{u"B1"_s, u"b2"_s}));
    QCOMPARE(titles(u"尾"_s), QStringList{u"B4"_s});
    QCOMPARE(titles(u"qt《"_s), QStringList{u"TS-0012"_s});
    const SearchResult members = Members::SearchMembers(db, SearchBy::Name, u"张三"_s);
    QCOMPARE(members->rowCount(), 2);

    QVERIFY(db.Execute(u"UPDATE tsk SET sm = '边城' WHERE tsid = 'B3'"_s));
    QVERIFY(db.Execute(u"DELETE FROM tsk WHERE tsid = 'B1'"_s));
    QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES ('A004', '张三四')"_s));
    QCOMPARE(titles(u"城"_s), (QStringList{u"b2"_s, u"B3"_s}));
    QCOMPARE(amiss(), 0);
}

void KeptFromVersionFour(Database& db) {
    QCOMPARE(db.Query(u"SELECT bsyj FROM zjk WHERE hyid = 'A001'"_s).Number(), 20.0);
    QCOMPARE(db.Query(u"SELECT je FROM zhmx WHERE lb = '充值'"_s).Number(), 5.0);
    QCOMPARE(db.Query(u"SELECT COUNT(*) FROM syls"_s).Number(), 0.0);
}

}  // namespace

void TestDatabase::olderFileIsBroughtUpToDate_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<OldShopStep>("writeOld");
    QTest::addColumn<OldShopStep>("checkKept");
    // The objects the upgrade adds, which must come out exactly as a new shop has them, and how many.
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("addedCount");
    QTest::addColumn<UpgradedShopStep>("checkAfterwards");  // nullptr: nothing more

    // The trail, the settlements, the archive and their indexes.
    // (Seven since version 6 indexes the archived rentals by copy, four in the next row.)
    QTest::newRow("第1版") << 1 << &WriteVersionOne << &KeptFromVersionOne
                           << u"SELECT type, name, sql FROM sqlite_master "
                              "WHERE tbl_name IN ('zhmx', 'zbqs', 'zjkls') ORDER BY name"_s
                           << 7 << &TrailWorksAndStays;
    QTest::newRow("第2版")
        << 2 << &WriteVersionTwo << &KeptFromVersionTwo
        << u"SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('zbqs', 'zjkls') ORDER BY name"_s
        << 4 << UpgradedShopStep(nullptr);
    QTest::newRow("第3版") << 3 << &WriteVersionThree << &CountedFromVersionThree << kVersionFourObjects << 19
                           << &CountingTriggersWork;
    // The table, syls_sj, zhmx_sj.
    QTest::newRow("第4版") << 4 << &WriteVersionFour << &KeptFromVersionFour << kVersionFiveObjects << 3
                           << UpgradedShopStep(nullptr);
    // The two tables, the scans' index, tsk_cjh_tsid, tsk_wz, zjkls_tsid.
    QTest::newRow("第5版") << 5 << &WriteVersionFive << &KeptFromVersionFive << kVersionSixObjects << 6
                           << UpgradedShopStep(nullptr);
    // The member look-up's two indexes.
    QTest::newRow("第6版") << 6 << &WriteVersionSix << &KeptFromVersionSix << kVersionSevenObjects << 2
                           << UpgradedShopStep(nullptr);
    // The two tables with their unique indexes, the six triggers.
    QTest::newRow("第7版") << 7 << &WriteVersionSeven << &CountedFromVersionSeven << kVersionEightObjects
                           << 10 << UpgradedShopStep(nullptr);
    // The three tables, the six triggers.
    QTest::newRow("第8版") << 8 << &WriteVersionEight << &IndexedFromVersionEight << kVersionNineObjects << 9
                           << UpgradedShopStep(nullptr);
}

void TestDatabase::olderFileIsBroughtUpToDate() {
    QFETCH(int, version);
    QFETCH(OldShopStep, writeOld);
    QFETCH(OldShopStep, checkKept);
    QFETCH(QString, added);
    QFETCH(int, addedCount);
    QFETCH(UpgradedShopStep, checkAfterwards);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"zsx.db"_s);
    {
        Database old;
        QVERIFY(old.OpenDatabase(path, u"7351"_s));
        writeOld(old);
        if (QTest::currentTestFailed()) return;
        QVERIFY(old.Execute(u"PRAGMA user_version = %1"_s.arg(version)));
    }
    // A file of an older version is still one of ours (a backup to restore, say).
    QVERIFY(Database::CheckDatabaseFile(path, u"7351"_s));

    Database db;
    QString error;
    QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
    QCOMPARE(db.Query(u"PRAGMA user_version"_s).ReadField(1).toInt(), Schema::kVersion);
    checkKept(db);
    if (QTest::currentTestFailed()) return;

    TestShop fresh;
    ResultSet migrated = db.Query(added);
    ResultSet created = fresh.db().Query(added);
    QCOMPARE(migrated.rowCount(), addedCount);
    QCOMPARE(migrated.rowCount(), created.rowCount());
    for (; !created.AtEnd(); created.MoveNext(), migrated.MoveNext()) {
        for (int field = 1; field <= 3; ++field)
            QCOMPARE(migrated.FieldText(field), created.FieldText(field));
    }
    if (checkAfterwards) checkAfterwards(db, path);
}

void TestDatabase::transactionsRollBack() {
    TestShop shop;
    Database& db = shop.db();
    {
        TransactionGuard transaction(db);
        QVERIFY(transaction.started());
        QVERIFY(db.Execute(u"INSERT INTO tsk (tsid, sm) VALUES ('B1', 'x')"_s));
        QVERIFY(!TransactionGuard(db).started());  // one transaction at a time
        // leaves scope uncommitted
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(db.Query(u"SELECT count(*) FROM tsk"_s).Number(), 0.0);

    // A failing statement half-way: the caller rolls back and the first change is gone too.
    QVERIFY(db.BeginTransaction());
    QVERIFY(db.Execute(u"UPDATE zsx SET ye = 100"_s));
    QVERIFY(!db.Execute(u"INSERT INTO no_such_table VALUES (1)"_s));
    QVERIFY(db.RollbackTransaction());
    QCOMPARE(db.Query(u"SELECT ye FROM zsx"_s).Number(), 0.0);

    {
        TransactionGuard transaction(db);
        QVERIFY(db.Execute(u"UPDATE zsx SET ye = 5.5"_s));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(db.Query(u"SELECT ye FROM zsx"_s).Number(), 5.5);

    // A commit that fails (the disk full at COMMIT) is rolled back, and the failure stays the one told:
    // the rollback does not wipe its kind and reason.
    db.setStatementGate([](const QString& sql) { return sql == u"COMMIT"_s ? 13 /*SQLITE_FULL*/ : 0; });
    {
        TransactionGuard transaction(db);
        QVERIFY(db.Execute(u"UPDATE zsx SET ye = 7"_s));
        QVERIFY(!transaction.commit());
    }
    db.setStatementGate({});
    QCOMPARE(db.lastFailureKind(), FailureKind::DiskFull);
    QVERIFY(db.lastError().contains(u"COMMIT"_s));
    QCOMPARE(db.Query(u"SELECT ye FROM zsx"_s).Number(), 5.5);
}

void TestDatabase::valuesAreBoundNotSpliced() {
    TestShop shop;
    Database& db = shop.db();
    const QString titles[] = {u"Tom's Diary"_s, u"x'); DROP TABLE tsk; --"_s, u"50% 的_人"_s,
                              u"back\\slash \"q\""_s};
    int n = 0;
    for (const QString& title : titles) {
        QVERIFY(db.Execute(u"INSERT INTO tsk (tsid, sm) VALUES (?, ?)"_s, {u"B%1"_s.arg(++n), title}));
    }
    QCOMPARE(db.Query(u"SELECT count(*) FROM tsk"_s).Number(), 4.0);
    for (const QString& title : titles) {
        QCOMPARE(db.Query(u"SELECT sm FROM tsk WHERE sm = ?"_s, {title}).ReadField(1).toString(), title);
    }
    // A wrong number of values is refused, not guessed at.
    QVERIFY(!db.Execute(u"UPDATE tsk SET sm = ? WHERE tsid = ?"_s, {u"x"_s}));
    QCOMPARE(db.Query(u"SELECT count(*) FROM tsk WHERE sm = 'x'"_s).Number(), 0.0);
}

void TestDatabase::lookUpsIgnoreLetterCase() {
    TestShop shop;
    Database& db = shop.db();
    QVERIFY(shop.addBook(u"ab12"_s, u"Qt Book"_s) > 0);
    QVERIFY(shop.addMember(u"vip7"_s, u"王五"_s) > 0);
    QCOMPARE(db.Query(u"SELECT sm FROM tsk WHERE tsid = ?"_s, {u"AB12"_s}).ReadField(1).toString(),
             u"Qt Book"_s);
    QCOMPARE(db.Query(u"SELECT count(*) FROM tsk WHERE tsid LIKE ?"_s, {u"AB12"_s}).Number(), 1.0);
    QCOMPARE(db.Query(u"SELECT count(*) FROM tsk WHERE sm LIKE ?"_s, {u"%qt%"_s}).Number(), 1.0);
    QCOMPARE(db.Query(u"SELECT hyxm FROM hyk WHERE hyid = ?"_s, {u"VIP7"_s}).ReadField(1).toString(),
             u"王五"_s);
    // The numbers are unique whatever their case.
    QVERIFY(!db.Execute(u"INSERT INTO tsk (tsid) VALUES (?)"_s, {u"AB12"_s}));
    QVERIFY(!db.Execute(u"INSERT INTO hyk (hyid) VALUES (?)"_s, {u"Vip7"_s}));
}

void TestDatabase::datesCompareAsDatesAndEmptyDatesShowEmpty() {
    TestShop shop;
    Database& db = shop.db();
    QVERIFY(shop.addBook(u"B1"_s, u"一"_s, 0.5, QDate(2026, 1, 9)) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"二"_s, 0.5, QDate(2026, 1, 10)) > 0);
    QVERIFY(shop.addBook(u"B3"_s, u"三"_s, 0.5, QDate(2025, 12, 31)) > 0);
    QVERIFY(db.Execute(u"INSERT INTO tsk (tsid) VALUES ('B4')"_s));

    ResultSet later = db.Query(u"SELECT tsid FROM tsk WHERE rkrq > ? ORDER BY rkrq"_s, {QDate(2026, 1, 9)});
    QCOMPARE(later.rowCount(), 1);
    QCOMPARE(later.ReadField(1).toString(), u"B2"_s);
    ResultSet ordered = db.Query(u"SELECT rkrq FROM tsk WHERE rkrq IS NOT NULL ORDER BY rkrq"_s);
    QCOMPARE(ordered.ReadField(1).toDate(), QDate(2025, 12, 31));
    QCOMPARE(ordered.FieldText(1), u"2025年12月31日"_s);

    ResultSet empty = db.Query(u"SELECT rkrq, zj FROM tsk WHERE tsid = 'B4'"_s);
    QCOMPARE(empty.ReadField(1).typeId(), QMetaType::QDate);
    QVERIFY(!empty.ReadField(1).toDate().isValid());
    QCOMPARE(empty.FieldText(1), QString());
    QCOMPARE(empty.FieldText(2), QString());
    // An invalid date is stored as NULL.
    QVERIFY(db.Execute(u"UPDATE tsk SET rkrq = ? WHERE tsid = 'B1'"_s, {QDate()}));
    QCOMPARE(db.Query(u"SELECT count(*) FROM tsk WHERE rkrq IS NULL"_s).Number(), 2.0);
}

void TestDatabase::failedQueryReadsEmpty() {
    TestShop shop;
    ResultSet broken = shop.db().Query(u"SELECT nothing FROM nowhere"_s);
    QVERIFY(!broken.ok());
    QVERIFY(broken.AtEnd());
    QVERIFY(!broken.ReadField(1).isValid());
    QCOMPARE(broken.Number(), 0.0);
    QVERIFY(!shop.db().lastError().isEmpty());

    ResultSet none = shop.db().Query(u"SELECT count(*) FROM tsk WHERE cjh = '丢失'"_s);
    QVERIFY(none.ok());
    QCOMPARE(none.Number(1), 0.0);
    QVERIFY(!none.ReadField(2).isValid());
}

void TestDatabase::recordLookupsTellFailureFromAbsence() {
    TestShop shop;
    QVERIFY(shop.addBook(u"ab12"_s, u"Qt Book"_s) > 0);
    QVERIFY(shop.addMember(u"vip7"_s, u"王五"_s) > 0);

    const RecordLookup book = Catalogue::FindBook(shop.db(), u"AB12"_s);
    QVERIFY(book.ok());
    QCOMPARE(book.value().FieldText(u"sm"_s), u"Qt Book"_s);
    const RecordLookup member = Members::FindMember(shop.db(), u"VIP7"_s);
    QVERIFY(member.ok());
    QCOMPARE(member.value().FieldText(u"hyxm"_s), u"王五"_s);
    QVERIFY(Catalogue::FindBook(shop.db(), u"ab1"_s).failedWith(LookupCase::NotFound));
    QVERIFY(Members::FindMember(shop.db(), QString()).failedWith(LookupCase::NotFound));
    QCOMPARE(Members::FindMember(shop.db(), QString()).kind(), FailureKind::NotFound);

    // A query that cannot run is a failure with its reason, never "no such record".
    shop.db().CloseDatabase();
    for (const RecordLookup& failed :
         {Catalogue::FindBook(shop.db(), u"AB12"_s), Members::FindMember(shop.db(), u"VIP7"_s)}) {
        QVERIFY(failed.failedWith(LookupCase::QueryFailed));
        QVERIFY(!failed.failedWith(LookupCase::NotFound));
        QVERIFY(failed.kind() != FailureKind::NotFound);
        QVERIFY(!failed.failure().reason.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"

// Open, the program writes ahead from its first write: a commit goes to zsx.db-wal. Closed, every
// commit is in zsx.db itself, in rollback-journal mode with nothing beside it (what a read-only folder, an
// older copy and a backup open as it is). While another connection has the file open, closing moves the pages
// in but cannot switch the mode; the last to close does.
void TestDatabase::writesAheadWhileOpenAndIsOneFileWhenClosed() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"zsx.db"_s);
    Database db;
    QString error;
    QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
    db.CloseDatabase();
    // A session that wrote nothing leaves the file as it was, byte for byte.
    const QByteArray untouched = readAll(path);
    QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
    QVERIFY(!db.writesAhead());
    QCOMPARE(db.Query(u"SELECT count(*) FROM hyk"_s).ReadField(1).toInt(), 0);
    db.CloseDatabase();
    QCOMPARE(readAll(path), untouched);

    // From the first write on, the program writes ahead.
    QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
    QVERIFY(db.BeginTransaction());
    QVERIFY(db.writesAhead());
    QCOMPARE(db.Query(u"PRAGMA journal_mode"_s).FieldText(1), u"wal"_s);
    QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES (?, ?)"_s, {u"A001"_s, u"张三"_s}));
    QVERIFY(db.CommitTransaction());
    QVERIFY(QFileInfo(path + u"-wal"_s).size() > 0);
    db.CloseDatabase();
    QCOMPARE(fileJournalMode(path), u"delete"_s);
    QVERIFY(!QFileInfo::exists(path + u"-wal"_s));
    QVERIFY(!QFileInfo::exists(path + u"-shm"_s));

    // A second connection open meanwhile: the mode stays, the commit is in the file all the same.
    QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
    sqlite3* other = openRaw(path);
    QVERIFY(other);
    QVERIFY(db.BeginTransaction());
    QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES (?, ?)"_s, {u"A002"_s, u"李四"_s}));
    QVERIFY(db.CommitTransaction());
    QCOMPARE(rawText(other, "SELECT count(*) FROM hyk"), u"2"_s);  // reading it written ahead
    QCOMPARE(fileJournalMode(path), u"wal"_s);
    db.CloseDatabase();
    QCOMPARE(fileJournalMode(path), u"wal"_s);
    QCOMPARE(QFileInfo(path + u"-wal"_s).size(), 0);  // checkpointed and truncated
    sqlite3_close(other);                             // the last to close
    QCOMPARE(fileJournalMode(path), u"wal"_s);        // a raw connection keeps the mode as it is
    QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
    QCOMPARE(db.Query(u"SELECT count(*) FROM hyk"_s).ReadField(1).toInt(), 2);
    db.CloseDatabase();
    QCOMPARE(fileJournalMode(path), u"delete"_s);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"zsx.db"_s});
}

void TestDatabase::fileLeftWrittenAheadLosesNoCommit_data() {
    QTest::addColumn<bool>("olderCopy");
    QTest::newRow("这个程序再打开") << false;
    QTest::newRow("旧版程序打开（设 DELETE）") << true;
}

// A program that ended without closing (killed, a power cut after the sync) leaves commits in
// zsx.db-wal only. Opening the file again finds them, and so does an older copy of the program, which sets
// DELETE mode on opening: the switch first moves every page into the file.
void TestDatabase::fileLeftWrittenAheadLosesNoCommit() {
    QFETCH(bool, olderCopy);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"zsx.db"_s);
    const QString kept = dir.filePath(u"kept"_s);
    QVERIFY(QDir().mkpath(kept));
    {
        Database db;
        QString error;
        QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
        QVERIFY(db.BeginTransaction());
        QVERIFY(db.Execute(u"INSERT INTO hyk (hyid, hyxm) VALUES (?, ?)"_s, {u"A001"_s, u"张三"_s}));
        QVERIFY(db.CommitTransaction());
        // The files as the process left them when it died with the connection open.
        for (const QString& name : {u"zsx.db"_s, u"zsx.db-wal"_s})
            QVERIFY(QFile::copy(dir.filePath(name), kept + u"/"_s + name));
    }
    QVERIFY(QFile::remove(path));
    for (const QString& name : {u"zsx.db"_s, u"zsx.db-wal"_s})
        QVERIFY(QFile::rename(kept + u"/"_s + name, dir.filePath(name)));
    QVERIFY(QFileInfo(path + u"-wal"_s).size() > 0);  // the commit is there alone

    if (olderCopy) {
        sqlite3* older = openRaw(path);
        QVERIFY(older);
        QCOMPARE(rawText(older, "PRAGMA journal_mode=DELETE"), u"delete"_s);
        QCOMPARE(rawText(older, "SELECT hyxm FROM hyk WHERE hyid = 'A001'"), u"张三"_s);
        sqlite3_close(older);
        QVERIFY(!QFileInfo::exists(path + u"-wal"_s));
        QCOMPARE(fileJournalMode(path), u"delete"_s);
    }
    Database db;
    QString error;
    QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
    QCOMPARE(db.Query(u"SELECT hyxm FROM hyk WHERE hyid = ?"_s, {u"A001"_s}).FieldText(1), u"张三"_s);
}
