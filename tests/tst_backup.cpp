#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <zip.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <utility>

#include "accounts/Backup.h"
#include "accounts/IntegrityCheck.h"
#include "accounts/gui/BackupCommands.h"
#include "data/Log.h"
#include "data/ShopFiles.h"
#include "demo-shop/DemoShop.h"
#include "gui/FileDialogs.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedFileDialogs.h"
#include "support/TestShop.h"
#include "support/ZipFixture.h"

using namespace Qt::StringLiterals;

namespace {

using Entries = QList<std::pair<QByteArray, QByteArray>>;  // name, contents

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList zipEntryNames(const QString& path) {
    QStringList names;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) return {u"(not a zip)"_s};
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW));
    zip_discard(archive);
    return names;
}

// An encrypted SQLite file with one table, none of this program's: made with the raw API.
QByteArray foreignDatabase(const QString& dir, const QByteArray& key) {
    const QString path = dir + u"/foreign.db"_s;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QByteArray bytes = readAll(path);
    QFile::remove(path);
    return bytes;
}

// This program's database made with another password.
QByteArray databaseWithPassword(const QString& dir, const QString& password) {
    const QString path = dir + u"/other-password.db"_s;
    Database db;
    if (!db.OpenDatabase(path, password)) return {};
    db.CloseDatabase();
    const QByteArray bytes = readAll(path);
    QFile::remove(path);
    return bytes;
}

// A zip archive's bytes with the uncompressed size of its one entry changed to `size`, in the local
// header and in the central directory alike: an archive that lies about what it holds.
QByteArray withClaimedSize(QByteArray bytes, quint32 size) {
    auto patch = [&](const char* signature, qsizetype offset) {
        const qsizetype at = bytes.indexOf(QByteArray(signature, 4));
        if (at < 0) return false;
        for (int i = 0; i < 4; ++i) bytes[at + offset + i] = char((size >> (8 * i)) & 0xff);
        return true;
    };
    if (!patch("PK\x03\x04", 22) || !patch("PK\x01\x02", 24)) return {};
    return bytes;
}

// A database file damaged as a failing disk or a cut copy leaves it: it still opens.
// One byte flipped in a data page half-way through the file (or in page `page`, counted from 1),
// or the last 40 bytes cut off.
enum class Damage { FlippedByte, CutEnd };

bool damageFile(const QString& path, Damage how, int page = 0) {
    constexpr qsizetype kPage = 1024;
    QByteArray bytes = readAll(path);
    if (bytes.size() < 16 * kPage) return false;
    if (how == Damage::CutEnd) {
        bytes.chop(40);
    } else {
        const qsizetype at = (page > 0 ? (page - 1) * kPage : bytes.size() / kPage / 2 * kPage) + kPage / 2;
        bytes[at] = char(bytes[at] ^ 0x5a);
    }
    return writeAll(path, bytes);
}

// Enough members for the database to span many pages.
bool addManyMembers(TestShop& shop, int count = 400) {
    TransactionGuard transaction(shop.db());
    for (int i = 0; i < count; ++i) {
        if (shop.addMember(u"M%1"_s.arg(i, 4, 10, QLatin1Char('0')), u"会员%1"_s.arg(i)) < 0) return false;
    }
    return transaction.commit();
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

QStringList members(Database& db) {
    QStringList ids;
    for (ResultSet rows = db.Query(u"SELECT hyid FROM hyk ORDER BY hyid"_s); !rows.AtEnd(); rows.MoveNext())
        ids << rows.ReadField(1).toString();
    return ids;
}

QString restoreFailure(const QString& reason) {
    return u"数据恢复失败：%1。现在的数据没有改动。"_s.arg(reason);
}

const QString kNotice = u"提示信息："_s;
const QString kError = u"出错信息："_s;
const QString kBackedUp = u"数据备份成功，恭喜！恭喜！"_s;
const QString kRestored = u"数据恢复成功，恭喜！恭喜！"_s;
const QString kDamagedQuestion = u"数据库已损坏，是否用备份文件还原？"_s;
const QString kTryAnother = u"此备份文件已坏，请换一个备份再试一次！"_s;
const QString kRestoredAtStartup = u"恭喜！数据库恢复成功！"_s;
const QString kWrongContents = u"这个文件不是本系统的备份文件（里面应当只有一个数据库文件 zsx.db）"_s;
const QString kUnusable = u"备份里的数据库打不开：不是本系统的数据，或已损坏"_s;
const QString kNotBackedUp =
    u"数据库已损坏，没有覆盖上次的备份！请用以前的备份还原：菜单“系统维护”中的“还原数据”，备份文件在程序目录的“备份”文件夹里（自动备份.bf 和按日期保存的 自动备份-年月日.bf）。"_s;

// Passes every message on to the scripted boxes and notes whether the database was open meanwhile.
class DatabaseStateProbe final : public MessageBoxes {
public:
    DatabaseStateProbe(MessageBoxes& inner, Database& db) : m_inner(inner), m_db(db) {}
    Button show(QWidget* parent, Icon icon, const QString& title, const QString& text, Buttons buttons,
                Button defaultButton) override {
        openWhileShown << m_db.isOpen();
        return m_inner.show(parent, icon, title, text, buttons, defaultButton);
    }
    QList<bool> openWhileShown;

private:
    MessageBoxes& m_inner;
    Database& m_db;
};

// Passes every message on to the scripted boxes and notes the files of a folder as each one shows.
class FolderProbe final : public MessageBoxes {
public:
    FolderProbe(MessageBoxes& inner, QString dir) : m_inner(inner), m_dir(std::move(dir)) {}
    Button show(QWidget* parent, Icon icon, const QString& title, const QString& text, Buttons buttons,
                Button defaultButton) override {
        filesWhileShown << filesIn(m_dir);
        return m_inner.show(parent, icon, title, text, buttons, defaultButton);
    }
    QList<QStringList> filesWhileShown;

private:
    MessageBoxes& m_inner;
    QString m_dir;
};

// A test shop with the scripted file dialogs and the menu's backup commands.
struct BackupShop {
    TestShop shop;
    ScriptedFileDialogs dialogs;
    BackupCommands commands{shop.context()};

    BackupShop() { shop.context().fileDialogs = &dialogs; }
    AppContext& ctx() { return shop.context(); }
    QString dbPath() { return ctx().databasePath(); }
    QString backupDir() { return ctx().backupDir(); }
    ScriptedMessageBoxes& messages() { return shop.messages(); }
    // The database file's bytes, read while it is closed.
    QByteArray databaseBytes() {
        shop.db().CloseDatabase();
        const QByteArray bytes = readAll(dbPath());
        shop.db().OpenDatabase(dbPath(), ctx().databasePassword());
        return bytes;
    }
};

}  // namespace

class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedNamesGetTheBackupExtension_data();
    void typedNamesGetTheBackupExtension();
    void realDialogsShowBackupFiles();
    void backupThenRestoreRoundTrip();
    void cancelledDialogsChangeNothing();
    void failedBackupIsReportedAndItsNameProposedAgain();
    void databaseStaysClosedUntilTheMessageIsAnswered();
    void refusedArchivesLeaveTheDatabaseIntact_data();
    void refusedArchivesLeaveTheDatabaseIntact();
    void restoreIsRefusedWhenTheCurrentFileCannotBeKept();
    void automaticBackupAtExit_data();
    void automaticBackupAtExit();
    void automaticBackupWithoutBackupFolderIsSilent();
    void failedAutomaticBackupKeepsThePreviousOne();
    void startupRestoreGivenUp();
    void startupRestoreCancelledIsACancel();
    void startupRestoreFromAGoodBackup();
    void backupsStoreTheFileAndReportProgress_data();
    void backupsStoreTheFileAndReportProgress();
    void straightBackupOfAFileNotOursIsRefused();
    void integrityOfDatabaseFiles_data();
    void integrityOfDatabaseFiles();
    void damagedDatabaseIsNeverArchived_data();
    void damagedDatabaseIsNeverArchived();
    void damageMetByAStatementStopsTheExitBackup();
    void exitKeepsSevenDaysOfDatedBackups();
    void datedBackupsAfterTodayTakeNoPlace_data();
    void datedBackupsAfterTodayTakeNoPlace();
    void restoredDatabaseIsTheOwnersOnly();
    void datedBackupThatCannotBeWrittenRemovesNothing();
    void progressWindowNamesTheFile();
    void backupOnAFullDiskIsSaidAndLogged();
    void exitBackupOnAFullDiskIsSaid();
    void backupsWhileAnotherProgramWritesAreWhole_data();
    void backupsWhileAnotherProgramWritesAreWhole();
    void brokenBackupNeverReplacesAGoodOne_data();
    void brokenBackupNeverReplacesAGoodOne();
    void datedBackupIsAFileOfItsOwn();
};

void TestBackup::typedNamesGetTheBackupExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completed");
    QTest::newRow("名字没有扩展名") << u"周一"_s << u"周一.bf"_s;
    QTest::newRow("完整路径") << u"/店/备份/周一"_s << u"/店/备份/周一.bf"_s;
    QTest::newRow("以点结尾") << u"周一."_s << u"周一.bf"_s;
    QTest::newRow("已有 .bf") << u"周一.bf"_s << u"周一.bf"_s;
    QTest::newRow("别的扩展名") << u"周一.zip"_s << u"周一.zip"_s;
    QTest::newRow("文件夹名里有点") << u"/店.2/周一"_s << u"/店.2/周一.bf"_s;
    QTest::newRow("取消") << QString() << QString();
}

void TestBackup::typedNamesGetTheBackupExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, completed);
    QCOMPARE(CompleteBackupFileName(typed), completed);
}

void TestBackup::realDialogsShowBackupFiles() {
    QTemporaryDir dir;
    WidgetFileDialogs dialogs;
    struct Seen {
        QStringList filters;
        QString suffix;
        QString directory;
        bool native = true;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    } seen;
    // Looks at the dialog once it is up, then answers it: a typed name, or Cancel.
    auto answerWith = [&](const QString& typed) {
        QTimer::singleShot(0, [&seen, typed] {
            QFileDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
            QVERIFY(dialog);
            seen = {dialog->nameFilters(),
                    dialog->defaultSuffix(),
                    QDir(dialog->directory()).absolutePath(),
                    !dialog->testOption(QFileDialog::DontUseNativeDialog),
                    dialog->acceptMode(),
                    dialog->fileMode()};
            if (typed.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(typed);
                static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the Save button
            }
        });
    };

    answerWith(u"周三"_s);
    QCOMPARE(dialogs.saveFileName(nullptr, dir.path(), QString()), dir.path() + u"/周三.bf"_s);
    QCOMPARE(seen.filters, QStringList{u"备份文件 (*.bf)"_s});
    QCOMPARE(seen.suffix, u"bf"_s);
    QCOMPARE(seen.directory, QDir(dir.path()).absolutePath());
    QVERIFY(!seen.native);
    QCOMPARE(seen.mode, QFileDialog::AcceptSave);

    answerWith(QString());
    QCOMPARE(dialogs.openFileName(nullptr, dir.path(), QString()), QString());
    QCOMPARE(seen.filters, QStringList{u"备份文件 (*.bf)"_s});
    QCOMPARE(seen.mode, QFileDialog::AcceptOpen);
    QCOMPARE(seen.fileMode, QFileDialog::ExistingFile);
}

void TestBackup::backupThenRestoreRoundTrip() {
    BackupShop s;
    QVERIFY(s.shop.addMember(u"A001"_s, u"张三"_s) > 0);

    // Back up under a name typed without an extension.
    s.dialogs.expectSave(s.backupDir() + u"/周一"_s);
    s.messages().expect(QMessageBox::Information, kBackedUp, QMessageBox::Ok, kNotice);
    s.commands.backupFromMenu(nullptr);
    const QString archive = s.backupDir() + u"/周一.bf"_s;
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QVERIFY2(s.dialogs.allAnswered(), qPrintable(s.dialogs.problems()));
    QCOMPARE(s.messages().shown().last().icon, QMessageBox::Information);
    QCOMPARE(s.dialogs.calls().size(), 1);
    QCOMPARE(s.dialogs.calls()[0].kind, ScriptedFileDialogs::Kind::Save);
    QCOMPARE(s.dialogs.calls()[0].startDir, s.backupDir());
    QCOMPARE(s.dialogs.calls()[0].proposedName, QString());
    QCOMPARE(zipEntryNames(archive), QStringList{u"zsx.db"_s});
    QVERIFY(s.shop.db().isOpen());
    QCOMPARE(s.commands.proposedName(), QString());

    // Change the data, then bring the backup back.
    QVERIFY(s.shop.addMember(u"B002"_s, u"李四"_s) > 0);
    QVERIFY(s.shop.db().Execute(u"DELETE FROM hyk WHERE hyid = 'A001'"_s));
    QCOMPARE(members(s.shop.db()), QStringList{u"B002"_s});
    s.dialogs.expectOpen(archive);
    s.messages().expect(QMessageBox::Warning, kRestored, QMessageBox::Ok, kNotice);
    s.commands.restoreFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(s.messages().shown().last().icon, QMessageBox::Warning);  // as the old program showed it
    QCOMPARE(s.dialogs.calls().last().kind, ScriptedFileDialogs::Kind::Open);
    QCOMPARE(s.dialogs.calls().last().startDir, s.backupDir());
    QCOMPARE(s.dialogs.calls().last().proposedName, QString());
    QVERIFY(s.shop.db().isOpen());
    QCOMPARE(members(s.shop.db()), QStringList{u"A001"_s});

    // The data as it was before the restore is kept in 备份, and can itself be brought back.
    const QString kept = s.backupDir() + u"/还原前-20260310-100000.bf"_s;
    QCOMPARE(zipEntryNames(kept), QStringList{u"zsx.db"_s});
    s.dialogs.expectOpen(kept);
    s.messages().expect(QMessageBox::Warning, kRestored, QMessageBox::Ok, kNotice);
    s.commands.restoreFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(members(s.shop.db()), QStringList{u"B002"_s});
    QCOMPARE(filesIn(s.backupDir()),
             (QStringList{u"周一.bf"_s, u"还原前-20260310-100000-2.bf"_s, u"还原前-20260310-100000.bf"_s}));
    QCOMPARE(filesIn(s.ctx().programDir), (QStringList{u"zsx.db"_s, u"备份"_s}));  // no temporary files left

    // A second backup under the same name replaces the first.
    s.dialogs.expectSave(archive);
    s.messages().expect(QMessageBox::Information, kBackedUp, QMessageBox::Ok, kNotice);
    s.commands.backupFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QVERIFY(RestoreBackup(archive, s.ctx().programDir + u"/check.db"_s, u"7351"_s));
    Database check;
    QVERIFY(check.OpenDatabase(s.ctx().programDir + u"/check.db"_s, u"7351"_s));
    QCOMPARE(members(check), QStringList{u"B002"_s});
}

void TestBackup::cancelledDialogsChangeNothing() {
    BackupShop s;
    const QByteArray before = s.databaseBytes();
    s.dialogs.expectSave(QString());
    s.commands.backupFromMenu(nullptr);
    s.dialogs.expectOpen(QString());
    s.commands.restoreFromMenu(nullptr);
    QVERIFY2(s.dialogs.allAnswered(), qPrintable(s.dialogs.problems()));
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QVERIFY(s.messages().shown().isEmpty());
    QVERIFY(s.shop.db().isOpen());
    QCOMPARE(filesIn(s.backupDir()), QStringList());
    QCOMPARE(s.databaseBytes(), before);
}

void TestBackup::failedBackupIsReportedAndItsNameProposedAgain() {
    BackupShop s;
    QVERIFY(QDir(s.backupDir()).removeRecursively());
    s.dialogs.expectSave(s.backupDir() + u"/周二"_s);
    s.messages().expect(QMessageBox::Warning, u"数据备份失败：保存备份的文件夹不存在。"_s, QMessageBox::Ok,
                        kError);
    s.commands.backupFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(s.messages().shown().last().icon, QMessageBox::Warning);
    QVERIFY(!QFileInfo::exists(s.backupDir()));  // the program never creates the folder
    QVERIFY(s.shop.db().isOpen());

    // The next dialog proposes the name of the failed attempt.
    s.dialogs.expectSave(s.ctx().databasePath());
    s.messages().expect(QMessageBox::Warning, u"数据备份失败：备份不能存成数据库文件本身。"_s,
                        QMessageBox::Ok, kError);
    const QByteArray before = s.databaseBytes();
    s.commands.backupFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(s.dialogs.calls()[1].proposedName, s.backupDir() + u"/周二.bf"_s);
    QCOMPARE(s.databaseBytes(), before);
    QVERIFY(s.shop.db().isOpen());

    // A cancelled dialog leaves no name: the restore dialog after it proposes none.
    s.dialogs.expectSave(QString());
    s.commands.backupFromMenu(nullptr);
    QCOMPARE(s.commands.proposedName(), QString());
    s.dialogs.expectOpen(QString());
    s.commands.restoreFromMenu(nullptr);
    QCOMPARE(s.dialogs.calls()[3].proposedName, QString());
    QVERIFY2(s.dialogs.allAnswered(), qPrintable(s.dialogs.problems()));
    QVERIFY(s.shop.db().isOpen());
}

void TestBackup::databaseStaysClosedUntilTheMessageIsAnswered() {
    BackupShop s;
    DatabaseStateProbe probe(s.messages(), s.shop.db());
    s.ctx().messages = &probe;
    const QString archive = s.backupDir() + u"/周四.bf"_s;
    s.dialogs.expectSave(archive);
    s.messages().expect(QMessageBox::Information, kBackedUp, QMessageBox::Ok, kNotice);
    s.commands.backupFromMenu(nullptr);
    s.dialogs.expectOpen(archive);
    s.messages().expect(QMessageBox::Warning, kRestored, QMessageBox::Ok, kNotice);
    s.commands.restoreFromMenu(nullptr);
    s.dialogs.expectOpen(s.backupDir() + u"/没有这个.bf"_s);
    s.messages().expect(QMessageBox::Warning, restoreFailure(u"找不到备份文件"_s), QMessageBox::Ok, kError);
    s.commands.restoreFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(probe.openWhileShown, (QList<bool>{false, false, false}));
    QVERIFY(s.shop.db().isOpen());
}

void TestBackup::refusedArchivesLeaveTheDatabaseIntact_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("条目 ../zsx.db") << u"../zsx.db"_s << kWrongContents;
    QTest::newRow("条目 /etc/zsx.db") << u"/etc/zsx.db"_s << kWrongContents;
    QTest::newRow("条目 sub/zsx.db") << u"sub/zsx.db"_s << kWrongContents;
    QTest::newRow("条目 ..\\zsx.db") << u"..\\zsx.db"_s << kWrongContents;
    QTest::newRow("条目 ZSX.DB") << u"ZSX.DB"_s << kWrongContents;
    QTest::newRow("条目 other.db") << u"other.db"_s << kWrongContents;
    QTest::newRow("两个条目") << u"two entries"_s << kWrongContents;
    QTest::newRow("空的压缩包") << u"empty zip"_s << kWrongContents;
    QTest::newRow("zsx.db 是乱码") << u"random bytes"_s << kUnusable;
    QTest::newRow("zsx.db 是空文件") << u"empty entry"_s << kUnusable;
    QTest::newRow("别的口令的数据库") << u"other password"_s << kUnusable;
    QTest::newRow("别的程序的数据库") << u"foreign database"_s << kUnusable;
    QTest::newRow("内容被改坏") << u"flipped byte"_s << u"备份文件已损坏"_s;
    QTest::newRow("数据库的数据页坏了") << u"damaged page"_s << u"备份里的数据库已损坏"_s;
    QTest::newRow("数据库少了结尾") << u"cut database"_s << u"备份里的数据库已损坏"_s;
    QTest::newRow("自称 2 GB") << u"claims 2 GB"_s << u"备份文件已损坏（里面的数据库大得不正常）"_s;
    QTest::newRow("压缩炸弹") << u"bomb"_s << u"备份文件已损坏"_s;
    QTest::newRow("不是压缩包") << u"not a zip"_s << u"这个文件不是本系统的备份文件"_s;
    QTest::newRow("文件不存在") << u"missing"_s << u"找不到备份文件"_s;
}

void TestBackup::refusedArchivesLeaveTheDatabaseIntact() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    BackupShop s;
    QVERIFY(s.shop.addMember(u"A001"_s, u"张三"_s) > 0);
    // A database of many pages, for a damaged page to lie half-way through.
    if (kind == u"damaged page"_s || kind == u"cut database"_s) QVERIFY(addManyMembers(s.shop));
    const QStringList memberIds = members(s.shop.db());
    QTemporaryDir work;
    const QByteArray good = s.databaseBytes();
    const QString archive = s.backupDir() + u"/可疑.bf"_s;
    const QString outside = QFileInfo(s.ctx().programDir).absolutePath() + u"/zsx.db"_s;
    const bool outsideExisted = QFileInfo::exists(outside);
    const bool etcExisted = QFileInfo::exists(u"/etc/zsx.db"_s);

    if (kind == u"two entries"_s) {
        QVERIFY(MakeZip(archive, {{"zsx.db", good}, {"说明.txt", "readme"}}, true));
    } else if (kind == u"empty zip"_s) {
        QVERIFY(writeAll(archive, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
    } else if (kind == u"random bytes"_s) {
        QByteArray noise(64 * 1024, '\0');
        for (char& c : noise) c = char(QRandomGenerator::global()->bounded(256));
        QVERIFY(MakeZip(archive, {{"zsx.db", noise}}, true));
    } else if (kind == u"empty entry"_s) {
        QVERIFY(MakeZip(archive, {{"zsx.db", QByteArray()}}, true));
    } else if (kind == u"other password"_s) {
        const QByteArray other = databaseWithPassword(work.path(), u"1234"_s);
        QVERIFY(!other.isEmpty());
        QVERIFY(MakeZip(archive, {{"zsx.db", other}}, true));
    } else if (kind == u"foreign database"_s) {
        QVERIFY(MakeZip(archive, {{"zsx.db", foreignDatabase(work.path(), "7351")}}, true));
    } else if (kind == u"flipped byte"_s) {
        QVERIFY(MakeZip(archive, {{"zsx.db", good}}, true));
        QByteArray bytes = readAll(archive);
        QVERIFY(bytes.size() > 400);
        bytes[200] = char(bytes[200] ^ 0x5a);  // inside the compressed data of the entry
        QVERIFY(writeAll(archive, bytes));
    } else if (kind == u"damaged page"_s || kind == u"cut database"_s) {
        const QString copy = work.path() + u"/zsx.db"_s;
        QVERIFY(writeAll(copy, good));
        QVERIFY(damageFile(copy, kind == u"damaged page"_s ? Damage::FlippedByte : Damage::CutEnd));
        QVERIFY(Database::CheckDatabaseFile(copy, u"7351"_s));  // it opens: only reading it whole tells
        QVERIFY(MakeZip(archive, {{"zsx.db", readAll(copy)}}, true));
    } else if (kind == u"claims 2 GB"_s) {
        QVERIFY(MakeZip(archive, {{"zsx.db", good}}, true));
        const QByteArray lying = withClaimedSize(readAll(archive), 0x80000000u);
        QVERIFY(!lying.isEmpty());
        QVERIFY(writeAll(archive, lying));
    } else if (kind == u"bomb"_s) {
        // 16 MB of zeros deflate to a few kilobytes; the archive says the entry is one page.
        QVERIFY(MakeZip(archive, {{"zsx.db", QByteArray(16 * 1024 * 1024, '\0')}}, true));
        const QByteArray bomb = withClaimedSize(readAll(archive), 1024);
        QVERIFY(!bomb.isEmpty() && bomb.size() < 1024 * 1024);
        QVERIFY(writeAll(archive, bomb));
    } else if (kind == u"not a zip"_s) {
        QVERIFY(writeAll(archive, "这不是备份文件，只是一段文字。"_ba));
    } else if (kind == u"missing"_s) {
        // nothing is written
    } else {
        QVERIFY(MakeZip(archive, {{kind.toUtf8(), good}}, true));
    }
    const QStringList programFiles = filesIn(s.ctx().programDir);
    const QStringList backupFiles = filesIn(s.backupDir());

    s.dialogs.expectOpen(archive);
    s.messages().expect(QMessageBox::Warning, restoreFailure(reason), QMessageBox::Ok, kError);
    s.commands.restoreFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(s.messages().shown().last().icon, QMessageBox::Warning);

    QVERIFY(s.shop.db().isOpen());
    QCOMPARE(members(s.shop.db()), memberIds);
    QCOMPARE(s.databaseBytes(), good);
    QCOMPARE(filesIn(s.ctx().programDir), programFiles);  // nothing unpacked beside zsx.db
    QCOMPARE(filesIn(s.backupDir()), backupFiles);        // the kept copy was not needed
    QCOMPARE(QFileInfo::exists(outside), outsideExisted);
    QCOMPARE(QFileInfo::exists(u"/etc/zsx.db"_s), etcExisted);
    QCOMPARE(s.commands.proposedName(), archive);  // proposed again by the next dialog

    // The core call says the same, and writes nothing either.
    const Result<> restored = RestoreBackup(archive, s.dbPath(), u"7351"_s);
    QVERIFY(!restored.ok());
    QCOMPARE(restored.failure().values.value(0).toString(), reason);
    QCOMPARE(filesIn(s.ctx().programDir), programFiles);
}

void TestBackup::restoreIsRefusedWhenTheCurrentFileCannotBeKept() {
    BackupShop s;
    QVERIFY(s.shop.addMember(u"A001"_s, u"张三"_s) > 0);
    const QString archive = s.ctx().programDir + u"/外面.bf"_s;
    s.shop.db().CloseDatabase();
    QVERIFY(WriteBackup(s.dbPath(), archive, u"7351"_s));
    QVERIFY(s.shop.db().OpenDatabase(s.dbPath(), u"7351"_s));
    QVERIFY(s.shop.addMember(u"B002"_s, u"李四"_s) > 0);
    QVERIFY(QDir(s.backupDir()).removeRecursively());

    // A damaged backup is refused for what it is: it is checked before the current file is kept.
    const QString damaged = s.ctx().programDir + u"/坏的.bf"_s;
    QVERIFY(writeAll(damaged, "not an archive"));
    s.dialogs.expectOpen(damaged);
    s.messages().expect(QMessageBox::Warning, restoreFailure(u"这个文件不是本系统的备份文件"_s),
                        QMessageBox::Ok, kError);
    s.commands.restoreFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));

    s.dialogs.expectOpen(archive);
    s.messages().expect(
        QMessageBox::Warning,
        restoreFailure(
            u"还原之前要先把现在的数据存成备份，但没能存下（保存备份的文件夹不存在），所以没有还原"_s),
        QMessageBox::Ok, kError);
    s.commands.restoreFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QVERIFY(s.shop.db().isOpen());
    QCOMPARE(members(s.shop.db()), (QStringList{u"A001"_s, u"B002"_s}));
    QVERIFY(!QFileInfo::exists(s.backupDir()));
    QCOMPARE(filesIn(s.ctx().programDir), (QStringList{u"zsx.db"_s, u"坏的.bf"_s, u"外面.bf"_s}));
}

void TestBackup::automaticBackupAtExit_data() {
    QTest::addColumn<QString>("setting");  // null: the key is missing
    QTest::addColumn<bool>("written");
    QTest::newRow("自动备份=1") << u"1"_s << true;
    QTest::newRow("自动备份=2") << u"2"_s << false;
    QTest::newRow("自动备份=0") << u"0"_s << false;
    QTest::newRow("自动备份=是") << u"是"_s << false;
    QTest::newRow("没有这一项（默认 1）") << QString() << true;
}

void TestBackup::automaticBackupAtExit() {
    QFETCH(QString, setting);
    QFETCH(bool, written);
    BackupShop s;
    QVERIFY(s.shop.addMember(u"A001"_s, u"张三"_s) > 0);
    if (!setting.isNull()) s.shop.settings().WriteSetting(u"系统"_s, u"自动备份"_s, setting);
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    QVERIFY(writeAll(automatic, "the previous automatic backup"));

    AutomaticBackupAtExit(s.ctx());
    QVERIFY(!s.shop.db().isOpen());  // closed whatever the setting
    QVERIFY(s.messages().shown().isEmpty());
    QCOMPARE(filesIn(s.backupDir()), written ? (QStringList{u"自动备份-20260310.bf"_s, u"自动备份.bf"_s})
                                             : QStringList{u"自动备份.bf"_s});
    if (!written) {
        QCOMPARE(readAll(automatic), "the previous automatic backup"_ba);
        return;
    }
    QCOMPARE(zipEntryNames(automatic), QStringList{u"zsx.db"_s});
    const QString restored = s.ctx().programDir + u"/restored.db"_s;
    QVERIFY(RestoreBackup(automatic, restored, u"7351"_s));
    Database check;
    QVERIFY(check.OpenDatabase(restored, u"7351"_s));
    QCOMPARE(members(check), QStringList{u"A001"_s});
}

void TestBackup::automaticBackupWithoutBackupFolderIsSilent() {
    BackupShop s;
    QVERIFY(QDir(s.backupDir()).removeRecursively());
    const QStringList before = filesIn(s.ctx().programDir);
    AutomaticBackupAtExit(s.ctx());
    QVERIFY(!s.shop.db().isOpen());
    QVERIFY(s.messages().shown().isEmpty());
    QVERIFY(!QFileInfo::exists(s.backupDir()));
    QCOMPARE(filesIn(s.ctx().programDir), before);
}

void TestBackup::failedAutomaticBackupKeepsThePreviousOne() {
    BackupShop s;
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    QVERIFY(writeAll(automatic, "the previous automatic backup"));
    s.shop.db().CloseDatabase();
    QVERIFY(QFile::rename(s.dbPath(), s.ctx().programDir + u"/moved.db"_s));  // nothing to back up
    AutomaticBackupAtExit(s.ctx());
    QVERIFY(s.messages().shown().isEmpty());
    QCOMPARE(readAll(automatic), "the previous automatic backup"_ba);
    QCOMPARE(filesIn(s.backupDir()), QStringList{u"自动备份.bf"_s});
}

void TestBackup::startupRestoreGivenUp() {
    BackupShop s;
    s.shop.db().CloseDatabase();
    QVERIFY(writeAll(s.dbPath(), QByteArray(4096, 'x')));
    s.messages().expect(QMessageBox::Warning, kDamagedQuestion, QMessageBox::No, u"提示信息！"_s);
    QVERIFY(!RestoreAtStartup(s.ctx(), nullptr));
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(s.messages().shown()[0].icon, QMessageBox::Warning);
    QCOMPARE(s.messages().shown()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(s.dialogs.calls().isEmpty());
    QCOMPARE(readAll(s.dbPath()), QByteArray(4096, 'x'));
}

void TestBackup::startupRestoreCancelledIsACancel() {
    BackupShop s;
    FolderProbe probe(s.messages(), s.backupDir());
    s.ctx().messages = &probe;
    s.shop.db().CloseDatabase();
    const QByteArray damaged = QByteArray("SQLite format 3") + QByteArray(4096, '\x7f');
    QVERIFY(writeAll(s.dbPath(), damaged));
    const QString bad = s.backupDir() + u"/坏的.bf"_s;
    QVERIFY(writeAll(bad, "not an archive"));

    // 是, then 取消 at once: no message, nothing written.
    s.messages().expect(QMessageBox::Warning, kDamagedQuestion, QMessageBox::Yes, u"提示信息！"_s);
    s.dialogs.expectOpen(QString());
    QVERIFY(!RestoreAtStartup(s.ctx(), nullptr));
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QVERIFY2(s.dialogs.allAnswered(), qPrintable(s.dialogs.problems()));
    QCOMPARE(s.messages().shown().size(), 1);
    QCOMPARE(s.dialogs.calls()[0].startDir, s.backupDir());
    QVERIFY(!s.shop.db().isOpen());
    QCOMPARE(readAll(s.dbPath()), damaged);
    QCOMPARE(filesIn(s.backupDir()), QStringList{u"坏的.bf"_s});

    // A damaged backup chosen: the question comes before anything is kept; 取消 after it ends the same way.
    s.messages().expect(QMessageBox::Warning, kDamagedQuestion, QMessageBox::Yes, u"提示信息！"_s);
    s.dialogs.expectOpen(bad);
    s.messages().expect(QMessageBox::Warning, kTryAnother, QMessageBox::Yes, kNotice);
    s.dialogs.expectOpen(QString());
    QVERIFY(!RestoreAtStartup(s.ctx(), nullptr));
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QVERIFY2(s.dialogs.allAnswered(), qPrintable(s.dialogs.problems()));
    QCOMPARE(s.messages().shown().size(), 3);
    QCOMPARE(s.messages().shown()[2].icon, QMessageBox::Warning);
    QCOMPARE(s.messages().shown()[2].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(probe.filesWhileShown[2], QStringList{u"坏的.bf"_s});
    QCOMPARE(s.dialogs.calls()[2].proposedName, bad);
    QVERIFY(!s.shop.db().isOpen());
    QCOMPARE(readAll(s.dbPath()), damaged);
    QCOMPARE(filesIn(s.backupDir()), QStringList{u"坏的.bf"_s});
    QCOMPARE(filesIn(s.ctx().programDir), (QStringList{u"zsx.db"_s, u"备份"_s}));  // nothing unpacked left
}

void TestBackup::startupRestoreFromAGoodBackup() {
    BackupShop s;
    QVERIFY(s.shop.addMember(u"A001"_s, u"张三"_s) > 0);
    const QString good = s.backupDir() + u"/周一.bf"_s;
    s.shop.db().CloseDatabase();
    QVERIFY(WriteBackup(s.dbPath(), good, u"7351"_s));
    const QString bad = s.backupDir() + u"/坏的.bf"_s;
    QVERIFY(writeAll(bad, "not an archive"));
    QVERIFY(writeAll(s.dbPath(), QByteArray(8192, '\0')));
    QVERIFY(writeAll(s.dbPath() + u"-journal"_s, QByteArray(512, 'j')));  // left behind by a crash
    QVERIFY(!s.shop.db().OpenDatabase(s.dbPath(), u"7351"_s));

    FolderProbe probe(s.messages(), s.backupDir());
    s.ctx().messages = &probe;
    s.messages().expect(QMessageBox::Warning, kDamagedQuestion, QMessageBox::Yes, u"提示信息！"_s);
    s.dialogs.expectOpen(bad);
    s.messages().expect(QMessageBox::Warning, kTryAnother, QMessageBox::Yes, kNotice);
    s.dialogs.expectOpen(good);
    s.messages().expect(QMessageBox::Information, kRestoredAtStartup, QMessageBox::Ok, kNotice);
    QVERIFY(RestoreAtStartup(s.ctx(), nullptr));
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QVERIFY2(s.dialogs.allAnswered(), qPrintable(s.dialogs.problems()));
    QCOMPARE(s.messages().shown().last().icon, QMessageBox::Information);
    QCOMPARE(s.dialogs.calls()[1].proposedName, bad);  // the dialog proposes the last choice
    // Nothing was kept for the damaged backup; the good one brought the safety copy.
    QCOMPARE(probe.filesWhileShown[1], (QStringList{u"周一.bf"_s, u"坏的.bf"_s}));

    QVERIFY(s.shop.db().isOpen());
    QCOMPARE(members(s.shop.db()), QStringList{u"A001"_s});
    QVERIFY(!QFileInfo::exists(s.dbPath() + u"-journal"_s));
    // The damaged file is kept in 备份 for whoever may still rescue something from it.
    QCOMPARE(filesIn(s.backupDir()),
             (QStringList{u"周一.bf"_s, u"坏的.bf"_s, u"还原前-20260310-100000.bf"_s}));
    QCOMPARE(zipEntryNames(s.backupDir() + u"/还原前-20260310-100000.bf"_s), QStringList{u"zsx.db"_s});
}

void TestBackup::backupsStoreTheFileAndReportProgress_data() {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("check");
    QTest::newRow("手动备份：复制出的数据库逐页检查") << false << int(CopyCheck::Pages);
    QTest::newRow("退出时：复制出的数据库逐页检查") << true << int(CopyCheck::Pages);
    QTest::newRow("退出时：直接写出，按字节核对") << true << int(CopyCheck::Bytes);
}

// Whichever way an archive is written, it holds the file stored byte for byte under headers libzip finds
// consistent, and restores.
void TestBackup::backupsStoreTheFileAndReportProgress() {
    QFETCH(bool, automatic);
    QFETCH(int, check);
    BackupShop s;
    QVERIFY(addManyMembers(s.shop));
    s.shop.db().CloseDatabase();
    const QByteArray database = readAll(s.dbPath());
    const QString archive = s.backupDir() + u"/存储.bf"_s;
    const QDate today(2026, 3, 10);
    QList<double> written;
    const BackupProgress progress = [&](double done) { written << done; };
    Result<> dated = Done{};
    QVERIFY(automatic ? WriteAutomaticBackup(s.dbPath(), archive, u"7351"_s, today, kDatedBackupDays, &dated,
                                             progress, CopyCheck(check))
                      : WriteBackup(s.dbPath(), archive, u"7351"_s, progress));
    QVERIFY(dated.ok());
    if (automatic) QCOMPARE(readAll(DatedBackupPath(archive, today)), readAll(archive));

    // The encrypted pages are stored as they are: the archive is the file and a few headers.
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    QVERIFY2(zip, qPrintable(u"libzip error %1"_s.arg(code)));
    zip_stat_t entry;
    QCOMPARE(zip_stat_index(zip, 0, 0, &entry), 0);
    const QString name = QString::fromUtf8(entry.name);  // libzip's, until the archive is let go
    zip_file_t* in = zip_fopen_index(zip, 0, 0);
    QVERIFY(in);
    QByteArray unpacked(database.size() + 1, '\0');
    QCOMPARE(zip_fread(in, unpacked.data(), zip_uint64_t(unpacked.size())), zip_int64_t(database.size()));
    QCOMPARE(zip_fclose(in), 0);  // the CRC the headers give is the bytes'
    zip_discard(zip);
    unpacked.chop(1);
    QCOMPARE(unpacked, database);
    QCOMPARE(name, u"zsx.db"_s);
    QCOMPARE(entry.comp_method, zip_uint16_t(ZIP_CM_STORE));
    QCOMPARE(qint64(entry.size), qint64(database.size()));
    QVERIFY(QFileInfo(archive).size() < database.size() + 512);

    // Progress goes up to the end, never back.
    QVERIFY(!written.isEmpty());
    QCOMPARE(written.last(), 1.0);
    QVERIFY(std::is_sorted(written.begin(), written.end()));

    // A stored archive and a deflated one, as earlier versions wrote them, both come back.
    const QString deflated = s.backupDir() + u"/旧版.bf"_s;
    QVERIFY(MakeZip(deflated, {{"zsx.db", database}}, true));
    for (const QString& from : {archive, deflated}) {
        const QString restored = s.ctx().programDir + u"/restored.db"_s;
        QList<double> read;
        QVERIFY(RestoreBackup(from, restored, u"7351"_s, [&](double done) { read << done; }));
        QCOMPARE(readAll(restored), database);
        QVERIFY(!read.isEmpty());
        QCOMPARE(read.last(), 1.0);
        QVERIFY(std::is_sorted(read.begin(), read.end()));
        QVERIFY(QFile::remove(restored));
    }
}

// Written straight from the file, the archive gets only a file that opens with the password and holds this
// program's tables, as the copy checked page by page does.
void TestBackup::straightBackupOfAFileNotOursIsRefused() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString database = dir.path() + u"/zsx.db"_s;
    QVERIFY(writeAll(database, foreignDatabase(dir.path(), "7351")));
    const QString archive = dir.path() + u"/自动备份.bf"_s;
    Result<> dated = Done{};
    const Result<> written = WriteAutomaticBackup(database, archive, u"7351"_s, QDate(2026, 3, 10),
                                                  kDatedBackupDays, &dated, {}, CopyCheck::Bytes);
    QVERIFY(written.failedWith(BackupCase::WrittenDamaged));
    QCOMPARE(written.kind(), FailureKind::Damaged);
    QVERIFY(dated.failedWith(BackupCase::WrittenDamaged));
    QCOMPARE(filesIn(dir.path()), QStringList{u"zsx.db"_s});
}

void TestBackup::integrityOfDatabaseFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("health");
    QTest::newRow("完好") << u"intact"_s << int(FileHealth::Intact);
    QTest::newRow("数据页里错了一个字节") << u"flipped"_s << int(FileHealth::Damaged);
    QTest::newRow("少了最后 40 个字节") << u"cut"_s << int(FileHealth::Damaged);
    QTest::newRow("别的口令") << u"password"_s << int(FileHealth::Damaged);
    QTest::newRow("文件不存在") << u"missing"_s << int(FileHealth::Unknown);
}

void TestBackup::integrityOfDatabaseFiles() {
    QFETCH(QString, kind);
    QFETCH(int, health);
    BackupShop s;
    QVERIFY(addManyMembers(s.shop));
    s.shop.db().CloseDatabase();
    QString password = u"7351"_s;
    if (kind == u"flipped"_s) QVERIFY(damageFile(s.dbPath(), Damage::FlippedByte));
    if (kind == u"cut"_s) QVERIFY(damageFile(s.dbPath(), Damage::CutEnd));
    if (kind == u"password"_s) password = u"1234"_s;
    if (kind == u"missing"_s) QVERIFY(QFile::remove(s.dbPath()));
    const QByteArray before = readAll(s.dbPath());

    QString detail;
    QCOMPARE(int(Database::CheckFileIntegrity(s.dbPath(), password, &detail)), health);
    QCOMPARE(detail.isEmpty(), health == int(FileHealth::Intact));
    // The same check in the background, as the session makes it.
    IntegrityCheck check;
    QCOMPARE(check.state(), IntegrityCheck::State::NotRun);
    std::atomic<bool> done = false;
    check.start(s.dbPath(), password, [&done] { done = true; });
    const IntegrityCheck::State expected = health == int(FileHealth::Intact) ? IntegrityCheck::State::Intact
                                           : health == int(FileHealth::Damaged)
                                               ? IntegrityCheck::State::Damaged
                                               : IntegrityCheck::State::Unknown;
    QCOMPARE(check.wait(), expected);
    QVERIFY(done);
    QCOMPARE(readAll(s.dbPath()), before);  // only read
    QCOMPARE(filesIn(s.ctx().programDir),
             kind == u"missing"_s ? QStringList{u"备份"_s} : (QStringList{u"zsx.db"_s, u"备份"_s}));
}

void TestBackup::damagedDatabaseIsNeverArchived_data() {
    QTest::addColumn<int>("damage");
    QTest::newRow("数据页里错了一个字节") << int(Damage::FlippedByte);
    QTest::newRow("少了最后 40 个字节") << int(Damage::CutEnd);
}

void TestBackup::damagedDatabaseIsNeverArchived() {
    QFETCH(int, damage);
    BackupShop s;
    QVERIFY(addManyMembers(s.shop));
    s.shop.db().CloseDatabase();
    QVERIFY(damageFile(s.dbPath(), Damage(damage)));
    QVERIFY(s.shop.db().OpenDatabase(s.dbPath(), u"7351"_s));  // the damage does not show at opening
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    const QString dated = s.backupDir() + u"/自动备份-20260309.bf"_s;
    QVERIFY(writeAll(automatic, "the last good automatic backup"));
    QVERIFY(writeAll(dated, "yesterday's"));

    // From the menu: nothing is written, and the operator reads how to restore.
    s.dialogs.expectSave(s.backupDir() + u"/周五"_s);
    s.messages().expect(QMessageBox::Warning, kNotBackedUp, QMessageBox::Ok, kError);
    s.commands.backupFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QVERIFY(s.shop.db().isOpen());
    QCOMPARE(s.commands.integrity().state(), IntegrityCheck::State::Damaged);

    // At the end of the program: the session's result stands, the last good copies stay.
    s.messages().expect(QMessageBox::Warning, kNotBackedUp, QMessageBox::Ok, kError);
    s.commands.backupAtExit(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QVERIFY(!s.shop.db().isOpen());
    QCOMPARE(readAll(automatic), "the last good automatic backup"_ba);
    QCOMPARE(readAll(dated), "yesterday's"_ba);
    QCOMPARE(filesIn(s.backupDir()), (QStringList{u"自动备份-20260309.bf"_s, u"自动备份.bf"_s}));

    // Without a session's result the exit checks the file itself.
    QVERIFY(s.shop.db().OpenDatabase(s.dbPath(), u"7351"_s));
    s.messages().expect(QMessageBox::Warning, kNotBackedUp, QMessageBox::Ok, kError);
    AutomaticBackupAtExit(s.ctx());
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(readAll(automatic), "the last good automatic backup"_ba);
}

void TestBackup::damageMetByAStatementStopsTheExitBackup() {
    BackupShop s;
    QVERIFY(addManyMembers(s.shop));
    // The top page of the members' table: every walk through the table reads it.
    const int root = s.shop.db()
                         .Query(u"SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = 'hyk'"_s)
                         .ReadField(1)
                         .toInt();
    QVERIFY(root > 1);
    s.shop.db().CloseDatabase();
    QVERIFY(damageFile(s.dbPath(), Damage::FlippedByte, root));
    QVERIFY(s.shop.db().OpenDatabase(s.dbPath(), u"7351"_s));
    int handled = 0;
    s.shop.db().setDamageHandler([&handled] { ++handled; });
    QVERIFY(!s.shop.db().damageSeen());

    // A count over every member reads the damaged page: it fails, it is not a 0.
    const ResultSet count = s.shop.db().Query(u"SELECT COUNT(*), SUM(LENGTH(hyxm)) FROM hyk"_s);
    QVERIFY(!count.ok());
    QVERIFY(s.shop.db().damageSeen());
    QCOMPARE(handled, 1);
    QVERIFY(!s.shop.db().Query(u"SELECT SUM(LENGTH(hyxm)) FROM hyk"_s).ok());
    QCOMPARE(handled, 1);  // once a session

    // A check from before the damage showed does not let the exit archive the file.
    s.commands.integrity().setState(IntegrityCheck::State::Intact);
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    QVERIFY(writeAll(automatic, "the last good automatic backup"));
    s.messages().expect(QMessageBox::Warning, kNotBackedUp, QMessageBox::Ok, kError);
    s.commands.backupAtExit(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(readAll(automatic), "the last good automatic backup"_ba);
    s.shop.db().setDamageHandler({});
}

void TestBackup::exitKeepsSevenDaysOfDatedBackups() {
    BackupShop s;
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    auto dated = [&](const QDate& day) { return DatedBackupPath(automatic, day); };
    QCOMPARE(dated(QDate(2026, 3, 10)), s.backupDir() + u"/自动备份-20260310.bf"_s);
    QVERIFY(writeAll(s.backupDir() + u"/周一.bf"_s, "a backup of the operator's own"));
    QVERIFY(writeAll(s.backupDir() + u"/自动备份-说明.bf"_s, "not a dated backup"));

    // Nine days of work with a gap, two sessions on the last day.
    const QDate first(2026, 3, 10);
    QList<QDate> days;
    for (int d : {0, 1, 2, 3, 5, 6, 7, 8, 9, 9}) days << first.addDays(d);
    QByteArray previous;
    for (qsizetype i = 0; i < days.size(); ++i) {
        s.shop.clock().setToday(days[i]);
        QVERIFY(s.shop.db().OpenDatabase(s.dbPath(), u"7351"_s));
        QVERIFY(s.shop.addMember(u"D%1"_s.arg(i), u"会员"_s) > 0);
        AutomaticBackupAtExit(s.ctx());
        QVERIFY(s.messages().shown().isEmpty());
        QCOMPARE(readAll(dated(days[i])), readAll(automatic));  // the newest, under both names
        // The copy of the day before is its own file: today's backup did not change it.
        if (i > 0 && days[i - 1] != days[i]) QCOMPARE(readAll(dated(days[i - 1])), previous);
        previous = readAll(automatic);
    }
    QCOMPARE(filesIn(s.backupDir()),
             (QStringList{u"周一.bf"_s, u"自动备份-20260312.bf"_s, u"自动备份-20260313.bf"_s,
                          u"自动备份-20260315.bf"_s, u"自动备份-20260316.bf"_s, u"自动备份-20260317.bf"_s,
                          u"自动备份-20260318.bf"_s, u"自动备份-20260319.bf"_s, u"自动备份-说明.bf"_s,
                          u"自动备份.bf"_s}));
    // Each dated copy restores to the shop of its day.
    const QString restored = s.ctx().programDir + u"/restored.db"_s;
    QVERIFY(RestoreBackup(dated(QDate(2026, 3, 13)), restored, u"7351"_s));
    Database check;
    QVERIFY(check.OpenDatabase(restored, u"7351"_s));
    QCOMPARE(members(check), (QStringList{u"D0"_s, u"D1"_s, u"D2"_s, u"D3"_s}));
}

void TestBackup::datedBackupsAfterTodayTakeNoPlace_data() {
    // Days as offsets from today: the dated copies there before the exit backup, and after it.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("明天的一份不占位置")
        << QList<int>{1, -1, -2, -3, -4, -5, -6, -7} << QList<int>{1, 0, -1, -2, -3, -4, -5, -6};
    QTest::newRow("时钟拨快过一年") << QList<int>{365, 366, 400, -1, -2, -3, -4, -5, -6}
                                    << QList<int>{400, 366, 365, 0, -1, -2, -3, -4, -5, -6};
    QTest::newRow("只有以后的日子") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8}
                                    << QList<int>{8, 7, 6, 5, 4, 3, 2, 1, 0};
    QTest::newRow("今天的换成新的") << QList<int>{0, -1, -3, -9, -10, -11, -20, -30}
                                    << QList<int>{0, -1, -3, -9, -10, -11, -20};
    QTest::newRow("不到七天") << QList<int>{-2, 3} << QList<int>{3, 0, -2};
}

void TestBackup::datedBackupsAfterTodayTakeNoPlace() {
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    BackupShop s;
    const QDate today = s.shop.clock().today();
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    for (int day : before)
        QVERIFY(writeAll(DatedBackupPath(automatic, today.addDays(day)), "an earlier one"));
    AutomaticBackupAtExit(s.ctx());
    QVERIFY(s.messages().shown().isEmpty());

    QStringList expected;
    for (int day : after) expected << QFileInfo(DatedBackupPath(automatic, today.addDays(day))).fileName();
    expected << u"自动备份.bf"_s;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(filesIn(s.backupDir()), expected);
    QCOMPARE(readAll(DatedBackupPath(automatic, today)), readAll(automatic));
    for (int day : after)
        if (day > 0) QCOMPARE(readAll(DatedBackupPath(automatic, today.addDays(day))), "an earlier one"_ba);
}

void TestBackup::restoredDatabaseIsTheOwnersOnly() {
    BackupShop s;
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt reports the owner's rights twice, as the user's too.
    auto mode = [](const QString& path) {
        return QFile::permissions(path) &
               ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    QCOMPARE(mode(s.dbPath()), ownerOnly);
    const QString archive = s.backupDir() + u"/周一.bf"_s;
    s.shop.db().CloseDatabase();
    QVERIFY(WriteBackup(s.dbPath(), archive, u"7351"_s));
    QCOMPARE(mode(archive), ownerOnly);
    // A database file an earlier version made readable by everybody.
    QVERIFY(QFile::setPermissions(s.dbPath(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(s.shop.db().OpenDatabase(s.dbPath(), u"7351"_s));
    QCOMPARE(mode(s.dbPath()), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);  // left alone

    s.dialogs.expectOpen(archive);
    s.messages().expect(QMessageBox::Warning, kRestored, QMessageBox::Ok, kNotice);
    s.commands.restoreFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(mode(s.dbPath()), ownerOnly);
    QCOMPARE(mode(s.backupDir() + u"/还原前-20260310-100000.bf"_s), ownerOnly);
}

void TestBackup::datedBackupThatCannotBeWrittenRemovesNothing() {
    BackupShop s;
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    QStringList old;
    for (int d = 1; d <= 8; ++d) {
        const QString path = DatedBackupPath(automatic, QDate(2026, 3, 1).addDays(d - 1));
        QVERIFY(writeAll(path, "an old day"));
        old << QFileInfo(path).fileName();
    }
    // Today's name is taken by a folder: the new copy cannot be put in place.
    QVERIFY(QDir().mkpath(DatedBackupPath(automatic, QDate(2026, 3, 10)) + u"/x"_s));
    AutomaticBackupAtExit(s.ctx());
    QCOMPARE(zipEntryNames(automatic), QStringList{u"zsx.db"_s});
    QStringList expected = old;
    expected << u"自动备份-20260310.bf"_s << u"自动备份.bf"_s;
    QCOMPARE(filesIn(s.backupDir()), expected);  // the eight old days all stay, no temporary file
    s.shop.db().CloseDatabase();
    Result<> dated = Done{};
    QVERIFY(
        WriteAutomaticBackup(s.dbPath(), automatic, u"7351"_s, QDate(2026, 3, 10), kDatedBackupDays, &dated)
            .ok());
    QVERIFY(!dated.ok());
    QVERIFY(!dated.failure().values.value(0).toString().isEmpty());
}

void TestBackup::progressWindowNamesTheFile() {
    BackupShop s;
    const QString archive = s.backupDir() + u"/周六.bf"_s;
    QStringList seen;
    // Each look happens while the work lets the program paint: the window is up, naming the file.
    auto lookSoon = [&seen] {
        QTimer::singleShot(0, [&seen] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) seen << p->labelText();
        });
    };
    lookSoon();
    s.dialogs.expectSave(archive);
    s.messages().expect(QMessageBox::Information, kBackedUp, QMessageBox::Ok, kNotice);
    s.commands.backupFromMenu(nullptr);
    lookSoon();
    s.dialogs.expectOpen(archive);
    s.messages().expect(QMessageBox::Warning, kRestored, QMessageBox::Ok, kNotice);
    s.commands.restoreFromMenu(nullptr);
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].startsWith(u"正在备份数据"_s) && seen[0].endsWith(archive), qPrintable(seen[0]));
    QVERIFY2(seen[1].startsWith(u"正在还原数据"_s) && seen[1].endsWith(archive), qPrintable(seen[1]));
    // Gone once the work is done: nothing is left to answer.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w)) QVERIFY(!p->isVisible());
}

// A disk without room for the backup: the menu's backup says so in its words (no more "perhaps the disk is
// full"), leaves no file behind and writes the failure to the log; the database stays as it was.
void TestBackup::backupOnAFullDiskIsSaidAndLogged() {
    BackupShop s;
    QVERIFY(addManyMembers(s.shop));
    const QByteArray before = s.databaseBytes();
    Log::Open(s.ctx().programDir);
    s.dialogs.expectSave(s.backupDir() + u"/周五"_s);
    s.messages().expect(QMessageBox::Critical, u"数据备份失败：无法写入备份文件：磁盘已满。"_s,
                        QMessageBox::Ok, kError);
    {
        const FileSizeLimit limit(rlim_t(before.size() / 2));
        QVERIFY(limit.set());
        s.commands.backupFromMenu(nullptr);
    }
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(filesIn(s.backupDir()), QStringList());  // nothing half-written left
    QVERIFY(s.shop.db().isOpen());
    QCOMPARE(s.databaseBytes(), before);
    QCOMPARE(s.commands.proposedName(), s.backupDir() + u"/周五.bf"_s);
    const QString log = QString::fromUtf8(readAll(Log::Path()));
    Log::Close();
    QVERIFY2(log.contains(u" 备份: 没有备份到 "_s) && log.contains(u"disk full: "_s), qPrintable(log));
}

// At the end of the program a full disk is said while a box can still be shown; the previous automatic
// backup stays as it was.
void TestBackup::exitBackupOnAFullDiskIsSaid() {
    BackupShop s;
    QVERIFY(addManyMembers(s.shop));
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    QVERIFY(writeAll(automatic, "the previous automatic backup"));
    // The file's size with every page in it (read closed: the pages written ahead moved in).
    const qint64 size = s.databaseBytes().size();
    s.messages().expect(QMessageBox::Critical,
                        u"磁盘已满，退出时的自动备份没有写入（上次的备份还在）。请腾出磁盘空间！"_s,
                        QMessageBox::Ok, kError);
    {
        const FileSizeLimit limit(rlim_t(size / 2));
        QVERIFY(limit.set());
        AutomaticBackupAtExit(s.ctx());
    }
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(readAll(automatic), "the previous automatic backup"_ba);
    QCOMPARE(filesIn(s.backupDir()), QStringList{u"自动备份.bf"_s});
}

namespace {

// The file's inode and its number of names.
std::pair<ino_t, nlink_t> inodeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {0, 0};
    return {info.st_ino, info.st_nlink};
}

// Lines of the counter child's report that are commits.
int committedLines(const QString& path) {
    int commits = 0;
    for (const QByteArray& line : readAll(path).split('\n'))
        if (line.startsWith("rented") || line == "settled" || line == "short") ++commits;
    return commits;
}

// The newest rental the counter child reported committed, 0 before the first.
qint64 lastRentalReported(const QString& path) {
    qint64 last = 0;
    for (const QByteArray& line : readAll(path).split('\n'))
        if (line.startsWith("rented\t")) last = qMax(last, line.mid(7).toLongLong());
    return last;
}

// Removes the backup hook when the test ends, however it ends.
struct WrittenHook {
    explicit WrittenHook(std::function<void(BackupStep, const QString&)> hook) {
        SetBackupWrittenHook(std::move(hook));
    }
    ~WrittenHook() { SetBackupWrittenHook({}); }
};

}  // namespace

void TestBackup::backupsWhileAnotherProgramWritesAreWhole_data() {
    QTest::addColumn<int>("check");
    QTest::newRow("复制出的数据库逐页检查") << int(CopyCheck::Pages);
    QTest::newRow("直接写出，按字节核对") << int(CopyCheck::Bytes);
}

// A second copy of the program lends and settles on the same file (the crash test's counter loop, in a
// process of its own, writing ahead) while backups are taken at moments spread over its commits: every
// backup must come out whole and hold every commit reported before it began (the file alone would miss the
// ones still in zsx.db-wal), and the writer must go on committing, never failing for the lock the backup
// held. The same whether the backup copies the file to check it or writes the archive straight from it.
void TestBackup::backupsWhileAnotherProgramWritesAreWhole() {
    QFETCH(int, check);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDate today(2026, 3, 10);
    const QString path = ShopFiles::DatabasePath(dir.path());
    {
        Database db;
        QString error;
        QVERIFY2(db.OpenDatabase(path, u"7351"_s, &error), qPrintable(error));
        QVERIFY2(DemoShop::Fill(db, {3000, 2000, 30000}, today, 20261213, false, &error), qPrintable(error));
        // Grown to the size of a busy shop's file (building that many rentals would take a minute), so that
        // copying it under the lock takes longer than one of the writer's commits: the writer has to wait
        // for the copies, not slip in between them.
        QVERIFY(db.Execute(u"CREATE TABLE ballast(b BLOB)"_s));
        QVERIFY(db.BeginTransaction());
        for (int i = 0; i < 24; ++i)
            QVERIFY(
                db.Execute(u"INSERT INTO ballast VALUES (?)"_s, {QByteArray(1 << 20, char('a' + i % 26))}));
        QVERIFY(db.CommitTransaction());
    }
    const QString backups = dir.path() + u"/备份"_s;
    QVERIFY(QDir().mkpath(backups));
    const QString archive = backups + u"/自动备份.bf"_s;
    const QString report = dir.path() + u"/counter.out"_s;
    const QString complaints = dir.path() + u"/counter.err"_s;

    QProcess child;
    child.setStandardOutputFile(report);
    child.setStandardErrorFile(complaints);
    child.start(QCoreApplication::applicationDirPath() + u"/crashkill_counter"_s,
                {dir.path(), u"20261213"_s, today.toString(Qt::ISODate), u"file:1000000000000"_s, u"0"_s});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    auto stopChild = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished();
    });
    QElapsedTimer waited;
    waited.start();
    while (committedLines(report) < 5 && waited.elapsed() < 20000 && child.state() == QProcess::Running)
        QThread::msleep(10);
    QVERIFY2(committedLines(report) >= 5, qPrintable(readAll(complaints)));

    // The moments: right after the last backup, or a little later, so that the copies fall at every
    // stage of the writer's transactions.
    const int pauses[] = {0, 1, 2, 3, 5, 8, 13};
    constexpr int kBackups = 32;
    int duringBackups = 0;
    qint64 slowest = 0;
    qint64 copying = 0;  // the longest copy under the lock
    QElapsedTimer backupTook;
    const WrittenHook timeTheCopy([&](BackupStep step, const QString&) {
        if (step == BackupStep::Copied) copying = qMax(copying, backupTook.elapsed());
    });
    const QString unpacked = dir.path() + u"/unpacked/zsx.db"_s;
    QVERIFY(QDir().mkpath(dir.path() + u"/unpacked"_s));
    for (int n = 0; n < kBackups; ++n) {
        QThread::msleep(pauses[n % std::size(pauses)]);
        const int before = committedLines(report);
        const qint64 rentedBefore = lastRentalReported(report);
        backupTook.start();
        Result<> dated = Done{};
        const Result<> written = CopyCheck(check) == CopyCheck::Bytes
                                     ? WriteAutomaticBackup(path, archive, u"7351"_s, today, kDatedBackupDays,
                                                            &dated, {}, CopyCheck::Bytes)
                                     : WriteBackup(path, archive, u"7351"_s);
        slowest = qMax(slowest, backupTook.elapsed());
        duringBackups += committedLines(report) - before;
        QVERIFY2(written.ok(), qPrintable(u"backup %1: %2"_s.arg(n).arg(
                                   written.ok() ? QString() : written.failure().describe())));
        // Unpacked and read whole, as a restore checks it.
        CheckedRestore restore(unpacked, u"7351"_s);
        const Result<> checked = restore.check(archive);
        QVERIFY2(checked.ok(), qPrintable(u"backup %1: %2"_s.arg(n).arg(
                                   checked.ok() ? QString() : checked.failure().describe())));
        QVERIFY(restore.replaceDatabase().ok());
        {
            Database copy;
            QString error;
            QVERIFY2(copy.OpenDatabase(unpacked, u"7351"_s, &error), qPrintable(error));
            const qint64 newest = copy.Query(u"SELECT MAX(id) FROM zjk"_s).ReadField(1).toLongLong();
            QVERIFY2(
                newest >= rentedBefore,
                qPrintable(
                    u"backup %1 ends at rental %2, %3 was committed before it began"_s.arg(n).arg(newest).arg(
                        rentedBefore)));
        }
        QVERIFY(QFile::remove(unpacked));
        // Nothing of the work left beside it.
        QCOMPARE(filesIn(backups), CopyCheck(check) == CopyCheck::Bytes
                                       ? (QStringList{u"自动备份-20260310.bf"_s, u"自动备份.bf"_s})
                                       : QStringList{u"自动备份.bf"_s});
    }
    // The writer went on, through every backup, and never gave up waiting for a lock.
    QCOMPARE(child.state(), QProcess::Running);
    QCOMPARE(readAll(complaints), QByteArray());
    QVERIFY2(duringBackups > 0, "no commit fell while a backup was written");
    QVERIFY(QFileInfo::exists(path + u"-wal"_s));  // the other program wrote ahead all along
    const double perCommit = double(waited.elapsed()) / qMax(1, committedLines(report));
    qInfo(
        "%d backups of %lld MB, the slowest %lld ms, the longest copy under the lock %lld ms; the other "
        "program committed every %.1f ms, %d times while the backups were written",
        kBackups, QFileInfo(path).size() >> 20, slowest, copying, perCommit, duringBackups);
}

void TestBackup::brokenBackupNeverReplacesAGoodOne_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("damage");
    QTest::newRow("复制出的数据库里一个字节坏了") << int(BackupStep::Copied) << int(Damage::FlippedByte);
    QTest::newRow("复制出的数据库末尾短了") << int(BackupStep::Copied) << int(Damage::CutEnd);
    QTest::newRow("压缩包里一个字节坏了") << int(BackupStep::Packed) << int(Damage::FlippedByte);
    QTest::newRow("压缩包末尾短了") << int(BackupStep::Packed) << int(Damage::CutEnd);
}

// What was written is checked before it replaces anything: a snapshot or an archive that came out broken
// is removed and said, and the good backups from before stay exactly as they were.
void TestBackup::brokenBackupNeverReplacesAGoodOne() {
    QFETCH(int, step);
    QFETCH(int, damage);
    BackupShop s;
    QVERIFY(addManyMembers(s.shop));
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    const QString dated = DatedBackupPath(automatic, QDate(2026, 3, 10));
    AutomaticBackupAtExit(s.ctx());
    const QByteArray good = readAll(automatic);
    QVERIFY(!good.isEmpty());
    QCOMPARE(readAll(dated), good);

    QVERIFY(s.shop.db().OpenDatabase(s.dbPath(), u"7351"_s));
    QVERIFY(s.shop.addMember(u"Z999"_s, u"新会员"_s) > 0);
    QStringList damaged;
    WrittenHook hook([&](BackupStep at, const QString& written) {
        if (int(at) == step && damageFile(written, Damage(damage))) damaged << written;
    });
    s.messages().expect(QMessageBox::Critical,
                        u"退出时写出的自动备份没有通过检查，已经删除（上次的备份还在）！"_s, QMessageBox::Ok,
                        kError);
    AutomaticBackupAtExit(s.ctx());
    QVERIFY2(s.messages().allAnswered(), qPrintable(s.messages().problems()));
    QCOMPARE(damaged.size(), 1);
    QCOMPARE(readAll(automatic), good);
    QCOMPARE(readAll(dated), good);
    QCOMPARE(filesIn(s.backupDir()), (QStringList{u"自动备份-20260310.bf"_s, u"自动备份.bf"_s}));

    // The core call says what happened: the written backup was damaged, not the database.
    const Result<> written = WriteBackup(s.dbPath(), automatic, u"7351"_s);
    QVERIFY(!written.ok());
    QVERIFY(written.failedWith(BackupCase::WrittenDamaged));
    QCOMPARE(written.kind(), FailureKind::Damaged);
    QCOMPARE(written.failure().values.value(0).toString(),
             u"写出的备份没有通过检查（数据不完整），已经删除；原来的备份没有改动"_s);
    QCOMPARE(readAll(automatic), good);
    QCOMPARE(filesIn(s.backupDir()), (QStringList{u"自动备份-20260310.bf"_s, u"自动备份.bf"_s}));

    // Once the writing is sound again, the next backup holds the new member.
    SetBackupWrittenHook({});
    QVERIFY(WriteBackup(s.dbPath(), automatic, u"7351"_s));
    const QString restored = s.ctx().programDir + u"/restored.db"_s;
    QVERIFY(RestoreBackup(automatic, restored, u"7351"_s));
    Database check;
    QVERIFY(check.OpenDatabase(restored, u"7351"_s));
    QVERIFY(members(check).contains(u"Z999"_s));
}

// The day's copy is a file of its own: whatever later happens to 自动备份.bf — damaged where it lies, or
// replaced by the next backup — the day's copy still restores what it held.
void TestBackup::datedBackupIsAFileOfItsOwn() {
    BackupShop s;
    QVERIFY(addManyMembers(s.shop, 100));
    const QString automatic = s.backupDir() + u"/自动备份.bf"_s;
    const QString dated = DatedBackupPath(automatic, QDate(2026, 3, 10));
    AutomaticBackupAtExit(s.ctx());
    QVERIFY(s.messages().shown().isEmpty());
    const auto [automaticInode, automaticNames] = inodeOf(automatic);
    const auto [datedInode, datedNames] = inodeOf(dated);
    QVERIFY(automaticInode != 0 && datedInode != 0);
    QVERIFY(automaticInode != datedInode);
    QCOMPARE(automaticNames, nlink_t(1));
    QCOMPARE(datedNames, nlink_t(1));
    const QByteArray day = readAll(dated);
    QCOMPARE(readAll(automatic), day);

    // 自动备份.bf damaged where it lies.
    QVERIFY(damageFile(automatic, Damage::FlippedByte));
    QVERIFY(!RestoreBackup(automatic, s.ctx().programDir + u"/from-automatic.db"_s, u"7351"_s));
    QCOMPARE(readAll(dated), day);
    // Then replaced by a new backup with another member.
    QVERIFY(s.shop.db().OpenDatabase(s.dbPath(), u"7351"_s));
    QVERIFY(s.shop.addMember(u"Z999"_s, u"新会员"_s) > 0);
    s.shop.db().CloseDatabase();
    QVERIFY(WriteBackup(s.dbPath(), automatic, u"7351"_s));
    QCOMPARE(readAll(dated), day);

    const QString restored = s.ctx().programDir + u"/from-dated.db"_s;
    QVERIFY(RestoreBackup(dated, restored, u"7351"_s));
    Database check;
    QVERIFY(check.OpenDatabase(restored, u"7351"_s));
    QCOMPARE(members(check).size(), 100);
    QVERIFY(!members(check).contains(u"Z999"_s));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
