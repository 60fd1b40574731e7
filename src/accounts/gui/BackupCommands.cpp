#include "accounts/gui/BackupCommands.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopedValueRollback>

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
const QString kDamagedNotice = QString::fromUtf8(kDamagedNotBackedUp);

void reopenDatabase(AppContext& ctx) {
    QString error;
    if (!ctx.db->OpenDatabase(ctx.databasePath(), ctx.databasePassword(), &error))
        qWarning().noquote() << "the database could not be opened again:" << error;
}

// The progress window of one backup or restore: shown at once and closed when it goes out of scope;
// the core's reports move it on. It takes no input and nothing waits for it: each report lets the
// program paint, while the other windows stay locked.
class ProgressWindow {
public:
    ProgressWindow(QWidget* parent, const QString& title, const QString& text) : m_dialog(parent) {
        m_dialog.setObjectName(QStringLiteral("进度窗口"));
        m_dialog.setWindowTitle(title);
        m_dialog.setLabelText(text);
        m_dialog.setCancelButton(nullptr);
        m_dialog.setRange(0, 100);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumWidth(420);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.show();
        m_dialog.setValue(0);
        QCoreApplication::processEvents();
    }
    ~ProgressWindow() { m_dialog.close(); }

    void setText(const QString& text) {
        m_dialog.setLabelText(text);
        QCoreApplication::processEvents();
    }
    // From `from` to `to` of the bar as the work goes from 0 to 1.
    BackupProgress report(double from = 0, double to = 1) {
        return [this, from, to](double done) {
            const int value = qBound(0, qRound((from + done * (to - from)) * 100), 100);
            if (value != m_dialog.value()) m_dialog.setValue(value);  // a modal one paints at once
        };
    }

private:
    QProgressDialog m_dialog;
};

QString writingText(const QString& archive) {
    return QStringLiteral("正在备份数据，请稍候……\n%1").arg(QDir::toNativeSeparators(archive));
}

QString restoringText(const QString& archive) {
    return QStringLiteral("正在还原数据，请稍候……\n%1").arg(QDir::toNativeSeparators(archive));
}

// Whether the closed database file may be archived: no statement of the session met a damaged page
// and the file passed its check, the session's one when it has a result, else one made now.
bool fitForBackup(AppContext& ctx, IntegrityCheck& check, bool damageSeen, ProgressWindow& progress) {
    if (damageSeen) {
        check.setState(IntegrityCheck::State::Damaged, QStringLiteral("a statement met a damaged page"));
        return false;
    }
    IntegrityCheck::State state = check.state();
    if (state == IntegrityCheck::State::Running) {
        progress.setText(QStringLiteral("正在检查数据库，请稍候……"));
        state = check.wait();
    }
    if (state != IntegrityCheck::State::Intact && state != IntegrityCheck::State::Damaged) {
        progress.setText(QStringLiteral("正在检查数据库，请稍候……"));
        QString detail;
        switch (Database::CheckFileIntegrity(ctx.databasePath(), ctx.databasePassword(), &detail)) {
            case FileHealth::Intact:
                state = IntegrityCheck::State::Intact;
                break;
            case FileHealth::Damaged:
                state = IntegrityCheck::State::Damaged;
                break;
            case FileHealth::Unknown:  // not readable at all: writing the backup will say why
                return true;
        }
        check.setState(state, detail);
    }
    return state == IntegrityCheck::State::Intact;
}

// Restores `archive` over the database: the chosen backup is checked first, then the current file is
// kept as a backup, and only then replaced. The reason of a failure is in *error; nothing is kept when
// the chosen backup is no good.
bool checkKeepAndRestore(AppContext& ctx, const QString& archive, QString* error, ProgressWindow& progress) {
    CheckedRestore restore(ctx.databasePath(), ctx.databasePassword());
    const bool current = QFileInfo::exists(ctx.databasePath());
    if (!restore.check(archive, error, progress.report(0, current ? 0.5 : 1))) return false;
    QString kept;
    if (current) {
        QString why;
        kept = KeepCurrentDatabase(ctx.databasePath(), ctx.backupDir(), ctx.clock->now(), &why,
                                   progress.report(0.5, 1));
        if (kept.isEmpty()) {
            *error =
                QStringLiteral("还原之前要先把现在的数据存成备份，但没能存下（%1），所以没有还原").arg(why);
            return false;
        }
    }
    if (restore.replaceDatabase(error)) return true;
    if (!kept.isEmpty()) QFile::remove(kept);  // the current data is unchanged: nothing to keep
    return false;
}

}  // namespace

void BackupCommands::backupFromMenu(QWidget* parent) {
    const QScopedValueRollback busy(m_busy, true);
    AppContext& ctx = m_ctx;
    const bool damageSeen = ctx.db->damageSeen();
    ctx.db->CloseDatabase();
    // A cancelled dialog leaves no name to propose next time.
    m_fileName = CompleteBackupFileName(ctx.fileDialogs->saveFileName(parent, ctx.backupDir(), m_fileName));
    if (!m_fileName.isEmpty()) {
        QString error;
        bool damaged = false;
        bool written = false;
        {
            ProgressWindow progress(parent, QStringLiteral("数据备份"), writingText(m_fileName));
            damaged = !fitForBackup(ctx, m_check, damageSeen, progress);
            if (!damaged) {
                progress.setText(writingText(m_fileName));
                written = WriteBackup(ctx.databasePath(), m_fileName, &error, progress.report());
            }
        }
        if (damaged) {
            ctx.messages->warning(parent, kErrorTitle, kDamagedNotice);
        } else if (written) {
            m_fileName.clear();
            ctx.messages->information(parent, kNoticeTitle, QStringLiteral("数据备份成功，恭喜！恭喜！"));
        } else {
            ctx.messages->warning(parent, kErrorTitle, QStringLiteral("数据备份失败：%1。").arg(error));
        }
    }
    reopenDatabase(ctx);
}

bool BackupCommands::restoreFromMenu(QWidget* parent) {
    const QScopedValueRollback busy(m_busy, true);
    AppContext& ctx = m_ctx;
    ctx.db->CloseDatabase();
    // A cancelled dialog leaves no name to propose next time.
    m_fileName = ctx.fileDialogs->openFileName(parent, ctx.backupDir(), m_fileName);
    bool restored = false;
    if (!m_fileName.isEmpty()) {
        QString error;
        {
            ProgressWindow progress(parent, QStringLiteral("还原数据"), restoringText(m_fileName));
            restored = checkKeepAndRestore(ctx, m_fileName, &error, progress);
        }
        if (restored) {
            m_fileName.clear();
            m_check.setState(IntegrityCheck::State::Intact);  // checked before it replaced the database
            // A warning icon, as the old program showed it.
            ctx.messages->warning(parent, kNoticeTitle, QStringLiteral("数据恢复成功，恭喜！恭喜！"));
        } else {
            ctx.messages->warning(parent, kErrorTitle,
                                  QStringLiteral("数据恢复失败：%1。现在的数据没有改动。").arg(error));
        }
    }
    reopenDatabase(ctx);
    return restored;
}

bool BackupCommands::offerRestore(QWidget* parent) {
    const QScopedValueRollback busy(m_busy, true);
    if (RestoreAtStartup(m_ctx, parent, &m_check)) return true;
    reopenDatabase(m_ctx);
    return false;
}

void BackupCommands::backupAtExit(QWidget* parent) {
    AutomaticBackupAtExit(m_ctx, &m_check, parent);
}

void AutomaticBackupAtExit(AppContext& ctx, IntegrityCheck* check, QWidget* parent) {
    const bool damageSeen = ctx.db->damageSeen();
    ctx.db->CloseDatabase();
    if (ctx.settings->ReadSetting(SettingKeys::AutoBackup) != QLatin1String("1")) return;
    const QString archive = ShopFiles::AutomaticBackupPath(ctx.programDir);
    if (!QFileInfo(ctx.backupDir()).isDir()) {
        qWarning().noquote() << "no automatic backup at exit: there is no folder" << ctx.backupDir();
        return;
    }
    IntegrityCheck checkedNow;
    bool fit = false;
    {
        ProgressWindow progress(parent, QStringLiteral("自动备份"), writingText(archive));
        fit = fitForBackup(ctx, check ? *check : checkedNow, damageSeen, progress);
        if (fit) {
            progress.setText(writingText(archive));
            QString error;
            if (!WriteBackup(ctx.databasePath(), archive, &error, progress.report()))
                qWarning().noquote() << "no automatic backup at exit:" << error;
            else if (!KeepDatedBackup(archive, ctx.clock->today(), kDatedBackupDays, &error))
                qWarning().noquote() << "no dated automatic backup at exit:" << error;
        }
    }
    if (!fit) {
        qWarning().noquote() << "no automatic backup at exit: the database is damaged";
        ctx.messages->warning(parent, kErrorTitle, kDamagedNotice);
    }
}

bool RestoreAtStartup(AppContext& ctx, QWidget* parent, IntegrityCheck* check) {
    ctx.db->CloseDatabase();
    if (!ctx.messages->askYesNo(parent, QMessageBox::Warning, QStringLiteral("提示信息！"),
                                QStringLiteral("数据库已损坏，是否用备份文件还原？")))
        return false;
    QString proposed;
    for (;;) {
        const QString chosen = ctx.fileDialogs->openFileName(parent, ctx.backupDir(), proposed);
        // A cancel is the operator's answer, not a damaged backup: the question is over, nothing changed.
        if (chosen.isEmpty()) return false;
        proposed = chosen;
        QString error;
        bool restored = false;
        {
            ProgressWindow progress(parent, QStringLiteral("还原数据"), restoringText(chosen));
            CheckedRestore restore(ctx.databasePath(), ctx.databasePassword());
            if (restore.check(chosen, &error, progress.report(0, 0.5))) {
                // The damaged file may still hold what a technician can save (or only need another
                // password): once a good backup is there to replace it, it is kept in 备份 when that
                // can be done.
                if (QFileInfo::exists(ctx.databasePath())) {
                    progress.setText(QStringLiteral("正在保存损坏的数据库，请稍候……"));
                    QString why;
                    if (KeepCurrentDatabase(ctx.databasePath(), ctx.backupDir(), ctx.clock->now(), &why,
                                            progress.report(0.5, 1))
                            .isEmpty())
                        qWarning().noquote() << "the damaged database was not kept:" << why;
                }
                restored = restore.replaceDatabase(&error);
            }
        }
        if (restored) {
            if (check) check->setState(IntegrityCheck::State::Intact);
            if (ctx.db->OpenDatabase(ctx.databasePath(), ctx.databasePassword(), &error)) {
                ctx.messages->information(parent, kNoticeTitle, QStringLiteral("恭喜！数据库恢复成功！"));
                return true;
            }
        }
        qWarning().noquote() << "restore at start-up failed:" << error;
        if (!ctx.messages->askYesNo(parent, QMessageBox::Warning, kNoticeTitle,
                                    QStringLiteral("此备份文件已坏，请换一个备份再试一次！")))
            return false;
    }
}
