#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "accounts/gui/BackupCommands.h"
#include "accounts/gui/SettlementCommand.h"
#include "app/OperatorAccounts.h"
#include "app/gui/LoginWindow.h"
#include "data/Log.h"
#include "data/SettingKeys.h"
#include "data/ShopFiles.h"
#include "gui/FailureMessages.h"
#include "support/StorageFaults.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every line of the log and of the older files kept beside it, oldest first.
QStringList logLines(const QString& dir) {
    QStringList lines;
    const QString log = QDir(dir).filePath(u"qinglan.log"_s);
    for (int n = 9; n >= 1; --n) lines << readText(log + u".%1"_s.arg(n)).split(u'\n', Qt::SkipEmptyParts);
    lines << readText(log).split(u'\n', Qt::SkipEmptyParts);
    return lines;
}

QString logText(const QString& dir) {
    return logLines(dir).join(u'\n');
}

// Chooses an operator, types a password and presses 登录 (修改 in the change layout).
void typeAndPress(LoginWindow& window, int operatorIndex, const QString& password,
                  const QString& confirmation = QString()) {
    WindowDriver driver(&window);
    driver.find<QComboBox>(u"组合框1"_s)->setCurrentIndex(operatorIndex);
    driver.find<QLineEdit>(u"口令框"_s)->setText(password);
    driver.find<QLineEdit>(u"口令框1"_s)->setText(confirmation);
    driver.press(u"登录"_s);
}

const QString kNotice = u"提示信息："_s;

}  // namespace

class TestLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void linesHoldTimeTopicAndText();
    void rotationKeepsTheNewestLines_data();
    void rotationKeepsTheNewestLines();
    void saidFailuresLeaveDoingAndReason();
    void loginsAndPasswordChangesLeaveNoPassword();
    void databasePasswordIsNeverLogged();
};

void TestLog::cleanup() {
    Log::Close();
}

void TestLog::linesHoldTimeTopicAndText() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Log::Open(dir.path());
    QCOMPARE(Log::Path(), QDir(dir.path()).filePath(u"qinglan.log"_s));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Log::Write(u"备份"_s, u"第一行\n第二行\r\n第三行"_s);
    Log::Write(u"登录"_s, u"书店老板 登录"_s);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    // Reopened, the log goes on after what it held.
    Log::Close();
    QCOMPARE(Log::Path(), QString());
    Log::Write(u"丢失"_s, u"关着的时候写的"_s);  // to standard error only
    Log::Open(dir.path());
    Log::Write(u"结束"_s, u"程序退出"_s);
    Log::Close();

    const QStringList lines = logLines(dir.path());
    QCOMPARE(lines.size(), 3);  // one line each, line breaks in the text made blanks
    static const QRegularExpression shape(u"^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) (\\S+): (.*)$"_s);
    QStringList topics, texts;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = shape.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const QDateTime when = QDateTime::fromString(match.captured(1), u"yyyy-MM-dd HH:mm:ss"_s);
        QVERIFY2(when >= before.addSecs(-1) && when <= after.addSecs(60), qPrintable(line));
        topics << match.captured(2);
        texts << match.captured(3);
    }
    QCOMPARE(topics, (QStringList{u"备份"_s, u"登录"_s, u"结束"_s}));
    QCOMPARE(texts, (QStringList{u"第一行 第二行  第三行"_s, u"书店老板 登录"_s, u"程序退出"_s}));
    // It may name members and books: for the owner only.
    QCOMPARE(QFile::permissions(QDir(dir.path()).filePath(u"qinglan.log"_s)) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
}

void TestLog::rotationKeepsTheNewestLines_data() {
    QTest::addColumn<int>("kept");
    QTest::newRow("不留旧文件") << 0;
    QTest::newRow("留一个") << 1;
    QTest::newRow("留三个") << 3;
}

// Past its size the log moves to qinglan.log.1, the older ones one further, the oldest beyond the kept
// number goes: the files hold the newest lines, each once, in order, none past its size.
void TestLog::rotationKeepsTheNewestLines() {
    QFETCH(int, kept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    constexpr qint64 kSize = 400;
    constexpr int kLines = 200;
    Log::Open(dir.path(), kSize, kept);
    for (int n = 1; n <= kLines; ++n) Log::Write(u"测试"_s, u"第 %1 行"_s.arg(n, 4, 10, QLatin1Char('0')));
    Log::Close();

    const QString log = QDir(dir.path()).filePath(u"qinglan.log"_s);
    QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QStringList expectedFiles{u"qinglan.log"_s};
    for (int n = 1; n <= kept; ++n) expectedFiles << u"qinglan.log.%1"_s.arg(n);
    QCOMPARE(files, expectedFiles);
    for (const QString& name : files)
        QVERIFY2(QFileInfo(dir.filePath(name)).size() <= kSize, qPrintable(name));

    QList<int> numbers;
    static const QRegularExpression number(u"第 (\\d+) 行$"_s);
    for (const QString& line : logLines(dir.path())) numbers << number.match(line).captured(1).toInt();
    QVERIFY(!numbers.isEmpty());
    QCOMPARE(numbers.last(), kLines);
    for (int i = 1; i < numbers.size(); ++i) QCOMPARE(numbers[i], numbers[i - 1] + 1);  // nothing lost
    // Every line is as long as the next; each older file was moved away only when the next line would
    // not fit, so it holds as many lines as fit.
    const QStringList newest = readText(log).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!newest.isEmpty());
    const qint64 lineBytes = newest.first().toUtf8().size() + 1;
    for (int n = 1; n <= kept; ++n) QCOMPARE(readText(log + u".%1"_s.arg(n)).count(u'\n'), kSize / lineBytes);
}

// SayFailure writes what was being done and the failure's kind and reason; a real failure of the
// account settlement leaves its statement's error there too.
void TestLog::saidFailuresLeaveDoingAndReason() {
    TestShop shop;
    Log::Open(shop.dir());
    shop.messages().expect(QMessageBox::Critical, FailureKindText(FailureKind::DiskFull));
    SayFailure(shop.context(), nullptr, kNotice, u"保存会员 M1"_s,
               Failure::Of(FailureKind::DiskFull, 2, u"writing hyk: database or disk is full"_s));

    shop.context().currentOperator = u"书店老板"_s;
    StorageFaults::Inject(shop.db(), StorageFaults::Fault::ReadOnly);
    shop.messages().expect(QMessageBox::Warning,
                           u"帐簿结算将清除所有今天以前帐已结清的租借记录？是否继续？"_s, QMessageBox::Yes);
    shop.messages().expect(QMessageBox::Critical, FailureKindText(FailureKind::ReadOnly));
    QVERIFY(!RunAccountSettlement(shop.context(), nullptr));
    StorageFaults::Inject(shop.db(), StorageFaults::Fault::None);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    const QString text = logText(shop.dir());
    QVERIFY2(text.contains(u" 失败: 保存会员 M1 — disk full: writing hyk: database or disk is full"_s),
             qPrintable(text));
    QVERIFY2(
        text.contains(u" 失败: 帐簿清算 — read-only: settling the books: writing the running balance: "_s),
        qPrintable(text));
    QVERIFY2(text.contains(u"UPDATE zsx SET ye = ? WHERE id = 1"_s), qPrintable(text));
}

// A wrong password, a good login, a password change (and one the disk refuses) are logged by who and what,
// never by a password, typed or stored.
void TestLog::loginsAndPasswordChangesLeaveNoPassword() {
    TestShop shop;
    QVERIFY(ChangeOperatorPassword(shop.db(), u"书店老板"_s, u"Old-Pw-31"_s));
    Log::Open(shop.dir());
    Log::CatchQtMessages();  // the database's warnings too
    {
        LoginWindow login(shop.context(), LoginMode::Startup);
        login.show();
        shop.messages().expect(QMessageBox::Warning, u"密码不对，注意大小写，请重新输入！！"_s);
        typeAndPress(login, 0, u"Wrong-Pw-47"_s);
        typeAndPress(login, 0, u"Old-Pw-31"_s);
        QCOMPARE(shop.context().currentOperator, u"书店老板"_s);
    }
    {
        LoginWindow change(shop.context(), LoginMode::ChangePassword);
        change.show();
        shop.messages().expect(QMessageBox::Information, u"口令验证出错，请注意大小写，再填一次！"_s);
        typeAndPress(change, 0, u"New-Pw-59"_s, u"New-Pw-5"_s);
        shop.messages().expect(QMessageBox::Information, u"密码修改成功，请一定要记住！！"_s);
        typeAndPress(change, 0, u"New-Pw-59"_s, u"New-Pw-59"_s);
    }
    {
        StorageFaults::Inject(shop.db(), StorageFaults::Fault::DiskFull);
        LoginWindow change(shop.context(), LoginMode::ChangePassword);
        change.show();
        shop.messages().expect(QMessageBox::Critical, FailureKindText(FailureKind::DiskFull));
        typeAndPress(change, 1, u"Next-Pw-83"_s, u"Next-Pw-83"_s);
        StorageFaults::Inject(shop.db(), StorageFaults::Fault::None);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QVERIFY(CheckOperatorPassword(shop.db(), 1, u"New-Pw-59"_s));
    QVERIFY(CheckOperatorPassword(shop.db(), 2, QString()));  // the refused change changed nothing

    const QString text = logText(shop.dir());
    for (const QString& line : {u"登录: 书店老板 密码不对"_s, u"登录: 书店老板 登录"_s,
                                u"密码: 书店老板 的密码已修改"_s, u"失败: 书店员工 修改密码 — disk full"_s})
        QVERIFY2(text.contains(line), qPrintable(line + u"\n"_s + text));
    for (const QString& secret :
         {u"Wrong-Pw-47"_s, u"Old-Pw-31"_s, u"New-Pw-59"_s, u"New-Pw-5"_s, u"Next-Pw-83"_s, u"$argon2"_s})
        QVERIFY2(!text.contains(secret), qPrintable(secret + u"\n"_s + text));
}

// The database's password (系统/数据库口令) opens the file, reads it whole and backs it up; it never
// reaches the log, nor when a statement fails.
void TestLog::databasePasswordIsNeverLogged() {
    TestShop shop;
    const QString secret = u"Db-Secret-5150"_s;
    AppContext& ctx = shop.context();
    shop.db().CloseDatabase();
    QVERIFY(QFile::remove(ctx.databasePath()));
    shop.settings().WriteSetting(SettingKeys::DatabasePassword, secret);
    QCOMPARE(ctx.databasePassword(), secret);
    Log::Open(shop.dir());
    Log::CatchQtMessages();

    QVERIFY(shop.db().OpenDatabase(ctx.databasePath(), ctx.databasePassword()));
    QVERIFY(!Database::CheckDatabaseFile(ctx.databasePath(), u"7351"_s));  // it is the new password's
    QVERIFY(!shop.db().Query(u"SELECT * FROM 没有这张表 WHERE 口令 = ?"_s, {secret}).ok());

    BackupCommands commands(ctx);
    const QString archive = ctx.backupDir() + u"/周一.bf"_s;
    shop.fileDialogs().expectSave(archive);
    shop.messages().expect(QMessageBox::Information, u"数据备份成功，恭喜！恭喜！"_s);
    commands.backupFromMenu(nullptr);
    shop.fileDialogs().expectOpen(archive);
    shop.messages().expect(QMessageBox::Warning, u"数据恢复成功，恭喜！恭喜！"_s);
    QVERIFY(commands.restoreFromMenu(nullptr));
    shop.fileDialogs().expectOpen(ctx.backupDir() + u"/没有这个.bf"_s);
    shop.messages().expect(QMessageBox::Warning, u"数据恢复失败：找不到备份文件。现在的数据没有改动。"_s);
    QVERIFY(!commands.restoreFromMenu(nullptr));
    AutomaticBackupAtExit(ctx, &commands.integrity());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    const QString text = logText(shop.dir());
    for (const QString& line : {u"SQL failed"_s, u"备份: 已备份到 "_s, u"还原: 已从 "_s, u"还原: 没有从 "_s,
                                u"备份: 退出时已自动备份到 "_s})
        QVERIFY2(text.contains(line), qPrintable(line + u"\n"_s + text));
    QVERIFY2(!text.contains(secret), qPrintable(text));
}

QTEST_MAIN(TestLog)
#include "tst_log.moc"
