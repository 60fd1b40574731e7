#pragma once

#include <QString>

class QWidget;
struct AppContext;

// The four ways into backup and restore, working on the closed database file: every
// path closes the database first and, where the program goes on, opens it again afterwards. Every
// message goes through ctx.messages, every file dialog through ctx.fileDialogs.

// The menu entries 数据备份(&R) and 还原数据(&O). MainWindow owns one: like the old program's one
// file dialog, it proposes the name last chosen until a backup or restore from the menu succeeds
// or the dialog is cancelled. Each message is shown before the database is opened again.
class BackupCommands {
public:
    explicit BackupCommands(AppContext& ctx) : m_ctx(ctx) {}

    // 数据备份(&R): asks where to save, writes the backup, tells whether it worked.
    void backupFromMenu(QWidget* parent);
    // 还原数据(&O): asks which backup to bring back, keeps the current file as a backup in 备份 first
    // ("还原前-…"), restores, tells whether it worked. A failed restore leaves the database as it was.
    void restoreFromMenu(QWidget* parent);

    // The name the next dialog proposes (empty after a success or a cancel).
    QString proposedName() const { return m_fileName; }

private:
    AppContext& m_ctx;
    QString m_fileName;
};

// At the end of the program: closes the database and, when 系统/自动备份 (default "1") is exactly
// "1", writes 备份/自动备份.bf. Silent whatever happens.
void AutomaticBackupAtExit(AppContext& ctx);

// When the database cannot be opened at start-up: offers to restore a backup, as often as the
// operator wants to try. True with the database open again from a backup; false when the operator
// gave up, and the caller then ends the program.
bool RestoreAtStartup(AppContext& ctx, QWidget* parent);
