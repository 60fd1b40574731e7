#include "data/Database.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "data/Dates.h"
#include "data/MappedReads.h"
#include "data/Numbers.h"
#include "data/Schema.h"

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyPauseMs = 10;
// How long closing waits for a reader of an older state before leaving its checkpoint to the last to close.
constexpr int kCloseWaitMs = 500;

QString sqliteMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

bool bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (value.typeId()) {
        case QMetaType::Bool:
            return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0) == SQLITE_OK;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return sqlite3_bind_int64(stmt, index, value.toLongLong()) == SQLITE_OK;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(stmt, index, qint64(value.toULongLong())) == SQLITE_OK;
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
        case QMetaType::QDate: {
            const QDate date = value.toDate();
            if (!date.isValid()) return sqlite3_bind_null(stmt, index) == SQLITE_OK;
            const QByteArray text = SqlDateText(date).toUtf8();
            return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) ==
                   SQLITE_OK;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) ==
                   SQLITE_OK;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) ==
                   SQLITE_OK;
        }
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int column) {
    const char* declared = sqlite3_column_decltype(stmt, column);
    const bool isDate = declared && qstrnicmp(declared, "DATE", 4) == 0;
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            return isDate ? QVariant(QDate()) : QVariant();
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                              sqlite3_column_bytes(stmt, column));
        default: {
            const QString text =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                  sqlite3_column_bytes(stmt, column));
            if (isDate) return QVariant(DateFromSqlText(text));
            return text;
        }
    }
}

// The codes of a statement that failed because of what the file holds, not how it was used.
bool isDamageCode(int code) {
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// Every opening of a file gets a number of its own, so that nothing read from one connection is taken
// for what another (or the same object reopened) would read.
std::atomic<quint64> g_connections{0};

std::atomic<JournalMode> g_journalMode{JournalMode::Wal};

enum class OpenMode { Existing, Create, ReadOnly };

// Opens a file (never creating it unless asked) and applies the key. The caller closes it.
sqlite3* openKeyed(const QString& path, const QString& password, OpenMode mode, QString* error,
                   const char* vfs = nullptr) {
    sqlite3* db = nullptr;
    const int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY
                      : mode == OpenMode::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                 : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, vfs) != SQLITE_OK) {
        if (error) *error = sqliteMessage(db);
        sqlite3_close_v2(db);
        return nullptr;
    }
    const QByteArray key = password.toUtf8();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        if (error) *error = sqliteMessage(db);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

}  // namespace

QVariant ResultSet::ReadField(int position) const {
    if (AtEnd() || position < 1 || position > m_names.size()) return {};
    const auto& row = m_rows[m_row];
    return position <= row.size() ? row[position - 1] : QVariant();
}

QVariant ResultSet::ReadField(const QString& name) const {
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) return ReadField(i + 1);
    }
    return {};
}

QString ResultSet::ValueText(const QVariant& value) {
    if (!value.isValid()) return {};
    switch (value.typeId()) {
        case QMetaType::QDate:
            return IsEmptyDate(value.toDate()) ? QString() : DisplayDateText(value.toDate());
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return PlainNumberText(value.toDouble());
        default:
            return value.isNull() ? QString() : value.toString();
    }
}

Database::~Database() {
    CloseDatabase();
}

bool Database::OpenDatabase(const QString& path, const QString& password, QString* error) {
    CloseDatabase();
    QString reason;
    auto failWith = [&](const QString& why) {
        if (error) *error = why;
        qWarning().noquote() << "database" << path << "cannot be opened:" << why;
        return false;
    };

    if (!QFileInfo::exists(path)) {
        // A new shop: build the file beside its final name and move it into place only when whole,
        // so that a failure half-way never leaves a broken zsx.db behind.
        const QString building = path + QStringLiteral(".new");
        QFile::remove(building);
        // The shop's data is for its owner's eyes only: the file is made readable by the owner alone
        // before SQLite fills it (an empty file is a new database to it), and its journals follow it.
        QFile reserved(building);
        if (!reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return failWith(reserved.errorString());
        reserved.close();
        sqlite3* fresh = openKeyed(building, password, OpenMode::Create, &reason);
        if (!fresh) return failWith(reason);
        Database creating;
        creating.m_db = fresh;
        creating.m_path = building;
        const bool built = Schema::Create(creating, &reason);
        creating.CloseDatabase();
        if (!built || !QFile::rename(building, path)) {
            QFile::remove(building);
            return failWith(built ? QStringLiteral("the new file could not be moved into place") : reason);
        }
    }

    sqlite3* db = openKeyed(path, password, OpenMode::Existing, &reason);
    if (!db) return failWith(reason);
    sqlite3_busy_handler(db, &Database::onBusy, this);
    m_db = db;
    m_connection = ++g_connections;
    m_path = path;
    m_damageSeen = false;
    // A file that cannot be opened is the caller's to report: no damage handler while opening.
    m_opening = true;
    const bool usable = Schema::Check(*this, &reason) && Schema::Migrate(*this, &reason);
    m_opening = false;
    if (!usable) {
        CloseDatabase();
        return failWith(reason);
    }
    // Every commit reaches the disk before the call returns: written ahead, a commit syncs zsx.db-wal
    // alone (the pages reach zsx.db at the checkpoints, every 1000 pages and at closing). The file is
    // switched to WAL mode at the first write (beginWritingAhead), not here: a session that writes
    // nothing leaves the file as it found it, byte for byte. A file or a folder that cannot be written is
    // read in the mode its file has, as before. A file already written ahead (another copy of the program
    // has it open, or one ended without closing) is closed as this program's own.
    const ResultSet mode = Query(QStringLiteral("PRAGMA journal_mode"));
    m_writesAhead = mode.FieldText(1).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    m_wantsAhead = g_journalMode == JournalMode::Wal && !m_writesAhead && !isReadOnly();
    if (g_journalMode == JournalMode::Delete && m_writesAhead && !isReadOnly()) {
        Query(QStringLiteral("PRAGMA journal_mode=DELETE"));
        m_writesAhead = false;
    }
    Execute(QStringLiteral("PRAGMA synchronous=FULL"));
    // Every page read is decrypted: a larger page cache keeps paging through long lists quick.
    Execute(QStringLiteral("PRAGMA cache_size=-16384"));
    return true;
}

void Database::SetJournalMode(JournalMode mode) {
    g_journalMode = mode;
}

JournalMode Database::journalMode() {
    return g_journalMode;
}

void Database::CloseDatabase() {
    if (!m_db) return;
    if (m_inTransaction) RollbackTransaction();
    if (m_writesAhead && sqlite3_get_autocommit(m_db)) {
        // Everything written ahead goes into the file itself, and the file back to a rollback journal
        // when this is the last connection (the switch needs the file alone, and fails at once, harmless,
        // while another copy of the program or the check still reads it). A reader of an older state
        // (the check) is waited for a moment only: what it keeps back is moved in by the last to close.
        // Straight calls, not Execute: neither outcome is a failure to report.
        sqlite3_busy_timeout(m_db, kCloseWaitMs);
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    m_writesAhead = false;
    m_wantsAhead = false;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
}

bool Database::CheckDatabaseFile(const QString& path, const QString& password, QString* error) {
    if (!QFileInfo(path).isFile()) {
        if (error) *error = QStringLiteral("no such file");
        return false;
    }
    QString reason;
    sqlite3* db = openKeyed(path, password, OpenMode::Existing, &reason);
    if (!db) {
        if (error) *error = reason;
        return false;
    }
    Database probe;
    probe.m_db = db;
    probe.m_path = path;
    const bool ok = Schema::Check(probe, &reason);
    if (!ok && error) *error = reason;
    return ok;
}

int Database::onBusy(void* self, int count) {
    auto* database = static_cast<Database*>(self);
    if (count == 0 && database->m_busyHandler) database->m_busyHandler();
    if (count >= kBusyTimeoutMs / kBusyPauseMs) return 0;
    sqlite3_sleep(kBusyPauseMs);
    return 1;
}

FileHealth Database::CheckFileIntegrity(const QString& path, const QString& password, QString* detail,
                                        const std::atomic<bool>* stop) {
    return checkIntegrity(path, password, detail, stop, nullptr);
}

FileHealth Database::CheckPrivateCopy(const QString& path, const QString& password, QString* detail) {
    return checkIntegrity(path, password, detail, nullptr, MappedReadsVfs());
}

FileHealth Database::checkIntegrity(const QString& path, const QString& password, QString* detail,
                                    const std::atomic<bool>* stop, const char* vfs) {
    auto unknown = [&](const QString& why) {
        if (detail) *detail = why;
        qWarning().noquote() << "database" << path << "could not be checked:" << why;
        return FileHealth::Unknown;
    };
    if (!QFileInfo(path).isFile()) return unknown(QStringLiteral("no such file"));
    QString reason;
    // A check that may be asked to stop reads through a layer that fails every read once it is asked.
    sqlite3* db =
        openKeyed(path, password, OpenMode::ReadOnly, &reason, stop ? StoppableReadsVfs(stop) : vfs);
    if (!db) {
        if (stop) StoppableReadsVfs(nullptr);
        return unknown(reason);
    }
    if (stop) {
        // Asked every hundred steps of the statement: "should I stop?" (the walk over the pages is one
        // step; its reads fail once asked).
        sqlite3_progress_handler(
            db, 100, [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(stop));
    }
    sqlite3_stmt* stmt = nullptr;
    QStringList problems;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString line =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (line != QLatin1String("ok")) problems << line;
        }
    }
    const int code = sqlite3_extended_errcode(db);
    const QString message = sqliteMessage(db);
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    if (stop) {
        StoppableReadsVfs(nullptr);
        // Reads made to fail say nothing about the file: never taken for damage.
        if (stop->load()) return unknown(QStringLiteral("stopped: ") + message);
    }
    if (rc != SQLITE_DONE && !isDamageCode(rc) && !isDamageCode(code)) return unknown(message);
    if (rc != SQLITE_DONE) problems.prepend(message);
    if (problems.isEmpty()) return FileHealth::Intact;
    if (detail) *detail = problems.join(QLatin1Char('\n'));
    qWarning().noquote() << "database" << path << "is damaged:" << problems.join(QStringLiteral("; "));
    return FileHealth::Damaged;
}

bool Database::isReadOnly() const {
    if (!m_db) return false;
    return sqlite3_db_readonly(m_db, "main") == 1 ||
           !QFileInfo(QFileInfo(m_path).absolutePath()).isWritable();
}

void Database::fail(const QString& what, int code) {
    m_lastError = what;
    m_lastCode = code;
    qWarning().noquote() << "SQL failed:" << what;
}

void Database::noteFailure(int code) {
    if (!isDamageCode(code) || m_damageSeen || m_opening) return;
    m_damageSeen = true;
    qWarning().noquote() << "the database file" << m_path << "is damaged";
    if (m_damageHandler) m_damageHandler();
}

sqlite3_stmt* Database::prepare(const QString& sql) {
    m_lastError.clear();
    m_lastCode = 0;
    if (!m_db) {
        fail(QStringLiteral("database is not open: ") + sql);
        return nullptr;
    }
    if (m_gate) {
        if (const int code = m_gate(sql); code != 0) {
            fail(QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral(" in: ") + sql, code);
            return nullptr;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        fail(sqliteMessage(m_db) + QStringLiteral(" in: ") + sql, sqlite3_extended_errcode(m_db));
        sqlite3_finalize(stmt);
        noteFailure(sqlite3_errcode(m_db));
        return nullptr;
    }
    if (!stmt) {
        fail(QStringLiteral("no statement in: ") + sql);  // only white space or a comment
        return nullptr;
    }
    // The session's first write outside a transaction (a transaction switches in BeginTransaction). A
    // PRAGMA reads as a write to SQLite when it may set something (journal_mode, asked): never a reason.
    if (m_wantsAhead && !sqlite3_stmt_readonly(stmt) && sqlite3_get_autocommit(m_db) &&
        !sql.trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive)) {
        beginWritingAhead();
    }
    return stmt;
}

bool Database::bindAll(sqlite3_stmt* stmt, const QVariantList& params, const QString& sql) {
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size()) {
        fail(QStringLiteral("%1 values given for %2 parameters in: %3")
                 .arg(params.size())
                 .arg(expected)
                 .arg(sql));
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        if (!bindValue(stmt, i + 1, params[i])) {
            fail(sqliteMessage(m_db) + QStringLiteral(" binding a value in: ") + sql);
            return false;
        }
    }
    return true;
}

bool Database::exec(const QString& sql, const QVariantList& params, ResultSet* out) {
    sqlite3_stmt* stmt = prepare(sql);
    if (!stmt) return false;
    if (!bindAll(stmt, params, sql)) {
        sqlite3_finalize(stmt);
        return false;
    }
    if (out) {
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) out->m_names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!out) continue;
        QVector<QVariant> row;
        row.reserve(out->m_names.size());
        for (int c = 0; c < out->m_names.size(); ++c) row << columnValue(stmt, c);
        out->m_rows << std::move(row);
    }
    if (rc != SQLITE_DONE) {
        fail(sqliteMessage(m_db) + QStringLiteral(" in: ") + sql, sqlite3_extended_errcode(m_db));
        sqlite3_finalize(stmt);
        if (out) *out = ResultSet();
        noteFailure(rc);
        return false;
    }
    sqlite3_finalize(stmt);
    m_changes = sqlite3_changes(m_db);
    m_lastInsertId = sqlite3_last_insert_rowid(m_db);
    if (out) out->m_ok = true;
    return true;
}

bool Database::ExecuteBatch(const QString& sql, const std::function<bool(QVariantList& values)>& nextRow) {
    // The first row is asked for before the statement is prepared: a statement that cannot be prepared
    // then fails with the row it was to write in the caller's hands (for its reason), and no rows at all
    // prepare nothing.
    QVariantList values;
    if (!nextRow(values)) {
        m_lastError.clear();
        m_lastCode = 0;
        m_changes = 0;
        return true;
    }
    sqlite3_stmt* stmt = prepare(sql);
    if (!stmt) return false;
    bool ok = true;
    int changed = 0;
    for (bool first = true; ok; first = false) {
        if (!first) {
            values.clear();
            if (!nextRow(values)) break;
        }
        ok = bindAll(stmt, values, sql);
        if (ok && sqlite3_step(stmt) != SQLITE_DONE) {
            fail(sqliteMessage(m_db) + QStringLiteral(" in: ") + sql, sqlite3_extended_errcode(m_db));
            noteFailure(sqlite3_errcode(m_db));
            ok = false;
        }
        if (ok) changed += sqlite3_changes(m_db);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_finalize(stmt);
    if (ok) {
        m_changes = changed;
        m_lastInsertId = sqlite3_last_insert_rowid(m_db);
    }
    return ok;
}

bool Database::ForEachValue(const QString& sql, const QVariantList& params,
                            const std::function<bool(const QVariant& value)>& each) {
    sqlite3_stmt* stmt = prepare(sql);
    if (!stmt) return false;
    if (!bindAll(stmt, params, sql)) {
        sqlite3_finalize(stmt);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!each(columnValue(stmt, 0))) {
            rc = SQLITE_DONE;
            break;
        }
    }
    if (rc != SQLITE_DONE) {
        fail(sqliteMessage(m_db) + QStringLiteral(" in: ") + sql, sqlite3_extended_errcode(m_db));
        sqlite3_finalize(stmt);
        noteFailure(rc);
        return false;
    }
    sqlite3_finalize(stmt);
    return true;
}

DatabaseStamp Database::stamp() {
    DatabaseStamp now;
    if (!m_db) return now;
    now.connection = m_connection;
    now.ownChanges = sqlite3_total_changes(m_db);
    const ResultSet version = Query(QStringLiteral("PRAGMA data_version"));
    if (!version.ok() || version.AtEnd()) return now;
    now.othersVersion = version.ReadField(1).toLongLong();
    now.known = true;
    return now;
}

ResultSet Database::Query(const QString& sql, const QVariantList& params) {
    ResultSet result;
    exec(sql, params, &result);
    return result;
}

bool Database::Execute(const QString& sql, const QVariantList& params) {
    return exec(sql, params, nullptr);
}

FailureKind Database::lastFailureKind() const {
    switch (m_lastCode & 0xff) {
        case SQLITE_FULL:
            return FailureKind::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return FailureKind::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return FailureKind::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return FailureKind::Conflict;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
            // A journal that cannot be made in a folder that cannot be written reads as either.
            return isReadOnly() ? FailureKind::ReadOnly : FailureKind::Database;
        default:
            return FailureKind::Database;
    }
}

void Database::beginWritingAhead() {
    // Tried once a session: a file that cannot be switched (another copy of the program reading it in
    // rollback-journal mode) is written as before.
    m_wantsAhead = false;
    const ResultSet mode = Query(QStringLiteral("PRAGMA journal_mode=WAL"));
    m_writesAhead = mode.FieldText(1).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

bool Database::BeginTransaction() {
    if (m_inTransaction) {
        fail(QStringLiteral("a transaction is already open"));
        return false;
    }
    if (m_wantsAhead) beginWritingAhead();
    m_inTransaction = Execute(QStringLiteral("BEGIN IMMEDIATE"));
    return m_inTransaction;
}

bool Database::CommitTransaction() {
    if (!m_inTransaction) return false;
    if (!Execute(QStringLiteral("COMMIT"))) return false;
    m_inTransaction = false;
    return true;
}

bool Database::RollbackTransaction() {
    if (!m_inTransaction) return false;
    m_inTransaction = false;
    // A failed statement may already have ended the transaction; then there is nothing to undo.
    if (sqlite3_get_autocommit(m_db)) return true;
    // The failure that made the caller roll back stays the last failure told (a full disk at COMMIT).
    const QString error = m_lastError;
    const int code = m_lastCode;
    const bool undone = Execute(QStringLiteral("ROLLBACK"));
    if (undone) {
        m_lastError = error;
        m_lastCode = code;
    }
    return undone;
}
