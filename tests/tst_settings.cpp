#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "data/Settings.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray Gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

}  // namespace

// The settings file 配置.ini: GBK text in the Windows profile format, read and written whole each time.
class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void missingFileGivesDefaults();
    void lookups_data();
    void lookups();
    void numbersFromSettings();
    void readsFileEveryTime();
    void newFileIsGbkWithCrLf();
    void writeKeepsEverythingElse_data();
    void writeKeepsEverythingElse();
    void singleWrites_data();
    void singleWrites();
    void utf8FileIsReadAndRewrittenAsGbk_data();
    void utf8FileIsReadAndRewrittenAsGbk();
    void garbageGivesDefaults_data();
    void garbageGivesDefaults();
    void failedWritesAreSilent();
    void readOnlyFileIsNotReplaced();
    void keysOfTheTable();

private:
    void writeFile(const QByteArray& bytes) const;
    QByteArray fileBytes() const;

    QTemporaryDir* m_dir = nullptr;
    QString m_path;
};

void TestSettings::init() {
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"配置.ini"_s);
}

void TestSettings::cleanup() {
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    delete m_dir;
    m_dir = nullptr;
}

void TestSettings::writeFile(const QByteArray& bytes) const {
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestSettings::fileBytes() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void TestSettings::missingFileGivesDefaults() {
    const Settings settings(m_path);
    QCOMPARE(settings.path(), m_path);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"1"_s);
    QVERIFY(settings.ReadSetting(u"编号"_s, u"图书编号"_s).isEmpty());
    QCOMPARE(settings.ReadWholeSetting(u"系统"_s, u"提醒天数"_s, u"15"_s), 15LL);
    QVERIFY(!QFile::exists(m_path));  // reading never creates the file
}

void TestSettings::lookups_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    QTest::newRow("找到") << u"系统"_s << u"提醒天数"_s << u"15"_s << u"20"_s;
    QTest::newRow("键值两边空格") << u"系统"_s << u"界面"_s << u"1"_s << u"2"_s;
    QTest::newRow("节名两边空格") << u"打折"_s << u"高级会员"_s << u"0.8"_s << u"0.75"_s;
    QTest::newRow("调用方名字两边空格") << u" 打折 "_s << u" 高级会员"_s << u"0.8"_s << u"0.75"_s;
    QTest::newRow("节名大小写") << u"COMPAT"_s << u"Style"_s << u"x"_s << u"blue"_s;
    QTest::newRow("键名大小写") << u"compat"_s << u"STYLE"_s << u"x"_s << u"blue"_s;
    QTest::newRow("VIP键名大小写") << u"打折"_s << u"vip会员"_s << u"0.5"_s << u"0.6"_s;
    QTest::newRow("空值不是缺省") << u"系统"_s << u"自动备份"_s << u"1"_s << QString();
    QTest::newRow("重复的键取第一个") << u"系统"_s << u"新旧书"_s << u"7"_s << u"9"_s;
    QTest::newRow("去掉一对引号") << u"系统"_s << u"计费方式"_s << u"1"_s << u"2"_s;
    QTest::newRow("不成对的引号保留") << u"系统"_s << u"新书计费本数"_s << u"1"_s << u"\"3"_s;
    QTest::newRow("值里的等号") << u"编号"_s << u"图书编号"_s << QString() << u"A=1"_s;
    QTest::newRow("缺键") << u"系统"_s << u"旧书计费天数"_s << u"2"_s << u"2"_s;
    QTest::newRow("缺节") << u"收费方式"_s << u"高级会员"_s << u"0"_s << u"0"_s;
    QTest::newRow("别的节的键") << u"押金"_s << u"高级会员"_s << u"0.00"_s << u"0.00"_s;
    QTest::newRow("注释行不是键") << u"系统"_s << u";旧书计费本数"_s << u"2"_s << u"2"_s;
    QTest::newRow("节头前的键不属于任何节") << QString() << u"界面"_s << u"x"_s << u"x"_s;
    QTest::newRow("乱行之后的节照常") << u"押金"_s << u"初级会员"_s << u"5.00"_s << u"3.00"_s;
}

void TestSettings::lookups() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);

    writeFile(
        Gbk(u"界面=3\r\n"
            "; 青岚阁的设置\r\n"
            "[系统]\r\n"
            "  界面 = 2  \r\n"
            "自动备份=\r\n"
            ";旧书计费本数=9\r\n"
            "提醒天数=20\r\n"
            "新旧书=9\r\n"
            "新旧书=5\r\n"
            "计费方式=\"2\"\r\n"
            "新书计费本数=\"3\r\n"
            "[ 打折 ]\r\n"
            "高级会员=0.75\r\n"
            "VIP会员=0.6\r\n"
            "[Compat]\r\n"
            "Style=blue\r\n"
            "[编号]\r\n"
            "图书编号=A=1\r\n"
            "这一行什么也不是\r\n"
            "[押金]\r\n"
            "初级会员=3.00\r\n"_s));
    const Settings settings(m_path);
    QCOMPARE(settings.ReadSetting(section, key, defaultValue), expected);
}

void TestSettings::numbersFromSettings() {
    writeFile(Gbk(u"[系统]\r\n新旧书=7.9\r\n提醒天数=abc\r\n旧书计费天数=-2.5天\r\n"_s));
    const Settings settings(m_path);
    QCOMPARE(settings.ReadNumberSetting(u"系统"_s, u"新旧书"_s, u"7"_s), 7.9);
    QCOMPARE(settings.ReadWholeSetting(u"系统"_s, u"新旧书"_s, u"7"_s), 7LL);
    QCOMPARE(settings.ReadWholeSetting(u"系统"_s, u"提醒天数"_s, u"15"_s), 0LL);  // not a number
    QCOMPARE(settings.ReadWholeSetting(u"系统"_s, u"旧书计费天数"_s, u"2"_s), -2LL);
    QCOMPARE(settings.ReadNumberSetting(u"打折"_s, u"高级会员"_s, u"0.8"_s), 0.8);  // the default
}

void TestSettings::readsFileEveryTime() {
    Settings writer(m_path);
    const Settings reader(m_path);
    writer.WriteSetting(u"系统"_s, u"提醒天数"_s, u"20"_s);
    QCOMPARE(reader.ReadSetting(u"系统"_s, u"提醒天数"_s, u"15"_s), u"20"_s);
    writeFile(Gbk(u"[系统]\r\n提醒天数=30\r\n"_s));  // edited by hand while the program runs
    QCOMPARE(reader.ReadSetting(u"系统"_s, u"提醒天数"_s, u"15"_s), u"30"_s);
}

void TestSettings::newFileIsGbkWithCrLf() {
    Settings settings(m_path);
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    settings.WriteSetting(u"编号"_s, u"会员编号"_s, u"张三001"_s);

    const QByteArray bytes = fileBytes();
    // 系统 in GBK is CF B5 CD B3.
    QVERIFY(bytes.startsWith("[\xCF\xB5\xCD\xB3]\r\n"));
    QCOMPARE(bytes, Gbk(u"[系统]\r\n界面=2\r\n[编号]\r\n会员编号=张三001\r\n"_s));
    QCOMPARE(settings.ReadSetting(u"编号"_s, u"会员编号"_s), u"张三001"_s);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"2"_s);
}

void TestSettings::writeKeepsEverythingElse_data() {
    QTest::addColumn<QString>("eol");
    QTest::newRow("Windows 换行") << u"\r\n"_s;
    QTest::newRow("Unix 换行") << u"\n"_s;
}

void TestSettings::writeKeepsEverythingElse() {
    QFETCH(QString, eol);
    const QStringList before = {
        u"; 青岚阁设置"_s, u"[系统]"_s,     u"界面=1"_s, u"; 备份说明"_s, u"自动备份=1"_s, u""_s,
        u"[Compat]"_s,     u"Style=blue"_s, u"[打折]"_s, u"初级会员=1"_s,
    };
    writeFile(Gbk(before.join(eol) + eol));

    Settings settings(m_path);
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"3"_s);
    settings.WriteSetting(u"系统"_s, u"提醒天数"_s, u"20"_s);
    settings.WriteSetting(u"compat"_s, u"STYLE"_s, u"green"_s);
    settings.WriteSetting(u"打折"_s, u"VIP会员"_s, u"0.5"_s);
    settings.WriteSetting(u"押金"_s, u"初级会员"_s, u"5.00"_s);

    const QStringList after = {
        u"; 青岚阁设置"_s, u"[系统]"_s,        u"界面=3"_s,     u"; 备份说明"_s,
        u"自动备份=1"_s,   u"提醒天数=20"_s,   u""_s,           u"[Compat]"_s,
        u"Style=green"_s,  u"[打折]"_s,        u"初级会员=1"_s, u"VIP会员=0.5"_s,
        u"[押金]"_s,       u"初级会员=5.00"_s,
    };
    QCOMPARE(fileBytes(), Gbk(after.join(eol) + eol));
}

void TestSettings::singleWrites_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("空文件") << QByteArray() << u"界面"_s << u"2"_s << Gbk(u"[系统]\r\n界面=2\r\n"_s);
    QTest::newRow("末行没有换行") << Gbk(u"[系统]\n界面=1"_s) << u"提醒天数"_s << u"15"_s
                                  << Gbk(u"[系统]\n界面=1\n提醒天数=15\n"_s);
    QTest::newRow("空节") << Gbk(u"[系统]\r\n[打折]\r\n"_s) << u"界面"_s << u"2"_s
                          << Gbk(u"[系统]\r\n界面=2\r\n[打折]\r\n"_s);
    QTest::newRow("重复的节写第一个") << Gbk(u"[系统]\r\n界面=1\r\n[系统]\r\n界面=9\r\n"_s) << u"界面"_s
                                      << u"2"_s << Gbk(u"[系统]\r\n界面=2\r\n[系统]\r\n界面=9\r\n"_s);
    // A section without keys gets its first key right under its header.
    QTest::newRow("注释掉的同名键不动") << Gbk(u"[系统]\r\n;界面=9\r\n"_s) << u"界面"_s << u"2"_s
                                        << Gbk(u"[系统]\r\n界面=2\r\n;界面=9\r\n"_s);
    QTest::newRow("值原样写入") << Gbk(u"[系统]\r\n新旧书=7\r\n"_s) << u"新旧书"_s << u"5.00"_s
                                << Gbk(u"[系统]\r\n新旧书=5.00\r\n"_s);
    QTest::newRow("写空值") << Gbk(u"[系统]\r\n新旧书=7\r\n"_s) << u"新旧书"_s << QString()
                            << Gbk(u"[系统]\r\n新旧书=\r\n"_s);
    const QByteArray garbage("\x00\xFF\xFE\x81zz\r\n\x01\x02[\r\n\x81", 16);
    QTest::newRow("乱码原样保留") << garbage << u"界面"_s << u"2"_s
                                  << garbage + Gbk(u"\r\n[系统]\r\n界面=2\r\n"_s);
}

void TestSettings::singleWrites() {
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    writeFile(before);
    Settings settings(m_path);
    settings.WriteSetting(u"系统"_s, key, value);
    QCOMPARE(fileBytes(), after);
    QCOMPARE(settings.ReadSetting(u"系统"_s, key, u"缺省"_s), value);
}

void TestSettings::utf8FileIsReadAndRewrittenAsGbk_data() {
    QTest::addColumn<QByteArray>("bom");
    QTest::newRow("无 BOM") << QByteArray();
    QTest::newRow("有 BOM") << QByteArray("\xEF\xBB\xBF");
}

void TestSettings::utf8FileIsReadAndRewrittenAsGbk() {
    QFETCH(QByteArray, bom);
    writeFile(bom + u"[系统]\r\n界面=2\r\n; 手写的设置\r\n[编号]\r\n图书编号=书001\r\n"_s.toUtf8());

    Settings settings(m_path);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"2"_s);
    QCOMPARE(settings.ReadSetting(u"编号"_s, u"图书编号"_s), u"书001"_s);

    settings.WriteSetting(u"系统"_s, u"界面"_s, u"3"_s);
    QCOMPARE(fileBytes(), Gbk(u"[系统]\r\n界面=3\r\n; 手写的设置\r\n[编号]\r\n图书编号=书001\r\n"_s));
    QCOMPARE(settings.ReadSetting(u"编号"_s, u"图书编号"_s), u"书001"_s);
}

void TestSettings::garbageGivesDefaults_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) binary += char((i * 7919 + 13) % 256);
    QTest::newRow("二进制") << binary;
    QTest::newRow("NUL 和高位字节") << QByteArray("\x00\xFF[\x00]\xFE=\x81", 8);
    QTest::newRow("没有节") << Gbk(u"界面=2\r\n提醒天数=20\r\n"_s);
    QTest::newRow("节头没有右括号") << Gbk(u"[系统\r\n界面=2\r\n"_s);
    QTest::newRow("只有注释") << Gbk(u";[系统]\r\n#界面=2\r\n"_s);
    QTest::newRow("空文件") << QByteArray();
}

void TestSettings::garbageGivesDefaults() {
    QFETCH(QByteArray, bytes);
    writeFile(bytes);
    const Settings settings(m_path);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"1"_s);
    QCOMPARE(settings.ReadWholeSetting(u"系统"_s, u"提醒天数"_s, u"15"_s), 15LL);
}

void TestSettings::failedWritesAreSilent() {
    const QRegularExpression warning(u"^Settings: "_s);

    Settings inMissingFolder(m_dir->filePath(u"没有的目录/配置.ini"_s));
    QTest::ignoreMessage(QtWarningMsg, warning);
    inMissingFolder.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    QVERIFY(!QFile::exists(inMissingFolder.path()));
    QCOMPARE(inMissingFolder.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"1"_s);

    // A folder where the file should be: neither read nor written, and left alone.
    QVERIFY(QDir(m_dir->path()).mkdir(u"配置.ini"_s));
    Settings onFolder(m_path);
    QCOMPARE(onFolder.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"1"_s);
    QTest::ignoreMessage(QtWarningMsg, warning);
    onFolder.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    QVERIFY(QFileInfo(m_path).isDir());

    // A line break would split the file's lines; such a write is refused.
    Settings settings(m_dir->filePath(u"其他.ini"_s));
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    QVERIFY(QFile::exists(settings.path()));
    QTest::ignoreMessage(QtWarningMsg, warning);
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"3\r\n[打折]"_s);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s), u"2"_s);
    QCOMPARE(settings.ReadSetting(u"打折"_s, u"界面"_s, u"无"_s), u"无"_s);
}

void TestSettings::readOnlyFileIsNotReplaced() {
    const QByteArray original = Gbk(u"[系统]\r\n界面=1\r\n"_s);
    writeFile(original);
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (QFileInfo(m_path).isWritable()) QSKIP("running with rights that can write any file");

    Settings settings(m_path);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Settings: "_s));
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    QCOMPARE(fileBytes(), original);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s), u"1"_s);
}

void TestSettings::keysOfTheTable() {
    Settings settings(m_path);
    // Missing: each reader's fallback, and a level the shop does not know pays cash.
    QCOMPARE(settings.ReadNumberSetting(SettingKeys::NewBookDays), 7.0);
    QCOMPARE(settings.ReadSetting(SettingKeys::FindLevel(u"VIP会员")->discount), u"0.5"_s);
    QVERIFY(!SettingKeys::FindLevel(u"普通会员"));
    const QString unknownLevel = u"普通会员"_s;
    QCOMPARE(settings.ReadWholeSetting(SettingKeys::PaymentFor(unknownLevel)), 0LL);
    // A key written through the table is the section and key a plain read sees.
    settings.WriteSetting(SettingKeys::ReminderDays, u"20"_s);
    settings.WriteSetting(SettingKeys::FindLevel(u"高级会员")->deposit, u"3.00"_s);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"提醒天数"_s), u"20"_s);
    QCOMPARE(settings.ReadSetting(u"押金"_s, u"高级会员"_s), u"3.00"_s);
    QCOMPARE(settings.ReadWholeSetting(SettingKeys::ReminderDays), 20LL);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
