#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>

#include "data/Failure.h"

struct sqlite3;
struct sqlite3_stmt;

// The rows of one query, read whole when the query runs. Its reader owns it; it needs no closing
// and stays valid after the database is closed. A failed query reads as an empty result.
class ResultSet {
public:
    ResultSet() = default;

    bool ok() const { return m_ok; }
    bool AtEnd() const { return m_row >= m_rows.size(); }
    void MoveNext() {
        if (!AtEnd()) ++m_row;
    }
    void MoveFirst() { m_row = 0; }

    // A field of the current record by its 1-based position in the SELECT list, or by column name
    // (letter case ignored). Integers read as qlonglong, reals as double, text as QString, columns
    // declared DATE as QDate (invalid when empty), NULL as an invalid QVariant. Past the end, or for
    // a field that does not exist: an invalid QVariant.
    QVariant ReadField(int position) const;
    QVariant ReadField(const QString& name) const;
    // The same field as the text a window shows (see ValueText).
    QString FieldText(int position) const { return ValueText(ReadField(position)); }
    QString FieldText(const QString& name) const { return ValueText(ReadField(name)); }
    // A count or a sum: field 1 of the current record as a number, 0 when there is none.
    double Number(int position = 1) const { return ReadField(position).toDouble(); }

    int fieldCount() const { return int(m_names.size()); }
    const QStringList& fieldNames() const { return m_names; }
    int rowCount() const { return int(m_rows.size()); }

    // Shown text of a stored value: text unchanged, numbers in their plain form (100, 12.5),
    // dates as 2005年3月7日, an empty date (100-1-1, see IsEmptyDate) or NULL as empty text.
    static QString ValueText(const QVariant& value);

private:
    friend class Database;
    QStringList m_names;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_row = 0;
    bool m_ok = false;
};

// What a full read of a database file found (PRAGMA quick_check): every page readable and consistent,
// damaged, or not known because the file could not be read at all (missing, locked, no permission).
enum class FileHealth { Intact, Damaged, Unknown };

// Where a connection's view of the database stands: which opening of a file it is (a number no other
// opening in this program shares), the rows its own statements have changed since (sqlite3_total_changes)
// and how often other connections committed meanwhile (PRAGMA data_version). While it stays the same,
// what a query read before still holds; `known` is false when it could not be read.
struct DatabaseStamp {
    quint64 connection = 0;
    qint64 ownChanges = 0;
    qint64 othersVersion = 0;
    bool known = false;

    bool operator==(const DatabaseStamp&) const = default;
};

// How a connection keeps its transactions durable: write-ahead logging (the program's mode: a commit
// appends the changed pages to zsx.db-wal and syncs that one file), or a rollback journal deleted at each
// commit (the mode of older copies of the program; the bench can choose it, to compare the two).
enum class JournalMode { Wal, Delete };

// The shop's one database, an encrypted SQLite file. Every value goes into a statement as a bound
// parameter (`?` in the text, in order); dates bind as ISO text, an invalid QDate or QVariant() as NULL.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file with its password and checks that it really is this program's database.
    // A file that does not exist is created with the tables and the delivered rows. A file that
    // exists but cannot be opened (wrong password, damaged, not a database, not ours) is left as it
    // is and the call fails with a reason in *error. The connection writes ahead (JournalMode::Wal) from
    // its first write on when the file and its folder can be written; a read-only shop is read in
    // the mode its file has.
    bool OpenDatabase(const QString& path, const QString& password, QString* error = nullptr);
    // Closing moves every page written ahead into the file itself (a TRUNCATE checkpoint) and, when no
    // other connection has the file open, turns it back into a rollback-journal file with nothing beside
    // it: while the program is not running the shop is the one file zsx.db, which a read-only folder,
    // an older copy of the program or a copy taken of it opens as it is.
    void CloseDatabase();
    // The journal mode every later OpenDatabase of this process sets. The program never calls it;
    // qinglan-bench does, to time both modes.
    static void SetJournalMode(JournalMode mode);
    static JournalMode journalMode();
    bool isOpen() const { return m_db != nullptr; }
    // True while this connection writes ahead (WAL mode: from its first write on).
    bool writesAhead() const { return m_writesAhead; }
    QString path() const { return m_path; }
    // True when changes cannot be saved: the file or its folder (where the journal goes) is read-only.
    bool isReadOnly() const;

    // True once a statement of this connection failed because the file is damaged (a page that does
    // not decrypt or does not hold what it should); until the next OpenDatabase. The handler is called
    // the first time it happens, after the failed statement has returned its error.
    bool damageSeen() const { return m_damageSeen; }
    void setDamageHandler(std::function<void()> handler) { m_damageHandler = std::move(handler); }
    // Called once a statement finds the file in use by another connection (a check reading it
    // whole), before it waits for it (up to 5 s): the other reader can step aside.
    void setBusyHandler(std::function<void()> handler) { m_busyHandler = std::move(handler); }

    // A test's stand-in for the disk: called with each statement before it runs; a SQLite result code
    // other than 0 (SQLITE_FULL, SQLITE_READONLY …) fails the statement as the disk would have. Tests
    // use it to meet a full or read-only disk at a chosen statement; the program never sets it.
    using StatementGate = std::function<int(const QString& sql)>;
    void setStatementGate(StatementGate gate) { m_gate = std::move(gate); }

    ResultSet Query(const QString& sql, const QVariantList& params = {});
    bool Execute(const QString& sql, const QVariantList& params = {});
    // Runs one INSERT or UPDATE for many rows, prepared once: `nextRow` puts the values of the next row
    // into its (emptied) list and returns false when there are no rows left. Stops, false, at the first
    // row that fails; the statement is prepared after the first row is given, so a failure always comes
    // with a row in hand. Meant for large fills inside one transaction.
    bool ExecuteBatch(const QString& sql, const std::function<bool(QVariantList& values)>& nextRow);
    // Calls `each` with field 1 of every row, as ReadField reads it, as the statement steps, without
    // keeping the rows; stops early when it returns false. False when the statement fails.
    bool ForEachValue(const QString& sql, const QVariantList& params,
                      const std::function<bool(const QVariant& value)>& each);
    // The connection's state now, to tell whether the database may have changed since an earlier one.
    DatabaseStamp stamp();
    // Rows changed by the last successful Execute (or ExecuteBatch, all its rows together), and the id it
    // inserted.
    int changes() const { return m_changes; }
    qint64 lastInsertId() const { return m_lastInsertId; }
    QString lastError() const { return m_lastError; }
    // What kind of failure the last failed statement was: the disk full, the file read-only, damaged, in
    // use by another connection (Conflict), or another (Database).
    FailureKind lastFailureKind() const;
    // The failure of an operation whose statement just failed: its kind, the service's case and the reason
    // (what was being done and the database's error).
    template <typename Case>
    Failure failure(Case why, const QString& doing) const {
        return Failure::Of(lastFailureKind(), why, doing + QStringLiteral(": ") + m_lastError);
    }

    bool BeginTransaction();
    bool CommitTransaction();
    // Keeps lastError() and lastFailureKind() of the failure that led to it.
    bool RollbackTransaction();
    bool inTransaction() const { return m_inTransaction; }

    // The password of an existing file can be checked without keeping it open (restore, backups).
    static bool CheckDatabaseFile(const QString& path, const QString& password, QString* error = nullptr);
    // Reads every page of the file on a connection of its own, read-only (PRAGMA quick_check): seconds
    // on a large shop, so meant for a thread of its own or a file nobody uses. What was found wrong in
    // *detail.
    // When `stop` becomes true meanwhile, the check ends at once (its reads fail from then on), Unknown.
    static FileHealth CheckFileIntegrity(const QString& path, const QString& password,
                                         QString* detail = nullptr, const std::atomic<bool>* stop = nullptr);
    // The same check of a file that only the caller has and nobody changes while it runs (the copy a
    // backup checks): its pages are read from a mapping of the file, about twice as fast on a large shop.
    static FileHealth CheckPrivateCopy(const QString& path, const QString& password,
                                       QString* detail = nullptr);

private:
    static FileHealth checkIntegrity(const QString& path, const QString& password, QString* detail,
                                     const std::atomic<bool>* stop, const char* vfs);
    sqlite3_stmt* prepare(const QString& sql);
    bool bindAll(sqlite3_stmt* stmt, const QVariantList& params, const QString& sql);
    bool exec(const QString& sql, const QVariantList& params, ResultSet* out);
    void fail(const QString& what, int code = 0);
    void noteFailure(int code);
    void beginWritingAhead();
    static int onBusy(void* self, int count);

    sqlite3* m_db = nullptr;
    quint64 m_connection = 0;
    QString m_path;
    QString m_lastError;
    int m_lastCode = 0;  // SQLite's extended code of the last failure; 0 for a failure of our own
    int m_changes = 0;
    qint64 m_lastInsertId = 0;
    bool m_inTransaction = false;
    bool m_opening = false;
    bool m_damageSeen = false;
    bool m_writesAhead = false;  // in WAL mode: closing checkpoints
    bool m_wantsAhead = false;   // to be switched to WAL mode at the first write
    std::function<void()> m_damageHandler;
    std::function<void()> m_busyHandler;
    StatementGate m_gate;
};

// One operation that changes several rows: rolls back when it goes out of scope uncommitted.
class TransactionGuard {
public:
    explicit TransactionGuard(Database& db) : m_db(db), m_active(db.BeginTransaction()) {}
    ~TransactionGuard() {
        if (m_active) m_db.RollbackTransaction();
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    bool started() const { return m_active; }
    bool commit() {
        if (!m_active) return false;
        m_active = false;
        if (m_db.CommitTransaction()) return true;
        m_db.RollbackTransaction();
        return false;
    }
    void rollback() {
        if (m_active) m_db.RollbackTransaction();
        m_active = false;
    }

private:
    Database& m_db;
    bool m_active;
};
