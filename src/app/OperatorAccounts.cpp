/*
 * Hashes and checks the passwords of the operator accounts in yfk with libsodium. sodiumReady
 * initialises the library once, and both the hashing and the verifying paths ask it first.
 * SecretBytes holds a password's UTF-8 bytes for the length of a call and zeroes them when it is
 * destroyed. CheckOperatorPassword reads yfmm for an id, then either verifies a stored hash or
 * compares a clear value in constant time and rewrites it as a hash. ChangeOperatorPassword stores
 * a new hash inside a transaction that commits only when exactly one row changed.
 */
#include "app/OperatorAccounts.h"

#include <sodium.h>

#include <QByteArray>
#include <QDebug>

#include "data/Database.h"

// Hashes made here begin with "$argon2" only because the default algorithm is argon2id, and
// IsPasswordHash relies on that prefix.
static_assert(crypto_pwhash_ALG_DEFAULT == crypto_pwhash_ALG_ARGON2ID13,
              "crypto_pwhash_str must make argon2id hashes");

namespace {

bool sodiumReady() {
    // The function-local static runs sodium_init once, even across threads. A result of 1 (already
    // initialised) also counts as ready, and a failed result is kept rather than tried again.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The UTF-8 bytes of a password, wiped from memory when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() {
        if (!m_bytes.isEmpty()) sodium_memzero(m_bytes.data(), size_t(m_bytes.size()));
    }
    // Copying is deleted so that each password buffer has a single owner, the one whose destructor
    // wipes it.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const char* data() const { return m_bytes.constData(); }
    size_t size() const { return size_t(m_bytes.size()); }
    bool operator==(const SecretBytes& other) const {
        // Lengths are compared first, so "ab" against "abc" is false with no byte compare.
        // sodium_memcmp then compares in time that does not depend on the bytes. Two empty values
        // are equal without any call.
        return size() == other.size() && (size() == 0 || sodium_memcmp(data(), other.data(), size()) == 0);
    }

private:
    QByteArray m_bytes;
};

}  // namespace

bool IsPasswordHash(const QString& stored) {
    // Any stored text with this prefix is taken as a hash and goes to crypto_pwhash_str_verify,
    // never to the clear comparison.
    return stored.startsWith(QLatin1String("$argon2"));
}

QString HashPassword(const QString& password) {
    if (!sodiumReady()) {
        qWarning() << "libsodium could not be initialised; no password hash made";
        return {};
    }
    const SecretBytes secret(password);
    // STRBYTES has room for the NUL-terminated hash string, which carries its own salt and
    // parameters.
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        qWarning() << "a password hash could not be made (out of memory)";
        return {};
    }
    // The hash string is plain ASCII, so fromLatin1 keeps it exactly as libsodium wrote it.
    return QString::fromLatin1(hash);
}

Result<> CheckOperatorPassword(Database& db, int operatorId, const QString& entry) {
    const QString account = QStringLiteral("operator %1").arg(operatorId);
    const ResultSet stored = db.Query(QStringLiteral("SELECT yfmm FROM yfk WHERE id = ?"), {operatorId});
    if (!stored.ok())
        return db.failure(OperatorCase::NotRead, QStringLiteral("reading the account of ") + account);
    if (stored.AtEnd())
        return Failure::Of(FailureKind::NotFound, OperatorCase::NoSuchAccount,
                           QStringLiteral("no ") + account);
    const QVariant value = stored.ReadField(1);
    const QString kept = value.isNull() ? QString() : value.toString();  // NULL counts as empty
    // Built once, so a bad hash check and a bad clear comparison give the same failure.
    const Failure wrong = Failure::Of(FailureKind::Refused, OperatorCase::WrongPassword,
                                      QStringLiteral("a wrong password for ") + account);

    if (IsPasswordHash(kept)) {
        if (!sodiumReady())
            return Failure::Of(FailureKind::Database, OperatorCase::NotHashed,
                               QStringLiteral("libsodium could not be initialised"));
        const QByteArray hash = kept.toLatin1();
        const SecretBytes secret(entry);
        // A nonzero result covers both a wrong entry and a stored value that cannot be parsed as a
        // hash.
        if (crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) != 0) return wrong;
        return Done{};
    }

    // A password still in the clear (an older file, or the empty one of a new database).
    if (!(SecretBytes(kept) == SecretBytes(entry))) return wrong;
    // The login succeeds even when hashing or the UPDATE fails. The clear value then stays and is
    // compared again at the next login.
    const QString hash = HashPassword(entry);
    if (hash.isEmpty() ||
        !db.Execute(QStringLiteral("UPDATE yfk SET yfmm = ? WHERE id = ?"), {hash, operatorId})) {
        qWarning() << "operator" << operatorId << "logged in, but the password could not be stored as a hash";
    }
    return Done{};
}

Result<> ChangeOperatorPassword(Database& db, const QString& operatorName, const QString& newPassword) {
    const QString account = QStringLiteral("the account ") + operatorName;
    // The hash is made before the transaction, so a failure here leaves the table untouched.
    const QString hash = HashPassword(newPassword);
    if (hash.isEmpty())
        return Failure::Of(FailureKind::Database, OperatorCase::NotHashed,
                           QStringLiteral("no hash could be made for the new password of ") + account);
    // One account, or nothing: a name that matched several rows changes none of them.
    TransactionGuard transaction(db);
    if (!db.Execute(QStringLiteral("UPDATE yfk SET yfmm = ? WHERE yfm = ?"), {hash, operatorName}))
        return db.failure(OperatorCase::NotStored, QStringLiteral("storing the new password of ") + account);
    // When 0 or several rows matched, this returns before the commit, and the guard rolls the
    // UPDATE back.
    if (db.changes() != 1)
        return Failure::Of(FailureKind::NotFound, OperatorCase::NoSuchAccount,
                           QStringLiteral("%1 rows named %2").arg(db.changes()).arg(operatorName));
    // A commit is attempted only when the guard itself began a transaction.
    if (transaction.started() && !transaction.commit())
        return db.failure(OperatorCase::NotStored,
                          QStringLiteral("committing the new password of ") + account);
    return Done{};
}
