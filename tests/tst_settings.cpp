/*
 * Checks the Settings class on a real file. Before each case init makes a fresh temporary folder;
 * the case puts exact bytes at m_path with writeFile, builds Settings objects on that path, and
 * compares what ReadSetting, ReadNumberSetting and ReadWholeSetting return, and after WriteSetting
 * the exact bytes that fileBytes sees. Table-driven cases cover look-up rules, in-place writes,
 * encodings and line endings, failed writes and file modes. generatedFiles runs seeded random
 * files from Generate to check that one write touches one line and keeps the other keys, the
 * encoding and the byte order mark. cleanup gives the owner read and write rights back before it
 * deletes the folder, since some cases leave the file read-only.
 */
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "data/Settings.h"

using namespace Qt::StringLiterals;

namespace {

// Encodes through the codec named "GBK". The Q_ASSERT checks only in debug builds that this Qt
// build has that codec.
QByteArray Gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

// Expected bytes must be in the generated file's own encoding, since the writer keeps that
// encoding. The flag picks UTF-8 or GBK.
QByteArray Encoded(const QString& text, bool utf8) {
    return utf8 ? text.toUtf8() : Gbk(text);
}

// A settings file made up from a random source: sections and keys of small pools (in other ASCII case
// or with blanks around, some more than once), values, comments, blank and odd lines, in GBK or in
// UTF-8 with or without a byte order mark, with "\r\n", "\n" or both, the last line with or without
// its break. Every file holds Chinese text, so that its encoding is known from its bytes.
struct GeneratedFile {
    // The whole file as it goes to disk, including the byte order mark when bom is set.
    QByteArray bytes;
    // Whether the lines were encoded as UTF-8; false means GBK.
    bool utf8 = false;
    // Set only together with utf8, when Generate draws kind 2.
    bool bom = false;
};

// Section pool. The ASCII name gives Varied a real upper-case form. "x y" keeps an inner blank
// that Varied never touches, so matching must trim only the blanks around a name.
const QStringList kSections = {u"系统"_s, u"打折"_s, u"Compat"_s, u"押金"_s, u"x y"_s};
// Key pool, built on the same idea: Style and k1 change under toUpper, VIP会员 does not, and "a b"
// has an inner blank.
const QStringList kKeys = {u"界面"_s, u"Style"_s, u"提醒天数"_s, u"k1"_s, u"VIP会员"_s, u"a b"_s};

// Uniform pick; bounded(n) returns 0 to n - 1.
QString Pick(QRandomGenerator& random, const QStringList& from) {
    return from[random.bounded(int(from.size()))];
}

// One of four draws. 0 upper-cases the name: k1 becomes K1 and Chinese letters stay. 1 puts one
// blank before the name and two after it. 2 and 3 keep the name, so half of all names come out
// unchanged.
QString Varied(QRandomGenerator& random, const QString& name) {
    switch (random.bounded(4)) {
        case 0:
            return name.toUpper();
        case 1:
            return u' ' + name + u"  "_s;
        default:
            return name;
    }
}

// Joins 0 to 8 pieces, so the value can be empty. The pieces include the format's own marks (=, ;,
// #, brackets, quotes, blanks, a full-width space) to show that they survive inside a value.
// beyondGbk pieces are drawn only when utf8 is true, about one piece in four.
QString Value(QRandomGenerator& random, bool utf8) {
    static const QStringList pieces = {u"0"_s, u"7"_s,  u"a"_s, u"X"_s, u"="_s,  u";"_s,    u"#"_s,  u"["_s,
                                       u"]"_s, u"\""_s, u"'"_s, u" "_s, u"书"_s, u"会员"_s, u"．"_s, u"　"_s};
    static const QStringList beyondGbk = {u"𠀀"_s, u"😀"_s, u"한"_s};
    QString value;
    for (int n = random.bounded(9); n > 0; --n)
        value += utf8 && random.bounded(4) == 0 ? Pick(random, beyondGbk) : Pick(random, pieces);
    return value;
}

// A value that reads back as written: no blanks around it, no pair of quotes around it.
QString WritableValue(QRandomGenerator& random, bool utf8) {
    // The loop ends because Value returns an empty string on about one draw in nine, and an empty
    // value always passes both tests below.
    for (;;) {
        const QString value = Value(random, utf8);
        // "\"a\"" and "'7'" count as quoted and are redrawn. "\"a'" and a lone "\"" are kept,
        // since the quotes differ or there is only one character. Blanks and a matching pair are
        // what the reader strips, as the lookups rows show.
        const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                            value.back() == value.front();
        if (value == value.trimmed() && !quoted) return value;
    }
}

// Builds one random file. kind 0 is GBK, 1 is UTF-8 and 2 is UTF-8 with a byte order mark. The
// body lines are drawn first; then the fixed comment line is inserted and the breaks are added.
GeneratedFile Generate(QRandomGenerator& random) {
    GeneratedFile file;
    const int kind = random.bounded(3);
    file.utf8 = kind > 0;
    file.bom = kind == 2;
    const int endings = random.bounded(3);  // "\r\n", "\n", either
    QList<QByteArray> lines;
    for (int n = random.bounded(25); n > 0; --n) {
        // what runs from 0 to 13. 0 to 2 give a header, 3 to 9 a key line (half of all lines), 10
        // a comment, 11 a blank line, 12 an odd line, and 13 raw bytes in a GBK file. In a UTF-8
        // file, 13 matches no branch and adds an empty line.
        const int what = random.bounded(14);
        QString text;
        if (what < 3) {
            // A header sometimes gets leading blanks, and Varied may pad the name inside the
            // brackets, as in "[ 打折  ]".
            text =
                (random.bounded(3) == 0 ? u"  ["_s : u"["_s) + Varied(random, Pick(random, kSections)) + u']';
        } else if (what < 10) {
            // Keys are written with or without blanks around '='. The value is any Value draw, so
            // it may be empty or begin or end with a blank.
            text = Varied(random, Pick(random, kKeys)) + (random.bounded(2) ? u"="_s : u" = "_s) +
                   Value(random, file.utf8);
        } else if (what == 10) {
            text = (random.bounded(2) ? u";"_s : u"#"_s) + Value(random, file.utf8);
        } else if (what == 11) {
            // An empty line, two blanks or a tab.
            text = QStringList{QString(), u"  "_s, u"\t"_s}[random.bounded(3)];
        } else if (what == 12) {
            // Lines that are neither header, key nor comment: plain text, an unclosed header, a
            // line with nothing before '=', one led by a full-width space, and a stray closing
            // bracket.
            text = QStringList{u"这一行什么也不是"_s, u"[没有右括号"_s, u"=只有值"_s, u"　界面=全角空格"_s,
                               u"a]"_s}[random.bounded(5)];
        } else if (!file.utf8) {
            lines << QByteArray("\x81\xFFz\x00\xA1", 5);  // bytes that are no text at all
            // continue skips Encoded, so these bytes go in as they are. They never go into a UTF-8
            // file, which has to stay valid UTF-8 for the check at the end of each round.
            continue;
        }
        lines << Encoded(text, file.utf8);
    }
    // The position is drawn from 0 to size, so the line can come first, last or between others. It
    // is the only line when no others were drawn.
    lines.insert(random.bounded(int(lines.size()) + 1), Encoded(u"; 青岚阁的设置"_s, file.utf8));
    // The mark comes before every line.
    if (file.bom) file.bytes = "\xEF\xBB\xBF";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        file.bytes += lines[i];
        // Every line but the last gets a break, and the last gets one half the time. With endings
        // 2 each break is drawn on its own, so one file can mix "\r\n" and "\n".
        if (i + 1 < lines.size() || random.bounded(2))
            file.bytes += endings == 0 || (endings == 2 && random.bounded(2)) ? "\r\n" : "\n";
    }
    return file;
}

}  // namespace

// The settings file 配置.ini: text in the Windows profile format (GBK, or UTF-8 when it was written so),
// read and written whole each time.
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
    void utf8FileStaysUtf8_data();
    void utf8FileStaysUtf8();
    void fileKeepsItsEncoding_data();
    void fileKeepsItsEncoding();
    void generatedFiles();
    void garbageGivesDefaults_data();
    void garbageGivesDefaults();
    void failedWritesAreSilent();
    void readOnlyFileIsNotReplaced();
    void fileIsReadableByItsOwnerOnly();
    void keysOfTheTable();

private:
    void writeFile(const QByteArray& bytes) const;
    QByteArray fileBytes() const;

    // Owned here: created in init and deleted in cleanup. Deleting a QTemporaryDir removes the
    // folder and everything in it.
    QTemporaryDir* m_dir = nullptr;
    // The settings file inside m_dir. init does not create it, so every case starts without a
    // file.
    QString m_path;
};

// Qt Test calls init before each test function and before each data row, so each case gets its own
// folder.
void TestSettings::init() {
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"配置.ini"_s);
}

void TestSettings::cleanup() {
    // Gives the owner's rights back before the folder goes, because readOnlyFileIsNotReplaced and
    // fileIsReadableByItsOwnerOnly change the file's mode. When no file exists, the call simply
    // fails.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    delete m_dir;
    m_dir = nullptr;
}

// Opened WriteOnly without the Text flag, so the file is truncated and gets the bytes unchanged,
// line breaks and NULs included.
void TestSettings::writeFile(const QByteArray& bytes) const {
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestSettings::fileBytes() const {
    QFile file(m_path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// With no file each reader returns its default: the one given, an empty string when none is
// passed, and for ReadWholeSetting the text "15" read as the number 15.
void TestSettings::missingFileGivesDefaults() {
    const Settings settings(m_path);
    QCOMPARE(settings.path(), m_path);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"1"_s);
    QVERIFY(settings.ReadSetting(u"编号"_s, u"图书编号"_s).isEmpty());
    QCOMPARE(settings.ReadWholeSetting(u"系统"_s, u"提醒天数"_s, u"15"_s), 15LL);
    QVERIFY(!QFile::exists(m_path));  // reading never creates the file
}

// Each row reads one name from the fixed GBK file that lookups writes. expected is the stored
// value after trimming and unquoting, or the default when the name is not under that section.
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
    // A key that has nothing after '=' gives an empty string, not the default.
    QTest::newRow("空值不是缺省") << u"系统"_s << u"自动备份"_s << u"1"_s << QString();
    // 新旧书 appears twice in [系统], first as 9 and then as 5; the first one wins.
    QTest::newRow("重复的键取第一个") << u"系统"_s << u"新旧书"_s << u"7"_s << u"9"_s;
    QTest::newRow("去掉一对引号") << u"系统"_s << u"计费方式"_s << u"1"_s << u"2"_s;
    // Only a matching pair of quotes is removed; "\"3" has a single quote and comes back whole.
    QTest::newRow("不成对的引号保留") << u"系统"_s << u"新书计费本数"_s << u"1"_s << u"\"3"_s;
    // The line splits at its first '=', so the value keeps the later one.
    QTest::newRow("值里的等号") << u"编号"_s << u"图书编号"_s << QString() << u"A=1"_s;
    QTest::newRow("缺键") << u"系统"_s << u"旧书计费天数"_s << u"2"_s << u"2"_s;
    QTest::newRow("缺节") << u"收费方式"_s << u"高级会员"_s << u"0"_s << u"0"_s;
    QTest::newRow("别的节的键") << u"押金"_s << u"高级会员"_s << u"0.00"_s << u"0.00"_s;
    // The commented line holds '=', yet asking for the key with ';' in front finds nothing.
    QTest::newRow("注释行不是键") << u"系统"_s << u";旧书计费本数"_s << u"2"_s << u"2"_s;
    // The first line, 界面=3, comes before any header, so not even an empty section name reaches it.
    QTest::newRow("节头前的键不属于任何节") << QString() << u"界面"_s << u"x"_s << u"x"_s;
    // The line without '=' between [编号] and [押金] is passed over, and [押金] is read as usual.
    QTest::newRow("乱行之后的节照常") << u"押金"_s << u"初级会员"_s << u"5.00"_s << u"3.00"_s;
}

void TestSettings::lookups() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);

    // One file covers every row: a key before the first header, padded names, an empty value, a
    // commented key, a duplicate, quotes, an '=' inside a value and an odd line.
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

// ReadNumberSetting gives 7.9 as stored. ReadWholeSetting reads a leading number and cuts it
// toward zero: 7.9 gives 7, and "-2.5天" gives -2, not -3. A present value that is no number gives
// 0; only a missing key falls back to the default.
void TestSettings::numbersFromSettings() {
    writeFile(Gbk(u"[系统]\r\n新旧书=7.9\r\n提醒天数=abc\r\n旧书计费天数=-2.5天\r\n"_s));
    const Settings settings(m_path);
    QCOMPARE(settings.ReadNumberSetting(u"系统"_s, u"新旧书"_s, u"7"_s), 7.9);
    QCOMPARE(settings.ReadWholeSetting(u"系统"_s, u"新旧书"_s, u"7"_s), 7LL);
    QCOMPARE(settings.ReadWholeSetting(u"系统"_s, u"提醒天数"_s, u"15"_s), 0LL);  // not a number
    QCOMPARE(settings.ReadWholeSetting(u"系统"_s, u"旧书计费天数"_s, u"2"_s), -2LL);
    QCOMPARE(settings.ReadNumberSetting(u"打折"_s, u"高级会员"_s, u"0.8"_s), 0.8);  // the default
}

// The two objects share nothing but the file. The reader sees the writer's value and then a change
// made outside the class, so reads never come from a cache.
void TestSettings::readsFileEveryTime() {
    Settings writer(m_path);
    const Settings reader(m_path);
    writer.WriteSetting(u"系统"_s, u"提醒天数"_s, u"20"_s);
    QCOMPARE(reader.ReadSetting(u"系统"_s, u"提醒天数"_s, u"15"_s), u"20"_s);
    writeFile(Gbk(u"[系统]\r\n提醒天数=30\r\n"_s));  // edited by hand while the program runs
    QCOMPARE(reader.ReadSetting(u"系统"_s, u"提醒天数"_s, u"15"_s), u"30"_s);
}

// A write to a path with no file creates one in GBK with "\r\n". A new section goes at the end,
// its header followed by the key line.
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

// The same file and writes run once with "\r\n" and once with "\n"; every line the writer adds
// must use the file's own break.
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

    // 界面 is changed in place. 提醒天数 goes after 自动备份=1, ahead of the blank line. compat/STYLE finds
    // [Compat] and Style in any letter case and keeps the file's spelling. VIP会员 is added at the
    // end of [打折], the last section. The missing [押金] is added at the end of the file. Comments
    // and the blank line stay where they were.
    const QStringList after = {
        u"; 青岚阁设置"_s, u"[系统]"_s,        u"界面=3"_s,     u"; 备份说明"_s,
        u"自动备份=1"_s,   u"提醒天数=20"_s,   u""_s,           u"[Compat]"_s,
        u"Style=green"_s,  u"[打折]"_s,        u"初级会员=1"_s, u"VIP会员=0.5"_s,
        u"[押金]"_s,       u"初级会员=5.00"_s,
    };
    QCOMPARE(fileBytes(), Gbk(after.join(eol) + eol));
}

// Each row writes one key of [系统] into the before bytes and expects exactly the after bytes.
void TestSettings::singleWrites_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // An empty file is written as a new one would be, in GBK with "\r\n".
    QTest::newRow("空文件") << QByteArray() << u"界面"_s << u"2"_s << Gbk(u"[系统]\r\n界面=2\r\n"_s);
    // The last line gets its missing break before the new key, and both use the file's "\n".
    QTest::newRow("末行没有换行") << Gbk(u"[系统]\n界面=1"_s) << u"提醒天数"_s << u"15"_s
                                  << Gbk(u"[系统]\n界面=1\n提醒天数=15\n"_s);
    // The key goes under [系统], before the next header, not at the end of the file.
    QTest::newRow("空节") << Gbk(u"[系统]\r\n[打折]\r\n"_s) << u"界面"_s << u"2"_s
                          << Gbk(u"[系统]\r\n界面=2\r\n[打折]\r\n"_s);
    // Only the first [系统] is changed; the second one and its 界面=9 stay.
    QTest::newRow("重复的节写第一个") << Gbk(u"[系统]\r\n界面=1\r\n[系统]\r\n界面=9\r\n"_s) << u"界面"_s
                                      << u"2"_s << Gbk(u"[系统]\r\n界面=2\r\n[系统]\r\n界面=9\r\n"_s);
    // A section without keys gets its first key right under its header.
    QTest::newRow("注释掉的同名键不动") << Gbk(u"[系统]\r\n;界面=9\r\n"_s) << u"界面"_s << u"2"_s
                                        << Gbk(u"[系统]\r\n界面=2\r\n;界面=9\r\n"_s);
    // The value is written as given, with no number formatting, so "5.00" stays "5.00".
    QTest::newRow("值原样写入") << Gbk(u"[系统]\r\n新旧书=7\r\n"_s) << u"新旧书"_s << u"5.00"_s
                                << Gbk(u"[系统]\r\n新旧书=5.00\r\n"_s);
    QTest::newRow("写空值") << Gbk(u"[系统]\r\n新旧书=7\r\n"_s) << u"新旧书"_s << QString()
                            << Gbk(u"[系统]\r\n新旧书=\r\n"_s);
    // The length is given because the bytes start with a NUL.
    const QByteArray garbage("\x00\xFF\xFE\x81zz\r\n\x01\x02[\r\n\x81", 16);
    // The bytes are kept as they are. Since they end without a break, a "\r\n" comes first, then
    // the new section.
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
    // Reading back with a non-empty default shows that even the empty value of 写空值 is found and
    // not replaced by the default.
    QCOMPARE(settings.ReadSetting(u"系统"_s, key, u"缺省"_s), value);
}

void TestSettings::utf8FileStaysUtf8_data() {
    QTest::addColumn<QByteArray>("bom");
    QTest::newRow("无 BOM") << QByteArray();
    QTest::newRow("有 BOM") << QByteArray("\xEF\xBB\xBF");
}

// With or without a byte order mark, a valid UTF-8 file is read as UTF-8 and rewritten in it. So a
// character with no GBK form survives, both in the lines the writer changes and in the lines it
// leaves.
void TestSettings::utf8FileStaysUtf8() {
    QFETCH(QByteArray, bom);
    // U+20000 has no GBK form: rewriting this file as GBK would turn it into "?".
    const QString beyondGbk = u"𠀀"_s;
    QStringEncoder gbk("GBK");
    // The bytes are not used; the call exists so that hasError can confirm, on this Qt build, the
    // premise stated above.
    const QByteArray asGbk = gbk.encode(beyondGbk);
    QVERIFY(gbk.hasError());

    const QString before = u"[系统]\r\n界面=2\r\n; 手写的设置𠀀\r\n[编号]\r\n图书编号=𠀀书001\r\n"_s;
    writeFile(bom + before.toUtf8());

    Settings settings(m_path);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"2"_s);
    QCOMPARE(settings.ReadSetting(u"编号"_s, u"图书编号"_s), u"𠀀书001"_s);

    // Three kinds of write: a change in place, a key added to an existing section, and a new
    // section at the end.
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"3"_s);
    settings.WriteSetting(u"编号"_s, u"会员编号"_s, u"会𠀀"_s);
    settings.WriteSetting(u"打折"_s, u"高级会员"_s, u"0.8"_s);
    const QString after =
        u"[系统]\r\n界面=3\r\n; 手写的设置𠀀\r\n[编号]\r\n图书编号=𠀀书001\r\n会员编号=会𠀀\r\n[打折]\r\n高级会员=0.8\r\n"_s;
    // The mark is kept exactly when the file had one, and every added line is UTF-8 with the
    // file's "\r\n".
    QCOMPARE(fileBytes(), bom + after.toUtf8());
    QCOMPARE(settings.ReadSetting(u"编号"_s, u"图书编号"_s), u"𠀀书001"_s);
    QCOMPARE(settings.ReadSetting(u"编号"_s, u"会员编号"_s), u"会𠀀"_s);
}

// Each row writes 界面=二 into before. 二 is not ASCII, so the added bytes show which encoding the
// writer chose, and their breaks follow the file's own. A body with no break, as after a bare
// mark, gets "\r\n".
void TestSettings::fileKeepsItsEncoding_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Plain ASCII reads the same in both; the file then takes the settings file's own encoding.
    QTest::newRow("纯 ASCII 写成 GBK")
        << QByteArray("; shop\n[Compat]\nStyle=blue\n")
        << QByteArray("; shop\n[Compat]\nStyle=blue\n") + Gbk(u"[系统]\n界面=二\n"_s);
    QTest::newRow("GBK 仍是 GBK") << Gbk(u"; 青岚阁\r\n[系统]\r\n提醒天数=20\r\n"_s)
                                  << Gbk(u"; 青岚阁\r\n[系统]\r\n提醒天数=20\r\n界面=二\r\n"_s);
    QTest::newRow("UTF-8 仍是 UTF-8") << u"; 青岚阁\n[系统]\n提醒天数=20\n"_s.toUtf8()
                                      << u"; 青岚阁\n[系统]\n提醒天数=20\n界面=二\n"_s.toUtf8();
    // The byte order mark alone marks the file as UTF-8, however the rest reads.
    QTest::newRow("只有 BOM") << QByteArray("\xEF\xBB\xBF")
                              << QByteArray("\xEF\xBB\xBF") + u"[系统]\r\n界面=二\r\n"_s.toUtf8();
    // The bytes after the mark do not decode, yet they stay, and the file is still written as
    // UTF-8 with "\n".
    QTest::newRow("BOM 后的乱码原样保留")
        << QByteArray("\xEF\xBB\xBF\x81\xFF\n")
        << QByteArray("\xEF\xBB\xBF\x81\xFF\n") + u"[系统]\n界面=二\n"_s.toUtf8();
}

void TestSettings::fileKeepsItsEncoding() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    writeFile(before);
    Settings settings(m_path);
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"二"_s);
    QCOMPARE(fileBytes(), after);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s), u"二"_s);
}

// Each of 300 rounds writes a generated file and records all 30 section/key reads. It then writes
// one random value under varied names and checks the value, the other 29 reads, that the change
// stays within one old line, the byte order mark, UTF-8 validity, and that the same write again
// changes nothing.
void TestSettings::generatedFiles() {
    // A fixed seed makes every run draw the same files, so a failing round repeats.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 300; ++round) {
        const GeneratedFile generated = Generate(random);
        writeFile(generated.bytes);
        Settings settings(m_path);
        QStringList before;
        // Filled with sections outer and keys inner; 缺 marks a key that is not found.
        for (const QString& section : kSections) {
            for (const QString& key : kKeys) before << settings.ReadSetting(section, key, u"缺"_s);
        }
        const qsizetype section = random.bounded(int(kSections.size()));
        const qsizetype key = random.bounded(int(kKeys.size()));
        const QString value = WritableValue(random, generated.utf8);
        // On a failure, QCOMPARE and QVERIFY return from the function. The guard's lambda runs on
        // that return and logs the round, the target and the original bytes, so the case can be
        // rebuilt.
        auto context = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qWarning() << "round" << round << "wrote" << kSections[section] << kKeys[key] << value
                           << "into" << generated.bytes;
        });

        // Names go through Varied on the write but not on the reads below, so matching on write
        // must ignore letter case and the blanks around a name.
        settings.WriteSetting(Varied(random, kSections[section]), Varied(random, kKeys[key]), value);
        const QByteArray after = fileBytes();
        QCOMPARE(settings.ReadSetting(kSections[section], kKeys[key], u"缺"_s), value);
        for (qsizetype s = 0; s < kSections.size(); ++s) {
            for (qsizetype k = 0; k < kKeys.size(); ++k) {
                // With 6 keys, section 1 and key 2 sit at 1 * 6 + 2 = 8 in before.
                if (s != section || k != key)
                    QCOMPARE(settings.ReadSetting(kSections[s], kKeys[k], u"缺"_s),
                             before[s * kKeys.size() + k]);
            }
        }

        // Every byte outside the written line is kept: what differs lies within one line of the old file.
        const QByteArray& old = generated.bytes;
        // prefix and suffix count the bytes old and after share at the start and at the end; the
        // suffix loop stops before it reaches the prefix. For old "a\nb=1\nc" and after
        // "a\nb=22\nc", prefix is 4 and suffix is 2, so the old middle is "1", which holds no
        // break. A wholly new line gives an empty middle.
        qsizetype prefix = 0;
        while (prefix < old.size() && prefix < after.size() && old[prefix] == after[prefix]) ++prefix;
        qsizetype suffix = 0;
        while (suffix < old.size() - prefix && suffix < after.size() - prefix &&
               old[old.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        QVERIFY(!old.sliced(prefix, old.size() - prefix - suffix).contains('\n'));
        // ... and the lines around what differs hold the value.
        const qsizetype changedFrom = prefix > 0 ? after.lastIndexOf('\n', prefix - 1) + 1 : 0;
        // changedFrom starts the line of after that holds the first differing byte; lastIndexOf
        // gives -1 when no break comes before it, which yields 0. In the example above, the break
        // at 1 gives 2, and changedTo, the break at 6, gives the slice "b=22".
        qsizetype changedTo = after.indexOf('\n', after.size() - suffix);
        if (changedTo < 0) changedTo = after.size();
        // The changed or added line must hold the value in the file's encoding; an empty value is
        // contained in any slice.
        QVERIFY(after.sliced(changedFrom, changedTo - changedFrom).contains(Encoded(value, generated.utf8)));
        // The mark is neither dropped nor added.
        QCOMPARE(after.startsWith("\xEF\xBB\xBF"), generated.bom);
        if (generated.utf8) {
            // The decoded text is discarded; only the decoder's error flag is checked.
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString text = utf8.decode(after);
            QVERIFY(!utf8.hasError());
        }

        // Writing the same value again changes nothing.
        settings.WriteSetting(kSections[section], kKeys[key], value);
        // The rewrite uses the plain names, and its bytes must equal those of the first write.
        QCOMPARE(fileBytes(), after);
    }
}

// Files with no readable setting; every row must give the defaults.
void TestSettings::garbageGivesDefaults_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray binary;
    // 7919 is odd, so each 256 steps of i give every byte value once. The 4096 bytes hold each
    // value 16 times, NULs and breaks included, and the pattern is the same on every run.
    for (int i = 0; i < 4096; ++i) binary += char((i * 7919 + 13) % 256);
    QTest::newRow("二进制") << binary;
    // The length is given because the data holds NULs.
    QTest::newRow("NUL 和高位字节") << QByteArray("\x00\xFF[\x00]\xFE=\x81", 8);
    // Keys with no header above them belong to no section.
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
    // Each ignoreMessage expects one warning starting with "Settings: " from the next write, and
    // Qt Test fails the function if none arrives. So a failing write reports itself through that
    // warning.
    const QRegularExpression warning(u"^Settings: "_s);

    Settings inMissingFolder(m_dir->filePath(u"没有的目录/配置.ini"_s));
    QTest::ignoreMessage(QtWarningMsg, warning);
    inMissingFolder.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    // The write creates neither the missing folder nor the file, and a later read still gives the
    // default.
    QVERIFY(!QFile::exists(inMissingFolder.path()));
    QCOMPARE(inMissingFolder.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"1"_s);

    // A folder where the file should be: neither read nor written, and left alone.
    QVERIFY(QDir(m_dir->path()).mkdir(u"配置.ini"_s));
    Settings onFolder(m_path);
    // Reading a folder gives the default, as for a missing file.
    QCOMPARE(onFolder.ReadSetting(u"系统"_s, u"界面"_s, u"1"_s), u"1"_s);
    QTest::ignoreMessage(QtWarningMsg, warning);
    onFolder.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    QVERIFY(QFileInfo(m_path).isDir());

    // A line break would split the file's lines; such a write is refused.
    Settings settings(m_dir->filePath(u"其他.ini"_s));
    // This first write creates the file, so the refusal below happens on a file that exists.
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    QVERIFY(QFile::exists(settings.path()));
    QTest::ignoreMessage(QtWarningMsg, warning);
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"3\r\n[打折]"_s);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s), u"2"_s);
    // The text after the break did not become a section: 打折/界面 is still missing.
    QCOMPARE(settings.ReadSetting(u"打折"_s, u"界面"_s, u"无"_s), u"无"_s);
}

void TestSettings::readOnlyFileIsNotReplaced() {
    const QByteArray original = Gbk(u"[系统]\r\n界面=1\r\n"_s);
    writeFile(original);
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // An account that can still write the file would make the case meaningless, so it is skipped.
    if (QFileInfo(m_path).isWritable()) QSKIP("running with rights that can write any file");

    Settings settings(m_path);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Settings: "_s));
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    // The bytes are unchanged although the folder itself stays writable, so the file is not
    // replaced by a new one.
    QCOMPARE(fileBytes(), original);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s), u"1"_s);
}

// A new file gets read and write rights for its owner only, and writing to a file with wider
// rights narrows them. The other keys and the new value survive the rewrite.
void TestSettings::fileIsReadableByItsOwnerOnly() {
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Qt reports the owner's rights twice, as the user's too.
    auto mode = [this] { return QFile::permissions(m_path) & ~(QFile::ReadUser | QFile::WriteUser); };
    Settings settings(m_path);
    // The first write creates the file, so its mode is checked right after creation.
    settings.WriteSetting(u"系统"_s, u"数据库口令"_s, u"7351"_s);
    QCOMPARE(mode(), ownerOnly);
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"2"_s);
    QCOMPARE(mode(), ownerOnly);

    // A file readable by everybody, as earlier versions made it, is rewritten for its owner alone.
    QVERIFY(QFile::setPermissions(m_path, ownerOnly | QFile::ReadGroup | QFile::ReadOther));
    settings.WriteSetting(u"系统"_s, u"界面"_s, u"3"_s);
    QCOMPARE(mode(), ownerOnly);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"界面"_s), u"3"_s);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"数据库口令"_s), u"7351"_s);
}

// Reads and writes go through SettingKeys entries, with no file at first, so every read returns
// the entry's own default.
void TestSettings::keysOfTheTable() {
    Settings settings(m_path);
    // Missing: each reader's fallback, and a level the shop does not know pays cash.
    QCOMPARE(settings.ReadNumberSetting(SettingKeys::NewBookDays), 7.0);
    // FindLevel gives a pointer to the level's entries, null for a level not in the table.
    QCOMPARE(settings.ReadSetting(SettingKeys::FindLevel(u"VIP会员")->discount), u"0.5"_s);
    QVERIFY(!SettingKeys::FindLevel(u"普通会员"));
    const QString unknownLevel = u"普通会员"_s;
    QCOMPARE(settings.ReadWholeSetting(SettingKeys::PaymentFor(unknownLevel)), 0LL);
    // The levels' own ways of paying: the account for 高级会员 and VIP会员, in any letter case as the
    // file's keys match.
    const QString senior = u"高级会员"_s, vip = u"vip会员"_s, junior = u"初级会员"_s;
    QCOMPARE(settings.ReadWholeSetting(SettingKeys::PaymentFor(senior)), 1LL);
    QCOMPARE(settings.ReadWholeSetting(SettingKeys::PaymentFor(vip)), 1LL);
    QCOMPARE(settings.ReadWholeSetting(SettingKeys::PaymentFor(junior)), 0LL);
    // A key written through the table is the section and key a plain read sees.
    settings.WriteSetting(SettingKeys::ReminderDays, u"20"_s);
    // The deposit entry of 高级会员 writes 押金/高级会员.
    settings.WriteSetting(SettingKeys::FindLevel(u"高级会员")->deposit, u"3.00"_s);
    QCOMPARE(settings.ReadSetting(u"系统"_s, u"提醒天数"_s), u"20"_s);
    QCOMPARE(settings.ReadSetting(u"押金"_s, u"高级会员"_s), u"3.00"_s);
    // The whole-number form of the same entry reads the 20 just written.
    QCOMPARE(settings.ReadWholeSetting(SettingKeys::ReminderDays), 20LL);
}

// Only a QCoreApplication is made; these tests need no widgets.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
