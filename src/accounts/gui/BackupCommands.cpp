#include "accounts/gui/BackupCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopedValueRollback>

#include "accounts/Backup.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/Settings.h"
#include "gui/AppContext.h"
#include "gui/FailureMessages.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"

namespace {

const QString kNoticeTitle = QStringLiteral("提示信息：");
const QString kErrorTitle = QStringLiteral("出错信息：");
const QString kDamagedNotice = QString::fromUtf8(kDamagedNotBackedUp);
// The log's topics.
const QString kBackupTopic = QStringLiteral("备份");
const QString kRestoreTopic = QStringLiteral("还原");

constexpr FailureKind kEveryKind[] = {FailureKind::Refused,  FailureKind::NotFound, FailureKind::Stale,
                                      FailureKind::Conflict, FailureKind::Database, FailureKind::Damaged,
                                      FailureKind::DiskFull, FailureKind::ReadOnly};

// The texts of a failed backup or restore: `text` with the reason in the operator's words (the failure's
// value) for every kind; a full disk and a read-only folder with the critical icon.
QVector<FailureText> TextsWithReason(const QString& text) {
    QVector<FailureText> texts;
    for (FailureKind kind : kEveryKind) {
        const bool disk = kind == FailureKind::DiskFull || kind == FailureKind::ReadOnly;
        texts << FailureText{kind, -1, text, disk ? QMessageBox::Critical : QMessageBox::Warning};
    }
    return texts;
}

// A damaged database is not backed up: said in its own words, whatever else a backup would have said.
QVector<FailureText> BackupTexts() {
    QVector<FailureText> texts = TextsWithReason(QStringLiteral("数据备份失败：%1。"));
    texts.prepend(FailureText::For(FailureKind::Damaged, IntegrityCheck::Case::Damaged, kDamagedNotice));
    return texts;
}

QVector<FailureText> RestoreTexts() {
    return TextsWithReason(QStringLiteral("数据恢复失败：%1。现在的数据没有改动。"));
}

// At the end of the program only the disk's trouble is said (the shop can mend it before the next
// exit), a damaged database and a backup that failed its check; anything else goes to the log alone.
QVector<FailureText> ExitBackupTexts() {
    return {
        FailureText::For(FailureKind::Damaged, IntegrityCheck::Case::Damaged, kDamagedNotice),
        FailureText::For(FailureKind::Damaged, BackupCase::WrittenDamaged,
                         QStringLiteral("退出时写出的自动备份没有通过检查，已经删除（上次的备份还在）！"),
                         QMessageBox::Critical),
        FailureText{FailureKind::DiskFull, -1,
                    QStringLiteral("磁盘已满，退出时的自动备份没有写入（上次的备份还在）。请腾出磁盘空间！"),
                    QMessageBox::Critical},
        FailureText{
            FailureKind::ReadOnly, -1,
            QStringLiteral("备份文件夹不能写入（只读或没有写入权限），退出时的自动备份没有写入（上次的"
                           "备份还在）！"),
            QMessageBox::Critical}};
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void reopenDatabase(AppContext& ctx) {
    QString error;
    if (!ctx.db->OpenDatabase(ctx.databasePath(), ctx.databasePassword(), &error))
        Log::Write(QStringLiteral("数据库"), QStringLiteral("数据库没有重新打开 — ") + error);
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
// and the file passed its check, the session's one when it has a result, else one made now. A file
// that could not be read whole is let through: writing the backup will say why.
Result<> fitForBackup(AppContext& ctx, IntegrityCheck& check, bool damageSeen, ProgressWindow& progress) {
    if (damageSeen) {
        check.setState(IntegrityCheck::State::Damaged, QStringLiteral("a statement met a damaged page"));
        return check.result();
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
            case FileHealth::Unknown:
                return Done{};
        }
        check.setState(state, detail);
    }
    return check.result();
}

// Restores `archive` over the database: the chosen backup is checked first, then the current file is
// kept as a backup, and only then replaced. Nothing is kept when the chosen backup is no good. The copy
// kept, or none when there was no database file.
Result<QString> checkKeepAndRestore(AppContext& ctx, const QString& archive, ProgressWindow& progress) {
    CheckedRestore restore(ctx.databasePath(), ctx.databasePassword());
    const bool current = QFileInfo::exists(ctx.databasePath());
    const Result<> checked = restore.check(archive, progress.report(0, current ? 0.5 : 1));
    if (!checked.ok()) return checked.failure();
    QString kept;
    if (current) {
        const Result<QString> keeping =
            KeepCurrentDatabase(ctx.databasePath(), ctx.backupDir(), ctx.databasePassword(), ctx.clock->now(),
                                KeptAs::Checked, progress.report(0.5, 1));
        if (!keeping.ok()) {
            const Failure& why = keeping.failure();
            return Failure::Of(
                why.kind, BackupCase::CurrentNotKept, why.reason,
                {QStringLiteral("还原之前要先把现在的数据存成备份，但没能存下（%1），所以没有还原")
                     .arg(why.values.value(0).toString())});
        }
        kept = keeping.value();
    }
    const Result<> replaced = restore.replaceDatabase();
    if (replaced.ok()) return kept;
    if (!kept.isEmpty()) QFile::remove(kept);  // the current data is unchanged: nothing to keep
    return replaced.failure();
}

}  // namespace

void BackupCommands::backupFromMenu(QWidget* parent) {
    const QScopedValueRollback busy(m_busy, true);
    AppContext& ctx = m_context;
    const bool damageSeen = ctx.db->damageSeen();
    ctx.db->CloseDatabase();
    // A cancelled dialog leaves no name to propose next time.
    m_fileName = CompleteBackupFileName(ctx.fileDialogs->saveFileName(parent, ctx.backupDir(), m_fileName));
    if (!m_fileName.isEmpty()) {
        Result<> written = Done{};
        {
            ProgressWindow progress(parent, QStringLiteral("数据备份"), writingText(m_fileName));
            written = fitForBackup(ctx, m_check, damageSeen, progress);
            if (written.ok()) {
                progress.setText(writingText(m_fileName));
                written =
                    WriteBackup(ctx.databasePath(), m_fileName, ctx.databasePassword(), progress.report());
            }
        }
        const QString doing = QStringLiteral("数据备份到 ") + shown(m_fileName);
        if (written.ok()) {
            Log::Write(kBackupTopic, QStringLiteral("已备份到 ") + shown(m_fileName));
            m_fileName.clear();
            ctx.messages->information(parent, kNoticeTitle, QStringLiteral("数据备份成功，恭喜！恭喜！"));
        } else {
            Log::Write(kBackupTopic, QStringLiteral("没有备份到 ") + shown(m_fileName) +
                                         QStringLiteral(" — ") + written.failure().describe());
            SayFailure(ctx, parent, kErrorTitle, doing, written.failure(), BackupTexts());
        }
    }
    reopenDatabase(ctx);
}

bool BackupCommands::restoreFromMenu(QWidget* parent) {
    const QScopedValueRollback busy(m_busy, true);
    AppContext& ctx = m_context;
    ctx.db->CloseDatabase();
    // A cancelled dialog leaves no name to propose next time.
    m_fileName = ctx.fileDialogs->openFileName(parent, ctx.backupDir(), m_fileName);
    bool restored = false;
    if (!m_fileName.isEmpty()) {
        Result<QString> kept = QString();
        {
            ProgressWindow progress(parent, QStringLiteral("还原数据"), restoringText(m_fileName));
            kept = checkKeepAndRestore(ctx, m_fileName, progress);
        }
        restored = kept.ok();
        if (restored) {
            Log::Write(kRestoreTopic,
                       QStringLiteral("已从 ") + shown(m_fileName) + QStringLiteral(" 还原数据") +
                           (kept->isEmpty() ? QString()
                                            : QStringLiteral("，原来的数据存为 ") + shown(kept.value())));
            m_fileName.clear();
            m_check.setState(IntegrityCheck::State::Intact);  // checked before it replaced the database
            // A warning icon, as the old program showed it.
            ctx.messages->warning(parent, kNoticeTitle, QStringLiteral("数据恢复成功，恭喜！恭喜！"));
        } else {
            Log::Write(kRestoreTopic, QStringLiteral("没有从 ") + shown(m_fileName) +
                                          QStringLiteral(" 还原 — ") + kept.failure().describe());
            SayFailure(ctx, parent, kErrorTitle,
                       QStringLiteral("从 ") + shown(m_fileName) + QStringLiteral(" 还原数据"),
                       kept.failure(), RestoreTexts());
        }
    }
    reopenDatabase(ctx);
    return restored;
}

bool BackupCommands::offerRestore(QWidget* parent) {
    const QScopedValueRollback busy(m_busy, true);
    if (RestoreAtStartup(m_context, parent, &m_check)) return true;
    reopenDatabase(m_context);
    return false;
}

void BackupCommands::backupAtExit(QWidget* parent) {
    AutomaticBackupAtExit(m_context, &m_check, parent);
}

void AutomaticBackupAtExit(AppContext& ctx, IntegrityCheck* check, QWidget* parent) {
    const bool damageSeen = ctx.db->damageSeen();
    ctx.db->CloseDatabase();
    if (ctx.settings->ReadSetting(SettingKeys::AutoBackup) != QLatin1String("1")) return;
    const QString archive = ShopFiles::AutomaticBackupPath(ctx.programDir);
    if (!QFileInfo(ctx.backupDir()).isDir()) {
        Log::Write(kBackupTopic,
                   QStringLiteral("退出时没有自动备份：没有备份文件夹 ") + shown(ctx.backupDir()));
        return;
    }
    IntegrityCheck checkedNow;
    IntegrityCheck& used = check ? *check : checkedNow;
    Result<> written = Done{};
    Result<> dated = Done{};
    {
        ProgressWindow progress(parent, QStringLiteral("自动备份"), writingText(archive));
        written = fitForBackup(ctx, used, damageSeen, progress);
        if (written.ok()) {
            progress.setText(writingText(archive));
            // Every page was read this session (or just now) and found sound: the archive's bytes are proved
            // equal to the file's, not read whole again. A check that did not conclude is made on the copy.
            const CopyCheck proof =
                used.state() == IntegrityCheck::State::Intact ? CopyCheck::Bytes : CopyCheck::Pages;
            written =
                WriteAutomaticBackup(ctx.databasePath(), archive, ctx.databasePassword(), ctx.clock->today(),
                                     kDatedBackupDays, &dated, progress.report(), proof);
        }
    }
    if (!written.ok()) {
        const Failure& failure = written.failure();
        Log::Write(kBackupTopic, QStringLiteral("退出时没有自动备份 — ") + failure.describe());
        // The previous backup stays; what the shop can do something about is said while a box can still
        // be shown.
        if (failure.kind == FailureKind::Damaged || failure.kind == FailureKind::DiskFull ||
            failure.kind == FailureKind::ReadOnly)
            SayFailure(ctx, parent, kErrorTitle, QStringLiteral("退出时自动备份到 ") + shown(archive),
                       failure, ExitBackupTexts());
        return;
    }
    Log::Write(kBackupTopic, QStringLiteral("退出时已自动备份到 ") + shown(archive));
    if (!dated.ok())
        Log::Write(kBackupTopic,
                   QStringLiteral("按日期保存的自动备份没有写入 — ") + dated.failure().describe());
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
        Result<> restored = Done{};
        {
            ProgressWindow progress(parent, QStringLiteral("还原数据"), restoringText(chosen));
            CheckedRestore restore(ctx.databasePath(), ctx.databasePassword());
            restored = restore.check(chosen, progress.report(0, 0.5));
            if (restored.ok()) {
                // The damaged file may still hold what a technician can save (or only need another
                // password): once a good backup is there to replace it, it is kept in 备份 when that
                // can be done.
                if (QFileInfo::exists(ctx.databasePath())) {
                    progress.setText(QStringLiteral("正在保存损坏的数据库，请稍候……"));
                    const Result<QString> kept =
                        KeepCurrentDatabase(ctx.databasePath(), ctx.backupDir(), ctx.databasePassword(),
                                            ctx.clock->now(), KeptAs::AsItIs, progress.report(0.5, 1));
                    if (kept.ok())
                        Log::Write(kRestoreTopic, QStringLiteral("损坏的数据库存为 ") + shown(kept.value()));
                    else
                        Log::Write(kRestoreTopic,
                                   QStringLiteral("损坏的数据库没有保存下来 — ") + kept.failure().describe());
                }
                restored = restore.replaceDatabase();
            }
        }
        if (restored.ok()) {
            if (check) check->setState(IntegrityCheck::State::Intact);
            QString error;
            if (ctx.db->OpenDatabase(ctx.databasePath(), ctx.databasePassword(), &error)) {
                Log::Write(kRestoreTopic,
                           QStringLiteral("启动时已从 ") + shown(chosen) + QStringLiteral(" 还原数据"));
                ctx.messages->information(parent, kNoticeTitle, QStringLiteral("恭喜！数据库恢复成功！"));
                return true;
            }
            Log::Write(kRestoreTopic, QStringLiteral("从 ") + shown(chosen) +
                                          QStringLiteral(" 还原以后数据库打不开 — ") + error);
        } else {
            Log::Write(kRestoreTopic, QStringLiteral("启动时没有从 ") + shown(chosen) +
                                          QStringLiteral(" 还原 — ") + restored.failure().describe());
        }
        if (!ctx.messages->askYesNo(parent, QMessageBox::Warning, kNoticeTitle,
                                    QStringLiteral("此备份文件已坏，请换一个备份再试一次！")))
            return false;
    }
}
