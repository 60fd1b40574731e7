#include "accounts/Backup.h"

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <future>
#include <latch>
#include <optional>
#include <system_error>
#include <utility>

#include "data/Database.h"
#include "data/FileFailure.h"

namespace {

// The reasons a backup or a restore fails, as the operator reads them.
const QString kNoDatabase = QStringLiteral("找不到数据库文件");
const QString kNoTarget = QStringLiteral("没有给出备份文件的名字");
const QString kNoFolder = QStringLiteral("保存备份的文件夹不存在");
const QString kTargetIsDatabase = QStringLiteral("备份不能存成数据库文件本身");
const QString kTargetIsFolder = QStringLiteral("这个名字已被一个文件夹占用");
const QString kNoArchiveChosen = QStringLiteral("没有选择备份文件");
const QString kNoArchive = QStringLiteral("找不到备份文件");
const QString kCannotReadArchive = QStringLiteral("备份文件无法读取");
const QString kNotABackup = QStringLiteral("这个文件不是本系统的备份文件");
const QString kWrongContents =
    QStringLiteral("这个文件不是本系统的备份文件（里面应当只有一个数据库文件 zsx.db）");
const QString kDamagedArchive = QStringLiteral("备份文件已损坏");
const QString kTooLarge = QStringLiteral("备份文件已损坏（里面的数据库大得不正常）");
const QString kDatabaseUnusable = QStringLiteral("备份里的数据库打不开：不是本系统的数据，或已损坏");
const QString kDatabaseDamaged = QStringLiteral("备份里的数据库已损坏");
const QString kCannotCheck = QStringLiteral("无法检查备份里的数据库");
const QString kCannotReadDatabase = QStringLiteral("无法读取数据库文件");
const QString kDatabaseInUse = QStringLiteral("无法读取数据库文件：它一直被另一个程序占用着");
const QString kWrittenDamaged =
    QStringLiteral("写出的备份没有通过检查（数据不完整），已经删除；原来的备份没有改动");

// What could not be written, in the operator's words: said with the disk's trouble when it is known, else
// with its likely causes.
struct WriteTrouble {
    QString what;     // "无法写入备份文件"
    QString where;    // the folder that cannot be written: "备份文件夹"
    QString unknown;  // the likely causes: "（可能是磁盘已满或没有写入权限）"

    QString said(FailureKind kind) const {
        switch (kind) {
            case FailureKind::DiskFull:
                return what + QStringLiteral("：磁盘已满");
            case FailureKind::ReadOnly:
                return what + QStringLiteral("：") + where + QStringLiteral("不能写入（只读或没有写入权限）");
            default:
                return what + unknown;
        }
    }
};
const WriteTrouble kCannotWrite{QStringLiteral("无法写入备份文件"), QStringLiteral("备份文件夹"),
                                QStringLiteral("（可能是磁盘已满或没有写入权限）")};
const WriteTrouble kCannotUnpack{QStringLiteral("无法在程序文件夹中写入还原的数据"),
                                 QStringLiteral("程序文件夹"),
                                 QStringLiteral("（可能是磁盘已满或没有写入权限）")};
const WriteTrouble kCannotReplace{QStringLiteral("无法替换数据库文件"), QStringLiteral("程序文件夹"),
                                  QStringLiteral("（可能是文件正被其它程序占用或没有写入权限）")};

// What SQLite may keep beside a database file after a crash; a restored file must not inherit it.
constexpr std::array<const char*, 3> kSidecarSuffixes = {"-journal", "-wal", "-shm"};

// A failure: its kind and case, the operator's words as its value and the detail for the log.
Failure failWith(FailureKind kind, BackupCase why, const QString& reason, const QString& detail = QString()) {
    return Failure::Of(kind, why, detail.isEmpty() ? reason : detail, {reason});
}

// A file that could not be written: the kind from what the system said (errno), the words to match.
Failure notWritten(BackupCase why, const WriteTrouble& trouble, int systemError, const QString& detail) {
    const FailureKind kind = systemError != 0 ? FileFailureKind(systemError) : FailureKind::Database;
    // A folder that is not there was checked before; what is left is the disk's trouble.
    const FailureKind said = kind == FailureKind::NotFound ? FailureKind::Database : kind;
    return failWith(said, why, trouble.said(said), detail);
}

// The same for a file Qt failed to make or write; `systemError` is the errno taken right after the call.
Failure notWritten(BackupCase why, const WriteTrouble& trouble, const QFileDevice& file,
                   const QString& detail, int systemError = 0) {
    const FailureKind kind = FileFailureKind(file, systemError);
    const FailureKind said = kind == FailureKind::NotFound ? FailureKind::Database : kind;
    return failWith(said, why, trouble.said(said),
                    detail + QStringLiteral(": ") + FileFailureText(file, systemError));
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString zipErrorText(zip_t* archive) {
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// The errno behind libzip's last error on an archive, 0 when it was not the system's.
int zipSystemError(zip_t* archive) {
    zip_error_t* error = zip_get_error(archive);
    return zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
}

// A file that is removed when it goes out of scope, unless it was moved into place.
class TemporaryPath {
public:
    // Reserves a new, empty, hidden file beside `target` ("备份/.自动备份.bf.part-Ab12Cd").
    TemporaryPath(const QString& target, const QString& tag) {
        const QFileInfo info(target);
        QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                            tag + QStringLiteral("-XXXXXX"));
        file.setAutoRemove(false);
        errno = 0;
        if (file.open()) {
            m_path = file.fileName();
        } else {
            const int systemError = errno;
            m_failure = notWritten(BackupCase::NotWritten, kCannotWrite, file,
                                   QStringLiteral("no temporary file beside ") + target, systemError);
        }
    }
    ~TemporaryPath() {
        if (!m_path.isEmpty()) QFile::remove(m_path);
    }
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;

    bool ok() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    void release() { m_path.clear(); }
    // Why the file could not be made, as the failure of `why` said with `trouble`.
    Failure failure(BackupCase why, const WriteTrouble& trouble) const {
        Failure failure = m_failure;
        failure.code = int(why);
        failure.values = {trouble.said(failure.kind)};
        return failure;
    }

private:
    QString m_path;
    Failure m_failure;
};

// Makes what was written to a file, or the names in a folder, reach the disk. The errno of a failure in
// *systemError.
bool syncPath(const QString& path, bool directory = false, int* systemError = nullptr) {
    const int fd = ::open(native(path).constData(), O_RDONLY | (directory ? O_DIRECTORY : 0));
    if (fd < 0) {
        if (systemError) *systemError = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok && systemError) *systemError = errno;
    ::close(fd);
    return ok;
}

// Moves a file over another in one step: whoever looks sees the old file or the new, never neither. The
// system's words and errno of a failure in *detail and *systemError.
bool renameOver(const QString& from, const QString& to, QString* detail, int* systemError = nullptr) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(native(from).toStdString()),
                            std::filesystem::path(native(to).toStdString()), ec);
    if (ec && detail) *detail = QString::fromLocal8Bit(ec.message().c_str());
    if (ec && systemError) *systemError = ec.value();
    return !ec;
}

// Opens an archive and finds its one entry "zsx.db"; the reason when the file is not a backup of this
// program. Only the exact name passes: no folder part, no "..", no absolute path, no backslash and no
// other entry beside it.
Result<zip_t*> openBackupArchive(const QString& archivePath, zip_stat_t* entry) {
    int code = ZIP_ER_OK;
    zip_t* archive = zip_open(native(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        const QString detail = archivePath + QStringLiteral(": ") + zipErrorText(code);
        if (code == ZIP_ER_NOENT)
            return failWith(FailureKind::NotFound, BackupCase::NoArchive, kNoArchive, detail);
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            return failWith(FailureKind::Database, BackupCase::ArchiveUnreadable, kCannotReadArchive, detail);
        return failWith(FailureKind::Damaged, BackupCase::NotABackup,
                        code == ZIP_ER_NOZIP ? kNotABackup : kDamagedArchive, detail);
    }
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    const char* name = entries > 0 ? zip_get_name(archive, 0, ZIP_FL_ENC_RAW) : nullptr;
    if (entries != 1 || !name || qstrcmp(name, kBackupEntryName) != 0) {
        const QString detail = QStringLiteral("%1 holds %2 entries, the first named \"%3\"")
                                   .arg(archivePath)
                                   .arg(entries)
                                   .arg(QString::fromUtf8(name));
        zip_discard(archive);
        return failWith(FailureKind::Damaged, BackupCase::NotABackup, kWrongContents, detail);
    }
    zip_stat_init(entry);
    if (zip_stat_index(archive, 0, 0, entry) != 0 || !(entry->valid & ZIP_STAT_SIZE)) {
        const QString detail = archivePath + QStringLiteral(": ") + zipErrorText(archive);
        zip_discard(archive);
        return failWith(FailureKind::Damaged, BackupCase::NotABackup, kDamagedArchive, detail);
    }
    if ((entry->valid & ZIP_STAT_ENCRYPTION_METHOD) && entry->encryption_method != ZIP_EM_NONE) {
        zip_discard(archive);
        return failWith(FailureKind::Damaged, BackupCase::NotABackup, kNotABackup,
                        archivePath + QStringLiteral(": the entry is encrypted"));
    }
    return archive;
}

// Unpacks the archive's entry into `target` (an existing, empty file), checking its size and CRC.
Result<> unpackEntry(zip_t* archive, const zip_stat_t& entry, const QString& target,
                     const std::function<void(double)>& progress) {
    // An entry cannot hold more than its packed bytes give: a stored one exactly them, a deflated one at
    // most 1,032 bytes for each (deflate's limit); a size beyond that is a damaged or forged archive.
    const bool packedKnown = (entry.valid & ZIP_STAT_COMP_SIZE) && (entry.valid & ZIP_STAT_COMP_METHOD);
    const zip_uint64_t packedLimit = !packedKnown ? zip_uint64_t(kMaxRestoredDatabaseBytes)
                                     : entry.comp_method == ZIP_CM_STORE ? entry.comp_size
                                                                         : entry.comp_size * 1032 + 1024;
    if (entry.size > zip_uint64_t(kMaxRestoredDatabaseBytes) || entry.size > packedLimit)
        return failWith(FailureKind::Damaged, BackupCase::NotABackup, kTooLarge,
                        QStringLiteral("the entry says it holds %1 bytes").arg(entry.size));
    QFile out(target);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return notWritten(BackupCase::NotUnpacked, kCannotUnpack, out, target, errno);
    zip_file_t* in = zip_fopen_index(archive, 0, 0);
    if (!in)
        return failWith(FailureKind::Damaged, BackupCase::NotABackup, kDamagedArchive, zipErrorText(archive));
    std::array<char, 64 * 1024> buffer;
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
        if (got < 0) {  // unreadable data or a wrong checksum
            const QString detail = QString::fromLocal8Bit(zip_file_strerror(in));
            zip_fclose(in);
            return failWith(FailureKind::Damaged, BackupCase::NotABackup, kDamagedArchive, detail);
        }
        if (got == 0) break;
        total += zip_uint64_t(got);
        if (progress && entry.size > 0) progress(double(total) / double(entry.size));
        if (total > entry.size) {
            zip_fclose(in);
            return failWith(FailureKind::Damaged, BackupCase::NotABackup, kDamagedArchive,
                            QStringLiteral("the entry is longer than it says"));
        }
        errno = 0;
        if (out.write(buffer.data(), got) != got) {
            const int systemError = errno;
            zip_fclose(in);
            return notWritten(BackupCase::NotUnpacked, kCannotUnpack, out, target, systemError);
        }
    }
    if (zip_fclose(in) != 0 || total != entry.size)
        return failWith(FailureKind::Damaged, BackupCase::NotABackup, kDamagedArchive,
                        QStringLiteral("the entry ends early or its checksum is wrong"));
    errno = 0;
    if (!out.flush()) return notWritten(BackupCase::NotUnpacked, kCannotUnpack, out, target, errno);
    if (::fsync(out.handle()) != 0) {
        const int systemError = errno;
        return notWritten(BackupCase::NotUnpacked, kCannotUnpack, systemError,
                          target + QStringLiteral(": ") + qt_error_string(systemError));
    }
    out.close();
    return Done{};
}

// libzip's report of how far zip_close has come.
void reportZipProgress(zip_t*, double done, void* state) {
    (*static_cast<const BackupProgress*>(state))(done);
}

std::function<void(BackupStep, const QString&)> g_writtenHook;

// How long the snapshot's connection waits for a writer that holds the file (its commit) to finish, and
// how often it looks again meanwhile. A writer lets go between its transactions only for moments; SQLite's
// own waits grow to 100 ms between looks and can miss them for seconds when another program writes one
// transaction after another.
constexpr int kSnapshotBusyMs = 10000;
constexpr int kSnapshotLookMs = 1;

int snapshotBusy(void*, int count) {
    if (count >= kSnapshotBusyMs / kSnapshotLookMs) return 0;
    sqlite3_sleep(kSnapshotLookMs);
    return 1;
}

// A part of a backup's progress: `done` of the part from `from` to `to` of the whole.
BackupProgress progressPart(const BackupProgress& progress, double from, double to) {
    if (!progress) return {};
    return [&progress, from, to](double done) { progress(from + (to - from) * done); };
}

// Copies the whole of `in` (from its start) into the file `outPath`, emptied first; false with the errno
// in *systemError and which side failed in *reading.
bool copyContents(int in, qint64 size, const QString& outPath, const BackupProgress& progress,
                  int* systemError, bool* reading) {
    *reading = false;
    const int out = ::open(native(outPath).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        *systemError = errno;
        return false;
    }
    constexpr qint64 kChunk = qint64(8) << 20;
    QByteArray buffer;
    bool inKernel = true;  // copy_file_range, until the system says it cannot
    off_t inAt = 0;
    qint64 copied = 0;
    bool ok = true;
    while (ok && copied < size) {
        const size_t want = size_t(qMin(kChunk, size - copied));
        ssize_t n = -1;
        if (inKernel) {
            off_t outAt = off_t(copied);
            n = ::copy_file_range(in, &inAt, out, &outAt, want, 0);
            if (n < 0 && copied == 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                inKernel = false;
                continue;
            }
            // An error here may be either side's; the disk's words are the likelier.
        } else {
            buffer.resize(qsizetype(want));
            n = ::pread(in, buffer.data(), want, off_t(copied));
            if (n < 0) *reading = true;
            if (n > 0) {
                qsizetype written = 0;
                while (written < n) {
                    const ssize_t w = ::write(out, buffer.constData() + written, size_t(n - written));
                    if (w < 0) {
                        n = -1;
                        break;
                    }
                    written += w;
                }
            }
        }
        if (n < 0) {
            *systemError = errno;
            ok = false;
        } else if (n == 0) {
            // The file is shorter than it was when the lock was taken: nobody may shorten it meanwhile.
            *systemError = 0;
            *reading = true;
            ok = false;
        } else {
            copied += n;
            if (!inKernel) inAt = off_t(copied);
            if (progress) progress(double(copied) / double(size));
        }
    }
    if (::close(out) != 0 && ok) {
        *systemError = errno;
        ok = false;
    }
    return ok;
}

// The kind of trouble SQLite's code says: in use, damaged or another.
FailureKind sqliteKind(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return FailureKind::Conflict;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return FailureKind::Damaged;
        default:
            return FailureKind::Database;
    }
}

// How long a backup of a file written ahead waits for the readers of older states (another copy's
// integrity check, an export) that keep its last pages out of the file itself, and how often it tries.
constexpr int kBackfillWaitMs = 10000;
constexpr int kBackfillLookMs = 5;

// Runs one statement to its end on a connection; SQLite's code.
int run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The read that takes the lock of a transaction begun (the first page read), and the mode it found.
int readFirstPage(sqlite3* db, bool* writesAhead) {
    sqlite3_stmt* read = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &read, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(read) == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
    sqlite3_finalize(read);
    if (rc != SQLITE_OK || !writesAhead) return rc;
    sqlite3_stmt* mode = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode) == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
    if (rc == SQLITE_OK)
        *writesAhead = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
    sqlite3_finalize(mode);
    return rc;
}

// With the file written ahead and its write lock held (no page can be appended meanwhile): moves every
// page of zsx.db-wal into the file itself from a second connection (a PASSIVE checkpoint, which needs no
// write lock) until none is left, so that the file alone is the last committed state. A reader of an older
// state keeps the pages after it out until it ends: tried again for a bounded time, then SQLITE_BUSY.
int backfillEverything(const QString& databasePath, const QString& password, QString* detail) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(native(databasePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray key = password.toUtf8();
        rc = sqlite3_key(db, key.constData(), int(key.size()));
    }
    // A page read opens the connection's view of zsx.db-wal, which the checkpoint works on.
    if (rc == SQLITE_OK) rc = readFirstPage(db, nullptr);
    int frames = -1, backfilled = -1;
    for (int waited = 0; rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY; waited += kBackfillLookMs) {
        rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &backfilled);
        if (rc == SQLITE_OK && frames == backfilled) break;
        if (waited >= kBackfillWaitMs) {
            rc = SQLITE_BUSY;
            break;
        }
        sqlite3_sleep(kBackfillLookMs);
    }
    if (rc != SQLITE_OK && detail)
        *detail =
            QStringLiteral("%1 of %2 pages written ahead moved into the file: %3")
                .arg(backfilled)
                .arg(frames)
                .arg(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_close_v2(db);
    return rc;
}

// What is done with the database file while it is one committed state: `in` reads it from its start, `size`
// is its length under the lock.
using LockedWork = std::function<Result<>(int in, qint64 size)>;

// Runs `work` on the database file as one committed state, while a connection of its own, keyed
// with the password, keeps every writer — of this process or another — from changing it; a writer waits
// until the work is done. In rollback-journal mode that connection's read transaction (a SHARED lock) is
// enough. A file written ahead is not the whole state alone: the connection holds the write lock instead
// (BEGIN IMMEDIATE: no page can be appended meanwhile), every page of zsx.db-wal is moved into the file
// (backfillEverything), and then the file alone is read. With `lockRequired` false (a file known to be
// damaged, kept as it lies) a file that cannot be read through SQLite is read without the lock.
Result<> underSnapshotLock(const QString& databasePath, const QString& password, bool lockRequired,
                           const LockedWork& work) {
    // Opened before the lock is taken and closed only after it was let go: closing any descriptor of a file
    // drops every POSIX lock this process holds on it, SQLite's too.
    const int in = ::open(native(databasePath).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int systemError = errno;
        return failWith(systemError == ENOENT ? FailureKind::NotFound : FailureKind::Database,
                        systemError == ENOENT ? BackupCase::NoDatabase : BackupCase::NotWritten,
                        systemError == ENOENT ? kNoDatabase : kCannotReadDatabase,
                        databasePath + QStringLiteral(": ") + qt_error_string(systemError));
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(native(databasePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray key = password.toUtf8();
        rc = sqlite3_key(db, key.constData(), int(key.size()));
    }
    bool writesAhead = false;
    if (rc == SQLITE_OK) {
        sqlite3_busy_handler(db, snapshotBusy, nullptr);
        rc = run(db, "BEGIN");
    }
    // The first page read takes the SHARED lock, kept until the transaction ends.
    if (rc == SQLITE_OK) rc = readFirstPage(db, &writesAhead);
    QString backfill;
    if (rc == SQLITE_OK && writesAhead) {
        // A file written ahead: the write lock instead, then its pages into the file.
        run(db, "COMMIT");
        rc = run(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) {
            rc = backfillEverything(databasePath, password, &backfill);
            if (rc != SQLITE_OK) run(db, "ROLLBACK");
        }
    }
    const bool locked = rc == SQLITE_OK;
    auto release = [&] {
        if (db) {
            if (locked) run(db, "COMMIT");
            sqlite3_close_v2(db);
            db = nullptr;
        }
    };
    if (!locked && lockRequired) {
        const QString detail = databasePath + QStringLiteral(": ") +
                               (!backfill.isEmpty() ? backfill
                                : db                ? QString::fromUtf8(sqlite3_errmsg(db))
                                                    : QString::fromUtf8(sqlite3_errstr(rc)));
        release();
        ::close(in);
        const FailureKind kind = sqliteKind(rc);
        return failWith(kind, BackupCase::NotWritten,
                        kind == FailureKind::Conflict ? kDatabaseInUse : kCannotReadDatabase, detail);
    }
    struct stat info {};
    const Result<> done = ::fstat(in, &info) == 0
                              ? work(in, qint64(info.st_size))
                              : failWith(FailureKind::Database, BackupCase::NotWritten, kCannotReadDatabase,
                                         databasePath + QStringLiteral(": ") + qt_error_string(errno));
    release();
    ::close(in);
    return done;
}

// Copies the database file to `copyPath` as one committed state (underSnapshotLock).
Result<> copySnapshot(const QString& databasePath, const QString& password, const QString& copyPath,
                      bool lockRequired, const BackupProgress& progress) {
    return underSnapshotLock(databasePath, password, lockRequired, [&](int in, qint64 size) -> Result<> {
        int systemError = 0;
        bool reading = false;
        if (copyContents(in, size, copyPath, progress, &systemError, &reading)) return Done{};
        if (reading)
            return failWith(FailureKind::Database, BackupCase::NotWritten, kCannotReadDatabase,
                            databasePath + QStringLiteral(": ") + qt_error_string(systemError));
        return notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                          copyPath + QStringLiteral(": ") + qt_error_string(systemError));
    });
}

Failure writtenDamaged(const QString& archivePath, const QString& detail) {
    return failWith(FailureKind::Damaged, BackupCase::WrittenDamaged, kWrittenDamaged,
                    archivePath + QStringLiteral(": ") + detail);
}

// The snapshot must open with the password, hold this program's tables and pass quick_check.
Result<> checkSnapshot(const QString& copyPath, const QString& password, const QString& archivePath) {
    QString detail;
    Result<> checked = Done{};
    if (!Database::CheckDatabaseFile(copyPath, password, &detail)) {
        checked = writtenDamaged(archivePath, QStringLiteral("the copy does not open: ") + detail);
    } else {
        switch (Database::CheckPrivateCopy(copyPath, password, &detail)) {
            case FileHealth::Intact:
                break;
            case FileHealth::Damaged:
                checked =
                    writtenDamaged(archivePath, QStringLiteral("the copy fails quick_check: ") + detail);
                break;
            case FileHealth::Unknown:
                checked = failWith(
                    FailureKind::Database, BackupCase::NotWritten, kCannotWrite.said(FailureKind::Database),
                    archivePath + QStringLiteral(": the copy could not be checked: ") + detail);
                break;
        }
    }
    for (const char* suffix : kSidecarSuffixes) QFile::remove(copyPath + QLatin1String(suffix));
    return checked;
}

// Reads the archive's one entry back whole (libzip checks its CRC at the end) and compares it byte for
// byte with the file it was packed from.
Result<> checkArchive(const QString& packedPath, const QString& copyPath, const QString& archivePath,
                      const BackupProgress& progress) {
    zip_stat_t entry;
    const Result<zip_t*> opened = openBackupArchive(packedPath, &entry);
    if (!opened.ok()) return writtenDamaged(archivePath, opened.failure().reason);
    zip_t* archive = opened.value();
    QFile copy(copyPath);
    if (!copy.open(QIODevice::ReadOnly)) {
        zip_discard(archive);
        return failWith(FailureKind::Database, BackupCase::NotWritten,
                        kCannotWrite.said(FailureKind::Database),
                        copyPath + QStringLiteral(": ") + copy.errorString());
    }
    const qint64 size = copy.size();
    QString trouble;
    if (!(entry.valid & ZIP_STAT_SIZE) || qint64(entry.size) != size)
        trouble = QStringLiteral("the entry holds %1 bytes, the copy %2").arg(entry.size).arg(size);
    zip_file_t* in = trouble.isEmpty() ? zip_fopen_index(archive, 0, 0) : nullptr;
    if (trouble.isEmpty() && !in) trouble = zipErrorText(archive);
    if (in) {
        constexpr qint64 kChunk = qint64(1) << 20;
        QByteArray packed(kChunk, Qt::Uninitialized);
        qint64 total = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in, packed.data(), zip_uint64_t(kChunk));
            if (n < 0) {
                trouble = QString::fromLocal8Bit(zip_file_strerror(in));
                break;
            }
            if (n == 0) break;
            const QByteArray original = copy.read(n);
            if (original.size() != n || memcmp(original.constData(), packed.constData(), size_t(n)) != 0) {
                trouble = QStringLiteral("the entry differs from the copy near byte %1").arg(total);
                break;
            }
            total += n;
            if (progress && size > 0) progress(double(total) / double(size));
        }
        if (zip_fclose(in) != 0 && trouble.isEmpty())
            trouble = QStringLiteral("the entry's checksum is wrong");
        if (trouble.isEmpty() && total != size)
            trouble = QStringLiteral("the entry ends after %1 of %2 bytes").arg(total).arg(size);
    }
    zip_discard(archive);
    if (!trouble.isEmpty())
        return writtenDamaged(archivePath, QStringLiteral("the archive written: ") + trouble);
    return Done{};
}

// An archive written straight from the database file (CopyCheck::Bytes): the zip format's one stored entry
// "zsx.db" between its local header and the central directory, as libzip writes and reads it. Written here
// because libzip copies an entry 8 KB at a time through its own layers, seconds on a file of GBs. The plain
// format, without zip64: for a file up to 4 GB.
constexpr qint64 kEntryNameBytes = qint64(sizeof(kBackupEntryName)) - 1;
constexpr qint64 kLocalHeaderBytes = 30 + kEntryNameBytes;
constexpr qint64 kDirectoryBytes = 46 + kEntryNameBytes + 22;  // its one entry and the end record
constexpr qint64 kLargestStraight = qint64(0xffffffffu) - kLocalHeaderBytes - kDirectoryBytes;

struct StoredEntry {
    quint32 crc = 0;
    quint32 size = 0;
    quint16 time = 0;  // MS-DOS time and date, as zip keeps them
    quint16 date = 0;
};

void put16(QByteArray& bytes, quint32 value) {
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

void put32(QByteArray& bytes, quint32 value) {
    put16(bytes, value & 0xffff);
    put16(bytes, value >> 16);
}

QByteArray localHeader(const StoredEntry& entry) {
    QByteArray bytes;
    put32(bytes, 0x04034b50);
    put16(bytes, 10);  // the version needed to extract a stored entry
    put16(bytes, 0);   // no flags
    put16(bytes, ZIP_CM_STORE);
    put16(bytes, entry.time);
    put16(bytes, entry.date);
    put32(bytes, entry.crc);
    put32(bytes, entry.size);  // packed
    put32(bytes, entry.size);  // unpacked
    put16(bytes, quint32(kEntryNameBytes));
    put16(bytes, 0);  // no extra field
    bytes.append(kBackupEntryName, kEntryNameBytes);
    return bytes;
}

// The central directory of the one entry and the end record after it.
QByteArray directory(const StoredEntry& entry) {
    QByteArray bytes;
    put32(bytes, 0x02014b50);
    put16(bytes, 0x0300 | 20);  // made on Unix, format 2.0
    put16(bytes, 10);
    put16(bytes, 0);
    put16(bytes, ZIP_CM_STORE);
    put16(bytes, entry.time);
    put16(bytes, entry.date);
    put32(bytes, entry.crc);
    put32(bytes, entry.size);
    put32(bytes, entry.size);
    put16(bytes, quint32(kEntryNameBytes));
    put16(bytes, 0);  // extra field
    put16(bytes, 0);  // comment
    put16(bytes, 0);  // disk
    put16(bytes, 0);  // internal attributes
    put32(bytes, quint32(S_IFREG | S_IRUSR | S_IWUSR) << 16);
    put32(bytes, 0);  // where the local header is
    bytes.append(kBackupEntryName, kEntryNameBytes);
    put32(bytes, 0x06054b50);
    put16(bytes, 0);
    put16(bytes, 0);
    put16(bytes, 1);
    put16(bytes, 1);
    put32(bytes, quint32(46 + kEntryNameBytes));
    put32(bytes, quint32(kLocalHeaderBytes) + entry.size);
    put16(bytes, 0);  // no comment
    return bytes;
}

StoredEntry entryOfNow(qint64 size) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    StoredEntry entry;
    entry.size = quint32(size);
    entry.time = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    entry.date = quint16((qMax(0, day.year() - 1980) << 9) | (day.month() << 5) | day.day());
    return entry;
}

// Writes all of `bytes` at `at`; the errno of a failure in *systemError.
bool writeAt(int fd, const char* bytes, qint64 count, qint64 at, int* systemError) {
    while (count > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size_t(count), off_t(at));
        if (written < 0) {
            if (errno == EINTR) continue;
            *systemError = errno;
            return false;
        }
        bytes += written;
        count -= written;
        at += written;
    }
    return true;
}

// How much is read and written at once; each piece written is handed to the disk at once
// (sync_file_range), so that the final fsync has little left to wait for.
constexpr qint64 kPiece = qint64(8) << 20;

// Writes the archive of `size` bytes of `in` into `outPath` (an empty file), the entry's CRC computed from
// the bytes on the way; the entry in *entry.
Result<> packStraight(int in, qint64 size, const QString& databasePath, const QString& outPath,
                      const BackupProgress& progress, StoredEntry* entry) {
    *entry = entryOfNow(size);
    const int out = ::open(native(outPath).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    int systemError = errno;
    bool ok = out >= 0;
    bool reading = false;
    QByteArray piece(qsizetype(qMin(kPiece, qMax<qint64>(size, 1))), Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    qint64 copied = 0;
    while (ok && copied < size) {
        const ssize_t got =
            ::pread(in, piece.data(), size_t(qMin<qint64>(piece.size(), size - copied)), off_t(copied));
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            // Nothing read before the end: the file is shorter than under the lock, which nobody may do.
            systemError = got < 0 ? errno : 0;
            reading = true;
            ok = false;
            break;
        }
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(piece.constData()), size_t(got));
        ok = writeAt(out, piece.constData(), got, kLocalHeaderBytes + copied, &systemError);
        if (ok) ::sync_file_range(out, off_t(kLocalHeaderBytes + copied), off_t(got), SYNC_FILE_RANGE_WRITE);
        copied += got;
        if (progress && size > 0) progress(double(copied) / double(size));
    }
    entry->crc = quint32(crc);
    if (ok) {
        const QByteArray end = directory(*entry);
        const QByteArray header = localHeader(*entry);
        ok = writeAt(out, end.constData(), end.size(), kLocalHeaderBytes + size, &systemError) &&
             writeAt(out, header.constData(), header.size(), 0, &systemError);
    }
    if (out >= 0 && ::close(out) != 0 && ok) {
        systemError = errno;
        ok = false;
    }
    if (ok) return Done{};
    if (reading)
        return failWith(FailureKind::Database, BackupCase::NotWritten, kCannotReadDatabase,
                        databasePath + QStringLiteral(": ") +
                            (systemError ? qt_error_string(systemError) : QStringLiteral("ends early")));
    return notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                      outPath + QStringLiteral(": ") + qt_error_string(systemError));
}

// Reads the archive packStraight wrote back whole: libzip must find its one entry with the size and CRC
// computed from the database file, and the file must hold exactly the header, the entry's bytes with that
// CRC and the directory. Meanwhile what is read is copied into `copyPath` (an empty file) when one is given,
// which reaches the disk: its own result in *copied (a copy that fails takes nothing from the archive).
Result<> readBackStraight(const QString& packedPath, const StoredEntry& written, const QString& archivePath,
                          const QString& copyPath, Result<>* copied, const BackupProgress& progress) {
    zip_stat_t listed;
    const Result<zip_t*> opened = openBackupArchive(packedPath, &listed);
    if (!opened.ok()) return writtenDamaged(archivePath, opened.failure().reason);
    zip_discard(opened.value());
    if (!(listed.valid & ZIP_STAT_CRC) || !(listed.valid & ZIP_STAT_COMP_SIZE) || listed.crc != written.crc ||
        listed.size != written.size || listed.comp_size != written.size || listed.comp_method != ZIP_CM_STORE)
        return writtenDamaged(archivePath, QStringLiteral("the archive's directory lists %1 bytes, CRC %2, "
                                                          "where %3 bytes with CRC %4 were written")
                                               .arg(listed.size)
                                               .arg(listed.crc, 8, 16, QLatin1Char('0'))
                                               .arg(written.size)
                                               .arg(written.crc, 8, 16, QLatin1Char('0')));
    const QByteArray header = localHeader(written);
    const QByteArray end = directory(written);
    const qint64 dataEnd = kLocalHeaderBytes + written.size;
    const qint64 total = dataEnd + end.size();

    const int in = ::open(native(packedPath).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failWith(FailureKind::Database, BackupCase::NotWritten,
                        kCannotWrite.said(FailureKind::Database),
                        packedPath + QStringLiteral(": ") + qt_error_string(errno));
    int out = copyPath.isEmpty() ? -1 : ::open(native(copyPath).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    auto copyFailed = [&](int systemError) {
        *copied = notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                             copyPath + QStringLiteral(": ") + qt_error_string(systemError));
        if (out >= 0) ::close(out);
        out = -1;
    };
    if (!copyPath.isEmpty() && out < 0) copyFailed(errno);

    QByteArray piece(qsizetype(qMin(kPiece, total)), Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    QString trouble;
    qint64 at = 0;
    for (;;) {
        const ssize_t got = ::pread(in, piece.data(), size_t(piece.size()), off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            trouble = qt_error_string(errno);
            break;
        }
        if (got == 0) break;
        if (at + got > total) {
            trouble = QStringLiteral("the archive is longer than written");
            break;
        }
        const char* bytes = piece.constData();
        // The parts of this piece that are the header, the entry and the directory.
        const qint64 headerTo = qMin<qint64>(at + got, kLocalHeaderBytes);
        if (at < headerTo && memcmp(bytes, header.constData() + at, size_t(headerTo - at)) != 0)
            trouble = QStringLiteral("the local header differs from the one written");
        const qint64 dataFrom = qMax(at, kLocalHeaderBytes), dataTo = qMin(at + got, dataEnd);
        if (dataFrom < dataTo)
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes + (dataFrom - at)),
                          size_t(dataTo - dataFrom));
        const qint64 endFrom = qMax(at, dataEnd);
        if (endFrom < at + got && memcmp(bytes + (endFrom - at), end.constData() + (endFrom - dataEnd),
                                         size_t(at + got - endFrom)) != 0)
            trouble = QStringLiteral("the directory differs from the one written");
        if (!trouble.isEmpty()) break;
        int systemError = 0;
        if (out >= 0) {
            if (writeAt(out, bytes, got, at, &systemError))
                ::sync_file_range(out, off_t(at), off_t(got), SYNC_FILE_RANGE_WRITE);
            else
                copyFailed(systemError);
        }
        at += got;
        if (progress) progress(double(at) / double(total));
    }
    ::close(in);
    if (trouble.isEmpty() && at != total)
        trouble = QStringLiteral("the archive ends after %1 of %2 bytes").arg(at).arg(total);
    if (trouble.isEmpty() && quint32(crc) != written.crc)
        trouble = QStringLiteral("the entry's bytes read back give CRC %1, the database file's %2")
                      .arg(quint32(crc), 8, 16, QLatin1Char('0'))
                      .arg(written.crc, 8, 16, QLatin1Char('0'));
    if (out >= 0) {
        int systemError = 0;
        if (trouble.isEmpty() && ::fsync(out) != 0) systemError = errno;
        if (::close(out) != 0 && systemError == 0) systemError = errno;
        out = -1;
        if (trouble.isEmpty() && systemError != 0) copyFailed(systemError);
    }
    if (!trouble.isEmpty())
        return writtenDamaged(archivePath, QStringLiteral("the archive written: ") + trouble);
    return Done{};
}

// checkSnapshot on a thread of its own, started at once; result() waits for its answer. The copy is the
// check's to remove: once the check is done and the caller has let it go (letGo(), or the end of the
// object), it goes on that thread, while the caller puts the backup in place (removing a large file takes
// its time). The end of the object waits for both.
class SnapshotCheck {
public:
    SnapshotCheck(QString copyPath, QString password, QString archivePath)
        : m_thread(std::move(copyPath), std::move(password), std::move(archivePath)),
          m_answer(m_thread.answer.get_future()) {
        m_thread.start();
    }
    ~SnapshotCheck() {
        letGo();
        m_thread.wait();
    }
    SnapshotCheck(const SnapshotCheck&) = delete;
    SnapshotCheck& operator=(const SnapshotCheck&) = delete;

    Result<> result() { return m_answer.get(); }
    // The caller reads the copy no more.
    void letGo() {
        if (m_letGo) return;
        m_letGo = true;
        m_thread.released.count_down();
    }

private:
    struct Worker final : QThread {
        Worker(QString copyPath, QString password, QString archivePath)
            : copy(std::move(copyPath)), key(std::move(password)), archive(std::move(archivePath)) {}
        void run() override {
            answer.set_value(checkSnapshot(copy, key, archive));
            released.wait();
            QFile::remove(copy);
        }
        QString copy, key, archive;
        std::promise<Result<>> answer;
        std::latch released{1};
    };
    Worker m_thread;
    std::future<Result<>> m_answer;
    bool m_letGo = false;
};

// Where a backup also puts a copy of itself (the dated copy of the automatic backup), and how that went.
struct AlsoCopy {
    QString path;
    Result<> written = Done{};
};

Result<> writeArchive(const QString& databasePath, const QString& archivePath, const QString& password,
                      bool checked, const BackupProgress& progress, AlsoCopy* also = nullptr,
                      CopyCheck check = CopyCheck::Pages);
Result<> writeStraight(const QString& databasePath, const QString& archivePath, const QString& password,
                       const BackupProgress& progress, AlsoCopy* also, bool* tooLarge);
Result<> putInPlace(TemporaryPath& temporary, const QString& archivePath,
                    std::optional<TemporaryPath>& second, AlsoCopy* also);
Result<> copyWhole(const QString& from, const QString& to, const QString& named);

}  // namespace

void SetBackupWrittenHook(std::function<void(BackupStep step, const QString& path)> hook) {
    g_writtenHook = std::move(hook);
}

Result<> WriteBackup(const QString& databasePath, const QString& archivePath, const QString& password,
                     const BackupProgress& progress) {
    return writeArchive(databasePath, archivePath, password, true, progress);
}

namespace {

// A backup: the snapshot under the read lock, its check (unless `checked` is false: a damaged file kept as
// it lies), the archive packed from it and read back, then renamed into place; or, for a file that passed
// its check (CopyCheck::Bytes), the archive written straight from the file (writeStraight).
Result<> writeArchive(const QString& databasePath, const QString& archivePath, const QString& password,
                      bool checked, const BackupProgress& progress, AlsoCopy* also, CopyCheck check) {
    const QFileInfo source(databasePath);
    const QFileInfo target(archivePath);
    if (!source.isFile())
        return failWith(FailureKind::NotFound, BackupCase::NoDatabase, kNoDatabase, databasePath);
    if (archivePath.isEmpty()) return failWith(FailureKind::Refused, BackupCase::NoTarget, kNoTarget);
    if (!target.absoluteDir().exists())
        return failWith(FailureKind::NotFound, BackupCase::NoFolder, kNoFolder, target.absolutePath());
    if (target.isDir())
        return failWith(FailureKind::Refused, BackupCase::TargetIsFolder, kTargetIsFolder, archivePath);
    if (target.exists() && target.canonicalFilePath() == source.canonicalFilePath())
        return failWith(FailureKind::Refused, BackupCase::TargetIsDatabase, kTargetIsDatabase, archivePath);
    if (checked && check == CopyCheck::Bytes && source.size() <= kLargestStraight) {
        bool tooLarge = false;  // grown beyond the plain zip format meanwhile
        const Result<> straight =
            writeStraight(databasePath, archivePath, password, progress, also, &tooLarge);
        if (!tooLarge) return straight;
    }

    // The snapshot goes beside the archive: the backup folder has room for the archive, and the program
    // folder must not get files SQLite could take for its own.
    TemporaryPath snapshot(archivePath, QStringLiteral("copy"));
    if (!snapshot.ok()) return snapshot.failure(BackupCase::NotWritten, kCannotWrite);
    const QString copyPath = snapshot.path();
    const Result<> copied =
        copySnapshot(databasePath, password, copyPath, checked, progressPart(progress, 0, 0.3));
    if (!copied.ok()) return copied;
    if (g_writtenHook) g_writtenHook(BackupStep::Copied, copyPath);
    // The check reads every page of the copy: seconds on a large shop. It runs on a thread of its own while
    // the archive is packed and read back here; its result is awaited before anything is put in place. From
    // then on the copy is the check's to remove (see SnapshotCheck).
    std::optional<SnapshotCheck> checking;
    if (checked) {
        checking.emplace(copyPath, password, archivePath);
        snapshot.release();
    }
    if (progress) progress(0.3);

    TemporaryPath temporary(archivePath, QStringLiteral("part"));
    if (!temporary.ok()) return temporary.failure(BackupCase::NotWritten, kCannotWrite);
    int code = ZIP_ER_OK;
    zip_t* archive = zip_open(native(temporary.path()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        const int systemError = errno;
        return notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                          temporary.path() + QStringLiteral(": ") + zipErrorText(code));
    }
    zip_source_t* file = zip_source_file(archive, native(copyPath).constData(), 0, -1);
    const zip_int64_t index = file ? zip_file_add(archive, kBackupEntryName, file, 0) : -1;
    if (index < 0) {
        const QString detail = copyPath + QStringLiteral(": ") + zipErrorText(archive);
        if (file) zip_source_free(file);
        zip_discard(archive);
        return failWith(FailureKind::Database, BackupCase::NotWritten,
                        kCannotWrite.said(FailureKind::Database), detail);
    }
    // Stored as it is: encrypted pages would not compress.
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
        const QString detail = zipErrorText(archive);
        zip_discard(archive);
        return failWith(FailureKind::Database, BackupCase::NotWritten,
                        kCannotWrite.said(FailureKind::Database), detail);
    }
    const BackupProgress packing = progressPart(progress, 0.3, 0.6);
    if (packing)
        zip_register_progress_callback_with_state(archive, 0.01, reportZipProgress, nullptr,
                                                  const_cast<BackupProgress*>(&packing));
    if (zip_close(archive) != 0) {  // libzip writes the whole archive here
        const QString detail = archivePath + QStringLiteral(": ") + zipErrorText(archive);
        // Only a write of the archive tells about the disk; a copy that could not be read is not the
        // backup folder's fault.
        const int zipCode = zip_error_code_zip(zip_get_error(archive));
        const bool writing = zipCode == ZIP_ER_WRITE || zipCode == ZIP_ER_TMPOPEN ||
                             zipCode == ZIP_ER_RENAME || zipCode == ZIP_ER_CLOSE;
        const int systemError = writing ? zipSystemError(archive) : 0;
        zip_discard(archive);
        return notWritten(BackupCase::NotWritten, kCannotWrite, systemError, detail);
    }
    if (g_writtenHook) g_writtenHook(BackupStep::Packed, temporary.path());

    // Read back what was written before it replaces anything; meanwhile the check of the copy goes on, and
    // so does everything that needs no answer from it: the archive reaches the disk, the second copy is made.
    const Result<> readBack =
        checkArchive(temporary.path(), copyPath, archivePath, progressPart(progress, 0.6, 0.8));
    if (checking) checking->letGo();
    if (!readBack.ok()) return readBack;
    int systemError = 0;
    if (!syncPath(temporary.path(), false, &systemError))
        return notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                          temporary.path() + QStringLiteral(": ") + qt_error_string(systemError));
    std::optional<TemporaryPath> second;
    if (also) {
        second.emplace(also->path, QStringLiteral("part"));
        also->written = second->ok() ? copyWhole(temporary.path(), second->path(), also->path)
                                     : Result<>(second->failure(BackupCase::NotWritten, kCannotWrite));
    }
    if (progress) progress(0.9);
    if (checking) {
        const Result<> copyChecked = checking->result();
        if (!copyChecked.ok()) return copyChecked;
    }

    const Result<> placed = putInPlace(temporary, archivePath, second, also);
    if (placed.ok() && progress) progress(1.0);
    return placed;
}

// The archive checked and synced under its temporary name renamed into place, then its second copy (the
// dated one) when that was written; the folder's names reach the disk.
Result<> putInPlace(TemporaryPath& temporary, const QString& archivePath,
                    std::optional<TemporaryPath>& second, AlsoCopy* also) {
    QString detail;
    int systemError = 0;
    if (!renameOver(temporary.path(), archivePath, &detail, &systemError))
        return notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                          archivePath + QStringLiteral(": ") + detail);
    temporary.release();
    if (also && also->written.ok()) {
        // Only after the archive it copies is in place, so that it is never the newer of the two.
        if (renameOver(second->path(), also->path, &detail, &systemError))
            second->release();
        else
            also->written = notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                                       also->path + QStringLiteral(": ") + detail);
    }
    syncPath(QFileInfo(archivePath).absolutePath(), true);
    return Done{};
}

// The archive written straight from the database file under the lock, which must open with the password
// and hold this program's tables (its pages were checked this session); read back whole and compared with
// the CRC computed on the way, the dated copy made from what was read back; then put in place. *tooLarge
// when the file had grown beyond the plain zip format: nothing was written.
Result<> writeStraight(const QString& databasePath, const QString& archivePath, const QString& password,
                       const BackupProgress& progress, AlsoCopy* also, bool* tooLarge) {
    TemporaryPath temporary(archivePath, QStringLiteral("part"));
    if (!temporary.ok()) return temporary.failure(BackupCase::NotWritten, kCannotWrite);
    StoredEntry entry;
    const Result<> packed =
        underSnapshotLock(databasePath, password, true, [&](int in, qint64 size) -> Result<> {
            if (size > kLargestStraight) {
                *tooLarge = true;
                return Done{};
            }
            // The file as it is under the lock is what the archive gets, byte for byte.
            QString detail;
            if (!Database::CheckDatabaseFile(databasePath, password, &detail))
                return writtenDamaged(archivePath, QStringLiteral("the file does not open: ") + detail);
            return packStraight(in, size, databasePath, temporary.path(), progressPart(progress, 0, 0.5),
                                &entry);
        });
    if (!packed.ok() || *tooLarge) return packed;
    if (g_writtenHook) {
        g_writtenHook(BackupStep::Copied, temporary.path());
        g_writtenHook(BackupStep::Packed, temporary.path());
    }
    std::optional<TemporaryPath> second;
    if (also) {
        second.emplace(also->path, QStringLiteral("part"));
        if (!second->ok()) also->written = second->failure(BackupCase::NotWritten, kCannotWrite);
    }
    const bool copying = also && also->written.ok();
    const Result<> readBack =
        readBackStraight(temporary.path(), entry, archivePath, copying ? second->path() : QString(),
                         copying ? &also->written : nullptr, progressPart(progress, 0.5, 0.9));
    if (!readBack.ok()) return readBack;
    int systemError = 0;
    if (!syncPath(temporary.path(), false, &systemError))
        return notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                          temporary.path() + QStringLiteral(": ") + qt_error_string(systemError));
    const Result<> placed = putInPlace(temporary, archivePath, second, also);
    if (placed.ok() && progress) progress(1.0);
    return placed;
}

// Copies the file `from` whole into `to` (an empty temporary file) and makes it reach the disk; `named` is
// the name the copy is for, in what a failure says.
Result<> copyWhole(const QString& from, const QString& to, const QString& named) {
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    int systemError = 0;
    bool reading = in < 0 || ::fstat(in, &info) != 0;
    if (reading) systemError = errno;
    const bool copied = !reading && copyContents(in, qint64(info.st_size), to, {}, &systemError, &reading);
    if (in >= 0) ::close(in);
    if (!copied && reading)
        return failWith(FailureKind::Database, BackupCase::NotWritten, kCannotReadArchive,
                        from + QStringLiteral(": ") + qt_error_string(systemError));
    if (!copied)
        return notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                          named + QStringLiteral(": ") + qt_error_string(systemError));
    if (QFileInfo(to).size() != qint64(info.st_size))
        return failWith(FailureKind::Database, BackupCase::NotWritten,
                        kCannotWrite.said(FailureKind::Database),
                        named + QStringLiteral(": the copy is not as long as the backup"));
    if (!syncPath(to, false, &systemError))
        return notWritten(BackupCase::NotWritten, kCannotWrite, systemError,
                          named + QStringLiteral(": ") + qt_error_string(systemError));
    return Done{};
}

// Removes the dated copies beyond the newest `days` days before `today` (today's and the newest days - 1
// before it); a copy dated after `today` (written while the clock was wrong) is left alone and takes none of
// those places.
void removeOldDatedBackups(const QString& automaticBackupPath, const QDate& today, int days) {
    const QFileInfo automatic(automaticBackupPath);
    const QString prefix = automatic.completeBaseName() + QLatin1Char('-');
    const QString suffix = QLatin1Char('.') + automatic.suffix();
    QList<QDate> found;
    const QStringList names =
        QDir(automatic.absolutePath()).entryList({prefix + QStringLiteral("????????") + suffix}, QDir::Files);
    for (const QString& name : names) {
        const QDate day = QDate::fromString(name.mid(prefix.size(), 8), QStringLiteral("yyyyMMdd"));
        if (day.isValid() && day < today) found << day;
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    for (qsizetype i = qMax(0, days - 1); i < found.size(); ++i) {
        const QString old = DatedBackupPath(automaticBackupPath, found[i]);
        if (!QFile::remove(old))
            qWarning().noquote() << "backup: an old dated backup was not removed:" << old;
    }
}

}  // namespace

Result<> WriteAutomaticBackup(const QString& databasePath, const QString& automaticBackupPath,
                              const QString& password, const QDate& today, int days, Result<>* dated,
                              const BackupProgress& progress, CopyCheck check) {
    AlsoCopy copy{DatedBackupPath(automaticBackupPath, today)};
    const Result<> written =
        writeArchive(databasePath, automaticBackupPath, password, true, progress, &copy, check);
    if (dated) *dated = written.ok() ? copy.written : written;
    // The new copy is in place: now the days beyond the newest ones go.
    if (written.ok() && copy.written.ok()) removeOldDatedBackups(automaticBackupPath, today, days);
    return written;
}

CheckedRestore::CheckedRestore(QString databasePath, QString password)
    : m_databasePath(std::move(databasePath)), m_password(std::move(password)) {}

CheckedRestore::~CheckedRestore() {
    if (!m_unpacked.isEmpty()) QFile::remove(m_unpacked);
}

Result<> CheckedRestore::check(const QString& archivePath, const BackupProgress& progress) {
    if (!m_unpacked.isEmpty()) QFile::remove(m_unpacked);
    m_unpacked.clear();
    if (archivePath.isEmpty())
        return failWith(FailureKind::Refused, BackupCase::NoArchiveChosen, kNoArchiveChosen);
    zip_stat_t entry;
    const Result<zip_t*> archive = openBackupArchive(archivePath, &entry);
    if (!archive.ok()) return archive.failure();

    TemporaryPath unpacked(m_databasePath, QStringLiteral("restore"));
    // Unpacking is the first half of the work, reading every page back the second.
    auto unpacking = [&progress](double done) {
        if (progress) progress(done / 2);
    };
    const Result<> written = unpacked.ok()
                                 ? unpackEntry(archive.value(), entry, unpacked.path(), unpacking)
                                 : Result<>(unpacked.failure(BackupCase::NotUnpacked, kCannotUnpack));
    zip_discard(archive.value());
    if (!written.ok()) return written;

    QString detail;
    if (!Database::CheckDatabaseFile(unpacked.path(), m_password, &detail))
        return failWith(FailureKind::Damaged, BackupCase::DatabaseUnusable, kDatabaseUnusable,
                        archivePath + QStringLiteral(": ") + detail);
    switch (Database::CheckPrivateCopy(unpacked.path(), m_password, &detail)) {
        case FileHealth::Intact:
            break;
        case FileHealth::Damaged:
            return failWith(FailureKind::Damaged, BackupCase::DatabaseDamaged, kDatabaseDamaged,
                            archivePath + QStringLiteral(": ") + detail);
        case FileHealth::Unknown:
            return failWith(FailureKind::Database, BackupCase::NotChecked, kCannotCheck,
                            archivePath + QStringLiteral(": ") + detail);
    }
    // Opening may have left files of its own beside the temporary copy.
    for (const char* suffix : kSidecarSuffixes) QFile::remove(unpacked.path() + QLatin1String(suffix));
    m_unpacked = unpacked.path();
    unpacked.release();
    if (progress) progress(1.0);
    return Done{};
}

Result<> CheckedRestore::replaceDatabase() {
    if (m_unpacked.isEmpty())
        return failWith(FailureKind::Refused, BackupCase::NoArchiveChosen, kNoArchiveChosen,
                        QStringLiteral("nothing was checked"));
    // The shop's data is for its owner's eyes only, whatever the file it replaces allowed.
    QFile::setPermissions(m_unpacked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // What SQLite left beside the old file after a crash would be applied to the restored one: move
    // it aside first, and back again when the file cannot be replaced.
    QStringList setAside;
    auto putBack = [&setAside] {
        for (const QString& moved : setAside)
            renameOver(moved + QStringLiteral(".before-restore"), moved, nullptr);
    };
    QString detail;
    int systemError = 0;
    for (const char* suffix : kSidecarSuffixes) {
        const QString sidecar = m_databasePath + QLatin1String(suffix);
        if (!QFileInfo::exists(sidecar)) continue;
        const QString aside = sidecar + QStringLiteral(".before-restore");
        QFile::remove(aside);
        if (!renameOver(sidecar, aside, &detail, &systemError)) {
            putBack();
            return replaceFailed(systemError, sidecar + QStringLiteral(" cannot be moved aside: ") + detail);
        }
        setAside << sidecar;
    }
    if (!renameOver(m_unpacked, m_databasePath, &detail, &systemError)) {
        putBack();
        return replaceFailed(systemError, m_databasePath + QStringLiteral(": ") + detail);
    }
    m_unpacked.clear();
    for (const QString& moved : setAside) QFile::remove(moved + QStringLiteral(".before-restore"));
    syncPath(QFileInfo(m_databasePath).absolutePath(), true);
    return Done{};
}

Failure CheckedRestore::replaceFailed(int systemError, const QString& detail) {
    // A file that is there but cannot be moved is held by another program, unless the disk says otherwise.
    FailureKind kind = FileFailureKind(systemError);
    if (kind == FailureKind::Database || kind == FailureKind::NotFound) kind = FailureKind::Conflict;
    return failWith(kind, BackupCase::NotReplaced, kCannotReplace.said(kind), detail);
}

Result<> RestoreBackup(const QString& archivePath, const QString& databasePath, const QString& password,
                       const BackupProgress& progress) {
    CheckedRestore restore(databasePath, password);
    const Result<> checked = restore.check(archivePath, progress);
    if (!checked.ok()) return checked;
    return restore.replaceDatabase();
}

Result<QString> KeepCurrentDatabase(const QString& databasePath, const QString& backupDir,
                                    const QString& password, const QDateTime& now, KeptAs kept,
                                    const BackupProgress& progress) {
    const QString stem =
        backupDir + QStringLiteral("/还原前-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = stem + QStringLiteral(".bf");
    for (int n = 2; QFileInfo::exists(path); ++n) path = stem + QStringLiteral("-%1.bf").arg(n);
    const Result<> written = writeArchive(databasePath, path, password, kept == KeptAs::Checked, progress);
    if (!written.ok()) return written.failure();
    return path;
}

QString DatedBackupPath(const QString& automaticBackupPath, const QDate& day) {
    const QFileInfo info(automaticBackupPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') +
           day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') + info.suffix();
}
