#include "accounts/gui/BackupCommands.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "accounts/Backup.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Settings.h"
#include "gui/AppContext.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"

namespace {

const QString kNoticeTitle = QStringLiteral("提示信息：");
const QString kErrorTitle = QStringLiteral("出错信息：");

void reopenDatabase(AppContext& ctx) {
    QString error;
    if (!ctx.db->OpenDatabase(ctx.databasePath(), ctx.databasePassword(), &error))
        qWarning().noquote() << "the database could not be opened again:" << error;
}

// Restores `archive` over the database once the current file is kept as a backup; the reason of a
// failure is in *error, and a kept copy that was not needed after all is removed again.
bool keepAndRestore(AppContext& ctx, const QString& archive, QString* error) {
    QString kept;
    if (QFileInfo::exists(ctx.databasePath())) {
        QString why;
        kept = KeepCurrentDatabase(ctx.databasePath(), ctx.backupDir(), ctx.clock->now(), &why);
        if (kept.isEmpty()) {
            *error =
                QStringLiteral("还原之前要先把现在的数据存成备份，但没能存下（%1），所以没有还原").arg(why);
            return false;
        }
    }
    if (RestoreBackup(archive, ctx.databasePath(), ctx.databasePassword(), error)) return true;
    if (!kept.isEmpty()) QFile::remove(kept);  // the current data is unchanged: nothing to keep
    return false;
}

}  // namespace

void BackupCommands::backupFromMenu(QWidget* parent) {
    AppContext& ctx = m_ctx;
    ctx.db->CloseDatabase();
    // A cancelled dialog leaves no name to propose next time.
    m_fileName = CompleteBackupFileName(ctx.fileDialogs->saveFileName(parent, ctx.backupDir(), m_fileName));
    if (!m_fileName.isEmpty()) {
        QString error;
        if (WriteBackup(ctx.databasePath(), m_fileName, &error)) {
            m_fileName.clear();
            ctx.messages->information(parent, kNoticeTitle, QStringLiteral("数据备份成功，恭喜！恭喜！"));
        } else {
            ctx.messages->warning(parent, kErrorTitle, QStringLiteral("数据备份失败：%1。").arg(error));
        }
    }
    reopenDatabase(ctx);
}

void BackupCommands::restoreFromMenu(QWidget* parent) {
    AppContext& ctx = m_ctx;
    ctx.db->CloseDatabase();
    // A cancelled dialog leaves no name to propose next time.
    m_fileName = ctx.fileDialogs->openFileName(parent, ctx.backupDir(), m_fileName);
    if (!m_fileName.isEmpty()) {
        QString error;
        if (keepAndRestore(ctx, m_fileName, &error)) {
            m_fileName.clear();
            // A warning icon, as the old program showed it.
            ctx.messages->warning(parent, kNoticeTitle, QStringLiteral("数据恢复成功，恭喜！恭喜！"));
        } else {
            ctx.messages->warning(parent, kErrorTitle,
                                  QStringLiteral("数据恢复失败：%1。现在的数据没有改动。").arg(error));
        }
    }
    reopenDatabase(ctx);
}

void AutomaticBackupAtExit(AppContext& ctx) {
    ctx.db->CloseDatabase();
    if (ctx.settings->ReadSetting(SettingKeys::AutoBackup) != QLatin1String("1")) return;
    QString error;
    if (!WriteBackup(ctx.databasePath(), ShopFiles::AutomaticBackupPath(ctx.programDir), &error))
        qWarning().noquote() << "no automatic backup at exit:" << error;
}

bool RestoreAtStartup(AppContext& ctx, QWidget* parent) {
    ctx.db->CloseDatabase();
    if (!ctx.messages->askYesNo(parent, QMessageBox::Warning, QStringLiteral("提示信息！"),
                                QStringLiteral("数据库已损坏，是否用备份文件还原？")))
        return false;
    // The damaged file may still hold what a technician can save (or only need another password):
    // it is kept in 备份 when that can be done, and removed again if nothing replaced it after all.
    QString why;
    const QString kept = KeepCurrentDatabase(ctx.databasePath(), ctx.backupDir(), ctx.clock->now(), &why);
    if (kept.isEmpty()) qWarning().noquote() << "the damaged database was not kept:" << why;

    QString proposed;
    bool replaced = false;
    for (;;) {
        const QString chosen = ctx.fileDialogs->openFileName(parent, ctx.backupDir(), proposed);
        proposed = chosen;  // a cancelled dialog leaves no name
        QString error;
        // A cancelled dialog fails like a damaged archive.
        if (RestoreBackup(chosen, ctx.databasePath(), ctx.databasePassword(), &error)) {
            replaced = true;
            if (ctx.db->OpenDatabase(ctx.databasePath(), ctx.databasePassword(), &error)) {
                ctx.messages->information(parent, kNoticeTitle, QStringLiteral("恭喜！数据库恢复成功！"));
                return true;
            }
        }
        qWarning().noquote() << "restore at start-up failed:" << error;
        if (!ctx.messages->askYesNo(parent, QMessageBox::Warning, kNoticeTitle,
                                    QStringLiteral("此备份文件已坏，请换一个备份再试一次！"))) {
            if (!replaced && !kept.isEmpty()) QFile::remove(kept);  // the damaged file is still in place
            return false;
        }
    }
}
