#pragma once

#include <QString>

#include "accounts/IntegrityCheck.h"

class QWidget;
struct AppContext;

// The ways into backup and restore, working on the closed database file: every path closes the
// database first and, where the program goes on, opens it again afterwards. Every message goes
// through ctx.messages (a failure through SayFailure), every file dialog through ctx.fileDialogs; every
// backup and restore, done or failed, is written to the log under "备份" or "还原". While a file is written
// or read back, a progress window names it (shown, never run modally: nothing waits for it).
//
// No backup ever archives a damaged database: the file must have passed its check (PRAGMA
// quick_check) and no statement of the session may have met a damaged page. A damaged database
// leaves the earlier backups as they are and says so.

// What the operator reads when a damaged database was not backed up.
inline constexpr char kDamagedNotBackedUp[] =
    "数据库已损坏，没有覆盖上次的备份！请用以前的备份还原：菜单“系统维护”中的“还原数据”，"
    "备份文件在程序目录的“备份”文件夹里（自动备份.bf 和按日期保存的 自动备份-年月日.bf）。";

// The menu entries 数据备份(&R) and 还原数据(&O), and the session's one check of the database file.
// MainWindow owns one: like the old program's one file dialog, it proposes the name last chosen
// until a backup or restore from the menu succeeds or the dialog is cancelled. Each message is shown
// before the database is opened again.
class BackupCommands {
public:
    explicit BackupCommands(AppContext& ctx) : m_context(ctx) {}

    // 数据备份(&R): asks where to save, writes the backup, tells whether it worked.
    void backupFromMenu(QWidget* parent);
    // 还原数据(&O): asks which backup to bring back, checks it, keeps the current file as a backup in 备份
    // ("还原前-…"), restores, tells whether it worked. A failed restore leaves the database as it was
    // and keeps no copy; a cancelled dialog changes nothing.
    // True when a backup was brought back.
    bool restoreFromMenu(QWidget* parent);

    // The check of the database file, started once a session at start-up (see IntegrityCheck).
    IntegrityCheck& integrity() { return m_check; }
    // When the check found the open database damaged: the restore question of the start-up. True when
    // a backup was brought back; otherwise the damaged database is open again, for looking.
    bool offerRestore(QWidget* parent);
    // At the end of the program: AutomaticBackupAtExit with the session's check.
    void backupAtExit(QWidget* parent);

    // The name the next dialog proposes (empty after a success or a cancel).
    QString proposedName() const { return m_fileName; }
    // True while a backup or a restore is under way (its progress window lets the program paint).
    bool busy() const { return m_busy; }

private:
    AppContext& m_context;
    QString m_fileName;
    bool m_busy = false;
    IntegrityCheck m_check;
};

// At the end of the program: closes the database and, when 系统/自动备份 (default "1") is exactly
// "1", writes 备份/自动备份.bf and keeps it as the dated copy of today (自动备份-yyyyMMdd.bf, the newest
// seven days). The file's health comes from `check` when it has a result, else it is checked now.
// Every backup and its failure is written to the log ("备份"). Silent but for a damaged database, which
// is not backed up, and a backup that a full disk or a read-only folder stopped: both are said, while
// the program can still show a box; the previous backup stays.
void AutomaticBackupAtExit(AppContext& ctx, IntegrityCheck* check = nullptr, QWidget* parent = nullptr);

// When the database cannot be opened at start-up: offers to restore a backup, as often as the
// operator wants to try. A chosen backup is checked whole before anything is written; only then is the
// damaged file kept in 备份 ("还原前-…") and replaced. True with the database open again from a backup
// (and `check`, when given, knows the restored file to be intact); false when the operator gave up
// (No, or 取消 in the file dialog: no message, nothing written), with the database closed.
bool RestoreAtStartup(AppContext& ctx, QWidget* parent, IntegrityCheck* check = nullptr);
