/*
 * Tests the operator password functions against a fresh TestShop database. HashPassword and
 * IsPasswordHash are checked on their own, then CheckOperatorPassword and ChangeOperatorPassword
 * through the yfmm column of table yfk. The helpers storedPassword and storePlain read and write
 * that column directly, so a test can plant a plain-text entry or inspect exactly what was stored.
 * Each test builds its own TestShop, so no database state carries over; only g_logged is shared,
 * and the log test clears it before use. Together the tests require exact comparisons, no write on
 * a refused login, and an argon2id hash after a correct login on a plain entry.
 */
#include <sodium.h>

#include <QtTest>

#include "app/OperatorAccounts.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

const QString kOwner = u"书店老板"_s;
const QString kEmployee = u"书店员工"_s;

// Reads column 1 of the row straight from the table, bypassing the code under test, so assertions
// see the stored form, hash or plain, as it is.
QString storedPassword(Database& db, int id) {
    return db.Query(u"SELECT yfmm FROM yfk WHERE id = ?"_s, {id}).ReadField(1).toString();
}

// Writes the value verbatim, as a plain-text entry would sit in the table. QVERIFY inside this
// void helper only returns from the helper on failure; the calling test goes on.
void storePlain(Database& db, int id, const QString& value) {
    QVERIFY(db.Execute(u"UPDATE yfk SET yfmm = ? WHERE id = ?"_s, {value, id}));
}

// Everything the program logs while a test runs, to prove that no password reaches the log.
QStringList g_logged;
// Keeps only the message text; type and context are ignored because the test only scans the text
// for password fragments.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_logged << text;
}

}  // namespace

class TestOperators : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hashesAreSaltedArgon2id();
    void newDatabaseAcceptsOnlyTheEmptyEntry();
    void letterCaseAndBlanksCount_data();
    void letterCaseAndBlanksCount();
    void legacyPasswordIsHashedAtLogin();
    void wrongLegacyEntryLeavesItAsItWas();
    void changeStoresAHash();
    void changeForAMissingNameFails();
    void unknownOperatorIsRefused();
    void passwordsNeverReachTheLog();
};

// Two hashes of one password must differ because each has its own salt. The first must still
// verify through libsodium's crypto_pwhash_str_verify, which returns 0 on a match; toLatin1 is
// enough because the encoded hash string is ASCII.
void TestOperators::hashesAreSaltedArgon2id() {
    const QString first = HashPassword(u"青岚7351"_s);
    const QString second = HashPassword(u"青岚7351"_s);
    QVERIFY(first.startsWith(u"$argon2id$"_s));
    QVERIFY(IsPasswordHash(first));
    QVERIFY(first != second);  // salted
    QVERIFY(!first.contains(u"7351"_s));
    const QByteArray password = u"青岚7351"_s.toUtf8();
    QCOMPARE(
        crypto_pwhash_str_verify(first.toLatin1().constData(), password.constData(), size_t(password.size())),
        0);
    QVERIFY(!IsPasswordHash(u"argon2"_s));
    QVERIFY(!IsPasswordHash(QString()));
}

// Ids 1 and 2 are the two accounts a fresh shop holds, both with an empty entry. Wrong entries are
// tried first to show they leave the empty value in place; only the correct empty entry turns it
// into a hash.
void TestOperators::newDatabaseAcceptsOnlyTheEmptyEntry() {
    TestShop shop;
    Database& db = shop.db();
    for (int id : {1, 2}) {
        QCOMPARE(storedPassword(db, id), QString());
        QVERIFY(!CheckOperatorPassword(db, id, u" "_s));
        QVERIFY(!CheckOperatorPassword(db, id, u"7351"_s));
        QCOMPARE(storedPassword(db, id), QString());  // a refused entry changes nothing
        QVERIFY(CheckOperatorPassword(db, id, QString()));
        // The empty password is now kept as a hash, and the hint "初始密码为空" is still true.
        QVERIFY(storedPassword(db, id).startsWith(u"$argon2id$"_s));
        QVERIFY(CheckOperatorPassword(db, id, QString()));
        QVERIFY(!CheckOperatorPassword(db, id, u" "_s));
    }
}

// Each row runs the same comparisons once against a plain-text entry and once against a stored
// hash.
void TestOperators::letterCaseAndBlanksCount_data() {
    QTest::addColumn<bool>("hashed");
    QTest::newRow("旧文件里的明文") << false;
    QTest::newRow("已存为散列") << true;
}

void TestOperators::letterCaseAndBlanksCount() {
    QFETCH(bool, hashed);
    TestShop shop;
    Database& db = shop.db();
    if (hashed)
        QVERIFY(ChangeOperatorPassword(db, kOwner, u"Abc密"_s));
    else
        storePlain(db, 1, u"Abc密"_s);
    // The wrong entries differ from the password by letter case, a leading or trailing blank,
    // truncation, or being empty; QVERIFY2 prints whichever one was accepted.
    for (const QString& wrong : {u"abc密"_s, u"ABC密"_s, u"Abc密 "_s, u" Abc密"_s, u"Abc"_s, QString()})
        QVERIFY2(!CheckOperatorPassword(db, 1, wrong), qPrintable(wrong));
    // None of the refused entries may change the stored form: a plain entry stays plain, a hash
    // stays a hash.
    QCOMPARE(IsPasswordHash(storedPassword(db, 1)), hashed);
    QVERIFY(CheckOperatorPassword(db, 1, u"Abc密"_s));
}

void TestOperators::legacyPasswordIsHashedAtLogin() {
    TestShop shop;
    Database& db = shop.db();
    storePlain(db, 2, u"it's 员工"_s);  // a quote that the old program's statements broke on
    QVERIFY(CheckOperatorPassword(db, 2, u"it's 员工"_s));
    const QString stored = storedPassword(db, 2);
    QVERIFY(stored.startsWith(u"$argon2id$"_s));
    QVERIFY(!stored.contains(u"员工"_s));
    QVERIFY(CheckOperatorPassword(db, 2, u"it's 员工"_s));
    QVERIFY(!CheckOperatorPassword(db, 2, u"it's 员"_s));
    QCOMPARE(storedPassword(db, 1), QString());  // the other account is untouched
}

void TestOperators::wrongLegacyEntryLeavesItAsItWas() {
    TestShop shop;
    Database& db = shop.db();
    storePlain(db, 1, u"secret"_s);
    // An entry that differs only in letter case is refused, and the plain value stays exactly as
    // it was, neither hashed nor cleared.
    QVERIFY(!CheckOperatorPassword(db, 1, u"Secret"_s));
    QCOMPARE(storedPassword(db, 1), u"secret"_s);
}

void TestOperators::changeStoresAHash() {
    TestShop shop;
    Database& db = shop.db();
    QVERIFY(ChangeOperatorPassword(db, kEmployee, u"新口令9"_s));
    const QString stored = storedPassword(db, 2);
    QVERIFY(stored.startsWith(u"$argon2id$"_s));
    QVERIFY(!stored.contains(u"新口令9"_s));
    QVERIFY(CheckOperatorPassword(db, 2, u"新口令9"_s));
    QVERIFY(!CheckOperatorPassword(db, 2, QString()));  // the old password no longer works
    QVERIFY(!CheckOperatorPassword(db, 2, u"新口令"_s));
    QCOMPARE(storedPassword(db, 1), QString());  // the owner's account is untouched

    // Changed again: the newest password works, the one before does not.
    QVERIFY(ChangeOperatorPassword(db, kEmployee, u"again"_s));
    QVERIFY(CheckOperatorPassword(db, 2, u"again"_s));
    QVERIFY(!CheckOperatorPassword(db, 2, u"新口令9"_s));

    // Back to empty: the empty entry logs in again.
    QVERIFY(ChangeOperatorPassword(db, kEmployee, QString()));
    QVERIFY(IsPasswordHash(storedPassword(db, 2)));
    QVERIFY(CheckOperatorPassword(db, 2, QString()));
}

// The account is found by name, so an unknown name or an empty one fails and neither existing row
// is touched.
void TestOperators::changeForAMissingNameFails() {
    TestShop shop;
    Database& db = shop.db();
    QVERIFY(!ChangeOperatorPassword(db, u"书店经理"_s, u"x"_s));
    QVERIFY(!ChangeOperatorPassword(db, QString(), u"x"_s));
    QCOMPARE(storedPassword(db, 1), QString());
    QCOMPARE(storedPassword(db, 2), QString());

    // Two accounts of one name: neither is changed.
    QVERIFY(db.Execute(u"INSERT INTO yfk (id, yfm, yfmm) VALUES (3, ?, 'old')"_s, {kEmployee}));
    QVERIFY(!ChangeOperatorPassword(db, kEmployee, u"x"_s));
    QCOMPARE(storedPassword(db, 2), QString());
    QCOMPARE(storedPassword(db, 3), u"old"_s);
}

// Ids 3 and 0 have no row, and once the database is closed both functions report failure instead
// of accepting.
void TestOperators::unknownOperatorIsRefused() {
    TestShop shop;
    QVERIFY(!CheckOperatorPassword(shop.db(), 3, QString()));
    QVERIFY(!CheckOperatorPassword(shop.db(), 0, QString()));
    shop.db().CloseDatabase();
    QVERIFY(!CheckOperatorPassword(shop.db(), 1, QString()));
    QVERIFY(!ChangeOperatorPassword(shop.db(), kOwner, u"x"_s));
}

void TestOperators::passwordsNeverReachTheLog() {
    TestShop shop;
    Database& db = shop.db();
    g_logged.clear();
    // The previous handler is kept and restored below, so later tests log through it again.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    storePlain(db, 1, u"LogMe1"_s);
    (void)CheckOperatorPassword(db, 1, u"LogMe2"_s);
    (void)CheckOperatorPassword(db, 1, u"LogMe1"_s);
    (void)ChangeOperatorPassword(db, kOwner, u"LogMe3"_s);
    (void)ChangeOperatorPassword(db, u"nobody"_s, u"LogMe4"_s);
    shop.db().CloseDatabase();  // every statement now fails and is logged
    (void)CheckOperatorPassword(db, 1, u"LogMe5"_s);
    (void)ChangeOperatorPassword(db, kOwner, u"LogMe6"_s);
    qInstallMessageHandler(previous);
    // Requiring at least one captured line shows the handler was really in place, so the scan
    // below is not passing over nothing. Each password is distinct, so a leaked line shows which
    // call produced it.
    QVERIFY(!g_logged.isEmpty());
    for (const QString& line : std::as_const(g_logged))
        QVERIFY2(!line.contains(u"LogMe"_s), qPrintable(line));
}

// The operator functions need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"
