#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "data/ProgramDir.h"
#include "data/ShopFiles.h"

using namespace Qt::StringLiterals;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under `dir`, as paths relative to it.
QStringList Entries(const QString& dir) {
    QStringList names;
    QDir base(dir);
    const auto filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo& info : base.entryInfoList(filters, QDir::Name)) {
        names << info.fileName();
        if (info.isDir() && !info.isSymLink())
            for (const QString& inner : Entries(info.filePath())) names << info.fileName() + u'/' + inner;
    }
    return names;
}

}  // namespace

// Which folder the shop's files live in: beside a program in a folder of its own, in the user's data folder
// for an installed program, or where --program-dir says.
class TestProgramDir : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void choice_data();
    void choice();
    void installationIsNeverWrittenInto();
    void firstStartReadiesUserFolderAndSecondKeepsData();
    void listBackgroundFromExecutableFolder();
    void unusableFoldersAreRefused_data();
    void unusableFoldersAreRefused();
    void readOnlyShopStaysWhereItIs_data();
    void readOnlyShopStaysWhereItIs();
    void readOnlyFolderIsNotWritable();
    void arguments_data();
    void arguments();

private:
    ProgramDir::Places places() const;

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_installBin;  // <root>/usr/bin, with <root>/usr/share/qinglan/1.jpg
    QString m_installData;
    QString m_buildBin;  // <root>/build/bin, a program in a folder of its own
    QString m_user;      // <root>/home/.local/share/qinglan, not yet there
    QString m_file;      // a plain file: nothing can be made beneath it
};

void TestProgramDir::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    const QString root = m_root->path();
    m_installBin = root + u"/usr/bin"_s;
    m_installData = root + u"/usr/share/qinglan"_s;
    m_buildBin = root + u"/build/bin"_s;
    m_user = root + u"/home/.local/share/qinglan"_s;
    m_file = root + u"/plain-file"_s;
    WriteFile(m_installBin + u"/qinglan"_s, "program");
    WriteFile(m_installData + u"/1.jpg"_s, "installed background");
    WriteFile(m_buildBin + u"/qinglan"_s, "program");
    WriteFile(m_buildBin + u"/1.jpg"_s, "build background");
    WriteFile(m_file, "x");
}

ProgramDir::Places TestProgramDir::places() const {
    ProgramDir::Places places;
    places.executableDir = m_buildBin;
    places.installedDataDir = QDir::cleanPath(m_buildBin + u"/../share/qinglan"_s);
    places.userDataDir = m_user;
    return places;
}

void TestProgramDir::choice_data() {
    QTest::addColumn<QString>("executable");  // install | build
    QTest::addColumn<QString>("requested");   // relative to the temporary root; empty: none
    QTest::addColumn<QString>("expected");    // relative to the temporary root

    QTest::newRow("编译目录可写：用程序所在的文件夹") << u"build"_s << QString() << u"build/bin"_s;
    QTest::newRow("安装的程序：用户的数据文件夹")
        << u"install"_s << QString() << u"home/.local/share/qinglan"_s;
    QTest::newRow("--program-dir 优先于可写的程序文件夹") << u"build"_s << u"data/shop"_s << u"data/shop"_s;
    QTest::newRow("--program-dir 优先于用户的数据文件夹")
        << u"install"_s << u"disk2/书店"_s << u"disk2/书店"_s;
    QTest::newRow("--program-dir 指向程序所在的文件夹") << u"build"_s << u"build/bin"_s << u"build/bin"_s;
}

void TestProgramDir::choice() {
    QFETCH(QString, executable);
    QFETCH(QString, requested);
    QFETCH(QString, expected);
    ProgramDir::Places p = places();
    if (executable == u"install"_s) {
        p.executableDir = m_installBin;
        p.installedDataDir = QDir::cleanPath(m_installBin + u"/../share/qinglan"_s);
    }
    if (!requested.isEmpty()) p.requested = m_root->filePath(requested);

    const ProgramDir::Choice choice = ProgramDir::Choose(p);
    QVERIFY2(choice.error.isEmpty(), qPrintable(choice.error));
    QCOMPARE(choice.dir, m_root->filePath(expected));
    QVERIFY(QFileInfo(ShopFiles::BackupDir(choice.dir)).isDir());
    QVERIFY(QFileInfo(ShopFiles::ListBackgroundPath(choice.dir)).isFile());
    // Only the folders the choice needed were made.
    if (expected != u"home/.local/share/qinglan"_s) QVERIFY(!QFileInfo::exists(m_user));
}

void TestProgramDir::installationIsNeverWrittenInto() {
    // Root may write anywhere, and a temporary folder is writable: the installation is recognised by its
    // data folder, not by being read-only.
    const QStringList before = Entries(m_root->filePath(u"usr"_s));
    ProgramDir::Places p = places();
    p.executableDir = m_installBin;
    p.installedDataDir = m_installData;
    QCOMPARE(ProgramDir::Choose(p).dir, m_user);
    QCOMPARE(Entries(m_root->filePath(u"usr"_s)), before);
    QCOMPARE(ReadFile(m_installData + u"/1.jpg"_s), QByteArray("installed background"));
}

void TestProgramDir::firstStartReadiesUserFolderAndSecondKeepsData() {
    ProgramDir::Places p = places();
    p.executableDir = m_installBin;
    p.installedDataDir = m_installData;

    const ProgramDir::Choice first = ProgramDir::Choose(p);
    QCOMPARE(first.dir, m_user);
    QCOMPARE(Entries(m_user), (QStringList{u"1.jpg"_s, u"备份"_s}));
    QCOMPARE(ReadFile(ShopFiles::ListBackgroundPath(m_user)), QByteArray("installed background"));
    // The folders made for the shop are its owner's only; the user's folders above them are as usual.
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr auto others =
        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& folder : {m_user, ShopFiles::BackupDir(m_user)})
        QCOMPARE(QFileInfo(folder).permissions() & (ownerOnly | others), ownerOnly);
    QVERIFY(QFileInfo(QFileInfo(m_user).absolutePath()).permissions() & QFileDevice::ReadOther);
    // The copy of an installed (read-only) picture may be replaced by the shop.
    QVERIFY(QFileInfo(ShopFiles::ListBackgroundPath(m_user)).permissions() & QFileDevice::WriteOwner);

    // The shop works, changes its background; the next start (after an upgrade) finds it all unchanged.
    WriteFile(ShopFiles::DatabasePath(m_user), "database");
    WriteFile(ShopFiles::AutomaticBackupPath(m_user), "backup");
    WriteFile(ShopFiles::ListBackgroundPath(m_user), "the shop's own background");
    WriteFile(m_installData + u"/1.jpg"_s, "upgraded background");
    const ProgramDir::Choice second = ProgramDir::Choose(p);
    QCOMPARE(second.dir, m_user);
    QCOMPARE(ReadFile(ShopFiles::DatabasePath(m_user)), QByteArray("database"));
    QCOMPARE(ReadFile(ShopFiles::AutomaticBackupPath(m_user)), QByteArray("backup"));
    QCOMPARE(ReadFile(ShopFiles::ListBackgroundPath(m_user)), QByteArray("the shop's own background"));
}

void TestProgramDir::listBackgroundFromExecutableFolder() {
    // A build tree has no installed data: a new folder named with --program-dir gets the picture beside
    // the executable; with no picture anywhere the folder is still made, without one.
    ProgramDir::Places p = places();
    p.requested = m_root->filePath(u"shop"_s);
    QCOMPARE(ProgramDir::Choose(p).dir, p.requested);
    QCOMPARE(ReadFile(ShopFiles::ListBackgroundPath(p.requested)), QByteArray("build background"));

    QVERIFY(QFile::remove(m_buildBin + u"/1.jpg"_s));
    p.requested = m_root->filePath(u"shop2"_s);
    const ProgramDir::Choice choice = ProgramDir::Choose(p);
    QCOMPARE(choice.dir, p.requested);
    QCOMPARE(Entries(choice.dir), QStringList{u"备份"_s});
}

void TestProgramDir::unusableFoldersAreRefused_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("userData");
    QTest::addColumn<bool>("executableUsable");
    QTest::addColumn<QString>("errorMentions");

    // A folder beneath a plain file can be made by nobody, root included.
    QTest::newRow("--program-dir 无法建立")
        << u"plain-file/shop"_s << u"home/.local/share/qinglan"_s << true << u"plain-file/shop"_s;
    QTest::newRow("--program-dir 是一个文件")
        << u"plain-file"_s << u"home/.local/share/qinglan"_s << true << u"plain-file"_s;
    QTest::newRow("用户的数据文件夹无法建立")
        << QString() << u"plain-file/qinglan"_s << false << u"--program-dir"_s;
}

void TestProgramDir::unusableFoldersAreRefused() {
    QFETCH(QString, requested);
    QFETCH(QString, userData);
    QFETCH(bool, executableUsable);
    QFETCH(QString, errorMentions);
    ProgramDir::Places p = places();
    if (!requested.isEmpty()) p.requested = m_root->filePath(requested);
    p.userDataDir = m_root->filePath(userData);
    if (!executableUsable) p.executableDir = m_root->filePath(u"plain-file/bin"_s);

    const ProgramDir::Choice choice = ProgramDir::Choose(p);
    QVERIFY(choice.dir.isEmpty());
    QVERIFY2(choice.error.contains(errorMentions), qPrintable(choice.error));
    // Refusing --program-dir never falls back to another folder.
    QVERIFY(!QFileInfo::exists(m_root->filePath(u"home"_s)));
    QCOMPARE(Entries(m_buildBin), (QStringList{u"1.jpg"_s, u"qinglan"_s}));
}

void TestProgramDir::readOnlyShopStaysWhereItIs_data() {
    QTest::addColumn<QString>("requested");  // relative to the temporary root; empty: none
    QTest::addColumn<bool>("holdsShop");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("程序文件夹只读、有数据库：原地只读打开") << QString() << true << u"build/bin"_s << true;
    QTest::newRow("程序文件夹只读、没有数据库：用户的数据文件夹")
        << QString() << false << u"home/.local/share/qinglan"_s << false;
    QTest::newRow("--program-dir 只读、有数据库：原地只读打开")
        << u"build/bin"_s << true << u"build/bin"_s << true;
}

void TestProgramDir::readOnlyShopStaysWhereItIs() {
    // A locked USB stick or a folder of another user: the shop in it must not look lost.
    QFETCH(QString, requested);
    QFETCH(bool, holdsShop);
    QFETCH(QString, expected);
    QFETCH(bool, readOnly);
    if (holdsShop) WriteFile(m_buildBin + u"/zsx.db"_s, "the shop");
    ProgramDir::Places p = places();
    if (!requested.isEmpty()) p.requested = m_root->filePath(requested);
    const QString locked = m_buildBin;
    p.writable = [locked](const QString& dir) {
        return QDir::cleanPath(dir) != locked && ProgramDir::IsWritable(dir);
    };
    const QStringList before = Entries(m_buildBin);

    const ProgramDir::Choice choice = ProgramDir::Choose(p);
    QVERIFY2(choice.error.isEmpty(), qPrintable(choice.error));
    QCOMPARE(choice.dir, m_root->filePath(expected));
    QCOMPARE(choice.readOnly, readOnly);
    QCOMPARE(Entries(m_buildBin), before);  // nothing made in the locked folder
    if (readOnly) QVERIFY(!QFileInfo::exists(m_user));
}

void TestProgramDir::readOnlyFolderIsNotWritable() {
    const QString dir = m_root->filePath(u"read-only"_s);
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(ProgramDir::IsWritable(dir));
    QVERIFY(Entries(dir).isEmpty());  // the probe is gone
    QVERIFY(!ProgramDir::IsWritable(m_root->filePath(u"missing"_s)));
    QVERIFY(!ProgramDir::IsWritable(m_file));

    QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool writable = ProgramDir::IsWritable(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (QFileInfo(dir).ownerId() == 0 && writable) QSKIP("root writes into read-only folders");
    QVERIFY(!writable);
}

void TestProgramDir::arguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("fails");

    QTest::newRow("没有参数") << QStringList{u"qinglan"_s} << QString() << false;
    QTest::newRow("分开写") << QStringList{u"qinglan"_s, u"--program-dir"_s, u"/data/书店"_s}
                            << u"/data/书店"_s << false;
    QTest::newRow("等号") << QStringList{u"qinglan"_s, u"--program-dir=/data/shop"_s} << u"/data/shop"_s
                          << false;
    QTest::newRow("缺文件夹") << QStringList{u"qinglan"_s, u"--program-dir"_s} << QString() << true;
    QTest::newRow("等号后为空") << QStringList{u"qinglan"_s, u"--program-dir="_s} << QString() << true;
    QTest::newRow("不认识的参数") << QStringList{u"qinglan"_s, u"--data"_s, u"/x"_s} << QString() << true;
}

void TestProgramDir::arguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, dir);
    QFETCH(bool, fails);
    QString error;
    QCOMPARE(ProgramDir::RequestedDir(arguments, &error), dir);
    QCOMPARE(!error.isEmpty(), fails);
}

QTEST_GUILESS_MAIN(TestProgramDir)
#include "tst_programdir.moc"
