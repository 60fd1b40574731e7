#include "app/OperatorAccounts.h"

#include <sodium.h>

#include <QByteArray>
#include <QDebug>

#include "data/Database.h"

static_assert(crypto_pwhash_ALG_DEFAULT == crypto_pwhash_ALG_ARGON2ID13,
              "crypto_pwhash_str must make argon2id hashes");

namespace {

bool sodiumReady() {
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
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const char* data() const { return m_bytes.constData(); }
    size_t size() const { return size_t(m_bytes.size()); }
    bool operator==(const SecretBytes& other) const {
        return size() == other.size() && (size() == 0 || sodium_memcmp(data(), other.data(), size()) == 0);
    }

private:
    QByteArray m_bytes;
};

}  // namespace

bool IsPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

QString HashPassword(const QString& password) {
    if (!sodiumReady()) {
        qWarning() << "libsodium could not be initialised; no password hash made";
        return {};
    }
    const SecretBytes secret(password);
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        qWarning() << "a password hash could not be made (out of memory)";
        return {};
    }
    return QString::fromLatin1(hash);
}

bool CheckOperatorPassword(Database& db, int operatorId, const QString& entry) {
    const ResultSet account = db.Query(QStringLiteral("SELECT yfmm FROM yfk WHERE id = ?"), {operatorId});
    if (!account.ok() || account.AtEnd()) return false;
    const QVariant value = account.ReadField(1);
    const QString stored = value.isNull() ? QString() : value.toString();  // NULL counts as empty

    if (IsPasswordHash(stored)) {
        if (!sodiumReady()) return false;
        const QByteArray hash = stored.toLatin1();
        const SecretBytes secret(entry);
        return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
    }

    // A password still in the clear (an older file, or the empty one of a new database).
    if (!(SecretBytes(stored) == SecretBytes(entry))) return false;
    const QString hash = HashPassword(entry);
    if (hash.isEmpty() ||
        !db.Execute(QStringLiteral("UPDATE yfk SET yfmm = ? WHERE id = ?"), {hash, operatorId})) {
        qWarning() << "operator" << operatorId << "logged in, but the password could not be stored as a hash";
    }
    return true;
}

bool ChangeOperatorPassword(Database& db, const QString& operatorName, const QString& newPassword) {
    const QString hash = HashPassword(newPassword);
    if (hash.isEmpty()) return false;
    // One account, or nothing: a name that matched several rows changes none of them.
    TransactionGuard transaction(db);
    if (!db.Execute(QStringLiteral("UPDATE yfk SET yfmm = ? WHERE yfm = ?"), {hash, operatorName}) ||
        db.changes() != 1)
        return false;
    return !transaction.started() || transaction.commit();
}
