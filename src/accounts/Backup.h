#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class QDate;
class QDateTime;

// Backups of the shop's database file: a zip archive, extension ".bf", holding the one
// entry "zsx.db". Every call works on the closed database file; the caller closes the database
// before and opens it again after. Files are written whole or not at all: each is built under a
// temporary name beside its target and renamed into place only when complete, so a crash or a full
// disk never leaves a broken backup where a good one stood, nor a broken zsx.db.
//
// Each call returns false (or an empty path) on failure, with the reason in *error in words a shop
// owner understands (the window adds "数据备份失败：" or the like); technical details go to the log.

// How far a backup or a restore has come, from 0 to 1; called now and then on the caller's thread.
using BackupProgress = std::function<void(double done)>;

// The name of the one entry of every backup archive.
inline constexpr char kBackupEntryName[] = "zsx.db";

// The largest database a restore unpacks; anything bigger is taken for a damaged archive.
inline constexpr qint64 kMaxRestoredDatabaseBytes = qint64(1) << 30;

// How many days of dated automatic backups are kept.
inline constexpr int kDatedBackupDays = 7;

// Packs the database file into a new archive at `archivePath`, replacing any file of that name only
// once the new archive is complete. The archive's folder must exist (it is never created). The file is
// stored as it is: its encrypted pages would not compress. The caller makes sure the file is intact.
bool WriteBackup(const QString& databasePath, const QString& archivePath, QString* error = nullptr,
                 const BackupProgress& progress = {});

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

    bool check(const QString& archivePath, QString* error = nullptr, const BackupProgress& progress = {});
    // Only after a successful check().
    bool replaceDatabase(QString* error = nullptr);

private:
    QString m_databasePath;
    QString m_password;
    QString m_unpacked;  // the checked file, until it replaces the database
};

// Both steps at once.
bool RestoreBackup(const QString& archivePath, const QString& databasePath, const QString& password,
                   QString* error = nullptr, const BackupProgress& progress = {});

// The dated copy of the automatic backup for `day`: "自动备份-yyyyMMdd.bf" beside it.
QString DatedBackupPath(const QString& automaticBackupPath, const QDate& day);

// After a new automatic backup was written: keeps it as the dated copy of `today` too (replacing an
// earlier one of the same day, written under a temporary name and renamed), and only then removes the
// dated copies beyond the newest `days` days (today's and the newest days - 1 before it). A copy dated
// after `today` (written while the clock was wrong) is left alone and takes none of those places.
bool KeepDatedBackup(const QString& automaticBackupPath, const QDate& today, int days = kDatedBackupDays,
                     QString* error = nullptr);

// Before a restore replaces the database: a backup of the current file in `backupDir`, named
// "还原前-yyyyMMdd-HHmmss.bf" after `now` (with "-2", "-3"… when that name is taken). Its path, or
// an empty text when it could not be written.
QString KeepCurrentDatabase(const QString& databasePath, const QString& backupDir, const QDateTime& now,
                            QString* error = nullptr, const BackupProgress& progress = {});
