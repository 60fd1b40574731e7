#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

#include "data/Failure.h"

class QDate;
class QDateTime;

// Backups of the shop's database file: a zip archive, extension ".bf", holding the one
// entry "zsx.db". The program closes its own connection before a backup or a restore and opens it again
// after; a backup is still whole when another copy of the program has the file open and writes to it
// meanwhile (see WriteBackup). Files are written whole or not at all: each is built under a temporary
// name beside its target and renamed into place only when complete and checked, so a crash, a full disk
// or a write that fails its check never leaves a broken backup where a good one stood, nor a broken zsx.db.
//
// Each call returns a Result. A failure's value is the reason in words a shop owner understands (the
// window adds "数据备份失败：" or the like), its reason the technical detail for the log, its case one of
// BackupCase and its kind what it was: a file that cannot be written for lack of room is DiskFull, a
// folder or disk that cannot be written ReadOnly, an archive or a database in it that is no good Damaged,
// a file that is not there NotFound, a name that cannot be used Refused.

enum class BackupCase {
    NoDatabase = 1,     // the database file is not there (NotFound)
    NoTarget,           // no name for the backup (Refused)
    NoFolder,           // the backup's folder is not there (NotFound)
    TargetIsDatabase,   // the backup would replace the database itself (Refused)
    TargetIsFolder,     // the backup's name is a folder's (Refused)
    NotWritten,         // the backup or its dated copy could not be written (DiskFull, ReadOnly, Database)
    NoArchiveChosen,    // no backup was chosen to restore (Refused)
    NoArchive,          // the chosen backup is not there (NotFound)
    ArchiveUnreadable,  // the chosen backup cannot be read (Database)
    NotABackup,         // not a backup of this program, or damaged (Damaged)
    DatabaseUnusable,   // the database in it does not open with the password or is not ours (Damaged)
    DatabaseDamaged,    // the database in it fails the check of its pages (Damaged)
    NotChecked,         // the database in it could not be checked (Database)
    NotUnpacked,        // the restored data could not be written beside the database (DiskFull, ReadOnly …)
    NotReplaced,        // the database file could not be replaced (ReadOnly, Conflict …)
    CurrentNotKept,     // before a restore, the current data could not be kept as a backup (its kind)
    WrittenDamaged,     // the backup just written failed its check and replaced nothing (Damaged)
};

// How far a backup or a restore has come, from 0 to 1; called now and then on the caller's thread.
using BackupProgress = std::function<void(double done)>;

// The name of the one entry of every backup archive.
inline constexpr char kBackupEntryName[] = "zsx.db";

// The largest database a restore unpacks (a shop of tens of millions of rentals is a few GB); anything
// bigger, or bigger than the entry's packed bytes can hold, is taken for a damaged archive.
inline constexpr qint64 kMaxRestoredDatabaseBytes = qint64(1) << 40;

// How many days of dated automatic backups are kept.
inline constexpr int kDatedBackupDays = 7;

// Packs the database file into a new archive at `archivePath`, replacing any file of that name only
// once the new archive is complete and checked. The archive's folder must exist (it is never created).
// The caller makes sure the file is intact (IntegrityCheck).
//
// A backup is a snapshot: the file is copied beside the archive while a connection of its own, opened
// with `password`, keeps every other connection — of this program or another — from writing it. In
// rollback-journal mode (the file as the program leaves it closed) a read transaction does: while its
// SHARED lock is held the copy is one committed state (a hot journal left by a crash is rolled back by the
// first read, before the copy). A file written ahead (another copy has it open) is not whole alone: the
// connection holds the write lock instead, every page of zsx.db-wal is moved into the file by a checkpoint
// (a reader of an older state that keeps pages back is waited for a bounded time, then the backup fails as
// in use), and the file is copied. The lock is held for the copy alone (a writer waits as long as copying the
// file takes, well within its busy timeout); then the copy must open with the password, hold this program's
// tables and pass `PRAGMA quick_check`. It is stored as it is (encrypted pages would not compress), and the
// archive is read back whole (its CRC checked by libzip, every byte compared with the checked copy) before it
// is renamed into place. A copy or an archive that fails its check is removed: WrittenDamaged, and the backup
// that stood there before is untouched.
Result<> WriteBackup(const QString& databasePath, const QString& archivePath, const QString& password,
                     const BackupProgress& progress = {});

// For tests only: called with each file a backup writes, right after it was written and before it is
// checked — the snapshot of the database (Copied) and the packed archive (Packed); an archive written
// straight from the database file (CopyCheck::Bytes) is both, called once for each step — so that a test
// can damage it and see the check refuse it. The program never sets it; an empty function removes it.
enum class BackupStep { Copied, Packed };
void SetBackupWrittenHook(std::function<void(BackupStep step, const QString& path)> hook);

// A backup brought back in two steps, so that the caller can act between them (keep the current file
// as a backup once it knows the chosen one is good):
// - check(): the archive must hold exactly one entry, named exactly "zsx.db" (no folder part), stored or
//   deflated; it is unpacked into a temporary file beside the database, which must open with the
//   password, hold this program's tables and pass a full check of its pages;
// - replaceDatabase(): the checked file replaces the database file in one rename. The restored file is
//   readable by its owner only, as every file this program writes anew.
// The temporary file goes with the object unless it replaced the database. On every failure the
// database file is left exactly as it was and nothing else is left behind.
class CheckedRestore {
public:
    CheckedRestore(QString databasePath, QString password);
    ~CheckedRestore();
    CheckedRestore(const CheckedRestore&) = delete;
    CheckedRestore& operator=(const CheckedRestore&) = delete;

    Result<> check(const QString& archivePath, const BackupProgress& progress = {});
    // Only after a successful check().
    Result<> replaceDatabase();

private:
    Failure replaceFailed(int systemError, const QString& detail);

    QString m_databasePath;
    QString m_password;
    QString m_unpacked;  // the checked file, until it replaces the database
};

// Both steps at once.
Result<> RestoreBackup(const QString& archivePath, const QString& databasePath, const QString& password,
                       const BackupProgress& progress = {});

// The dated copy of the automatic backup for `day`: "自动备份-yyyyMMdd.bf" beside it.
QString DatedBackupPath(const QString& automaticBackupPath, const QDate& day);

// What a backup proves about the archive it wrote, besides its bytes being read back whole.
enum class CopyCheck {
    // The snapshot copied beside the archive opens with the password, holds this program's tables and
    // passes quick_check (every page decrypted: half a minute on a shop of ten million rentals). For a
    // file whose own check did not conclude.
    Pages,
    // For a file that passed its check this session with no damaged page met since (IntegrityCheck): the
    // archive is written straight from the file while the lock is held, with a CRC-32 computed from the
    // file's bytes on the way, and the file must open with the password and hold this program's tables.
    // Read back, the archive's directory must give that CRC, and its bytes the header, the entry with that
    // CRC and the directory written; the dated copy is copied from what is read back. A file of more than
    // 4 GB (beyond the plain zip format) is backed up as for Pages.
    Bytes,
};

// The automatic backup at the end of a session: WriteBackup into `automaticBackupPath` and, from the same
// archive, the dated copy of `today` beside it (DatedBackupPath) — a file of its own, never a second name for
// the same one, so that it stays good whatever happens to the automatic backup later. It is written while
// the snapshot is still being checked and put in place (replacing an earlier one of the same day) right after
// the automatic backup, only when that was checked and put in place. Only then are the dated copies beyond
// the newest `days` days removed (today's and the newest days - 1 before it); a copy dated after `today`
// (written while the clock was wrong) is left alone and takes none of those places. `check` says what is
// proved about the archive (CopyCheck).
// The result is the automatic backup's; a dated copy that could not be written takes nothing back and
// removes no older one: its own result in *dated (the automatic backup's failure when that failed).
Result<> WriteAutomaticBackup(const QString& databasePath, const QString& automaticBackupPath,
                              const QString& password, const QDate& today, int days, Result<>* dated,
                              const BackupProgress& progress = {}, CopyCheck check = CopyCheck::Pages);

// Before a restore replaces the database: a backup of the current file in `backupDir`, named
// "还原前-yyyyMMdd-HHmmss.bf" after `now` (with "-2", "-3"… when that name is taken). Its path.
// A file in use is kept as WriteBackup keeps it, checked (KeptAs::Checked); a file already known to be
// damaged, kept for whoever may still rescue something from it, is copied as it lies (KeptAs::AsItIs: under
// the read lock when it still opens, its pages not checked; the archive is still read back whole).
enum class KeptAs { Checked, AsItIs };
Result<QString> KeepCurrentDatabase(const QString& databasePath, const QString& backupDir,
                                    const QString& password, const QDateTime& now, KeptAs kept,
                                    const BackupProgress& progress = {});
