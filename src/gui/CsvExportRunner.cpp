/*
 * Drives one export. It picks a start folder and proposes CSV or workbook from the last saved
 * choice, asks the file dialog, and saves the format when it changed. It then runs the writer
 * under a window-modal progress dialog. The writer calls back a report lambda, which sizes the
 * bar, pumps events and tells it whether to go on. The outcome is then shown, except when
 * cancelled. runRows feeds rows already in memory to TableWriter in chunks. m_progress points at
 * the stack-held dialog only while the writer runs.
 */
#include "gui/CsvExportRunner.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>
#include <climits>

#include "data/Clock.h"
#include "data/Settings.h"
#include "gui/AppContext.h"
#include "gui/FailureMessages.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"提示信息："_s;

// The Cancelled case marks a deliberate stop (no file chosen, or no rows), which run shows no
// failure message for.
Failure Cancelled(const QString& why) {
    return Failure::Of(FailureKind::Refused, TableWriter::Case::Cancelled, why);
}

}  // namespace

// Six kinds share one text whose %1 is filled from the failure's first value by ChooseFailureText.
// A full disk and a read-only folder have their own words and a Critical icon. Code -1 makes each
// entry match every case of its kind.
QVector<FailureText> CsvExportRunner::FailureTexts() {
    const QString failed = u"导出失败，文件没有写入：%1"_s;
    QVector<FailureText> texts;
    for (FailureKind kind : {FailureKind::Refused, FailureKind::NotFound, FailureKind::Stale,
                             FailureKind::Conflict, FailureKind::Database, FailureKind::Damaged})
        texts << FailureText{kind, -1, failed, QMessageBox::Warning};
    texts << FailureText{FailureKind::DiskFull, -1,
                         u"导出失败，文件没有写入：磁盘已满。请腾出磁盘空间后再试一次！"_s,
                         QMessageBox::Critical}
          << FailureText{
                 FailureKind::ReadOnly, -1,
                 u"导出失败，文件没有写入：这个文件夹不能写入（只读或没有写入权限），请换一个文件夹！"_s,
                 QMessageBox::Critical};
    return texts;
}

CsvExportRunner::CsvExportRunner(AppContext& context, QWidget* parent)
    : QObject(parent), m_context(context), m_parent(parent) {}

QString CsvExportRunner::ProposedName(const QString& listName, const QDate& today,
                                      TableWriter::Format format) {
    return listName + u'-' + today.toString(Qt::ISODate) + u'.' + TableWriter::Suffix(format);
}

Result<qint64> CsvExportRunner::run(const QString& listName, const QString& what, const Writer& write) {
    QString startDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform names no documents folder.
    if (startDir.isEmpty()) startDir = QDir::homePath();
    // Clock and settings may be null: the system date is used, CSV is proposed and no format is
    // saved.
    const QDate today = m_context.clock ? m_context.clock->today() : QDate::currentDate();
    const QString lastFormat =
        m_context.settings ? m_context.settings->ReadSetting(SettingKeys::ExportFormat) : QString();
    // Only a stored "xlsx" (any case) proposes a workbook; an empty or other value proposes CSV.
    const TableWriter::Format proposed = lastFormat.compare(u"xlsx"_s, Qt::CaseInsensitive) == 0
                                             ? TableWriter::Format::Xlsx
                                             : TableWriter::Format::Csv;
    const QString path =
        m_context.fileDialogs->exportFileName(m_parent, startDir, ProposedName(listName, today, proposed));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) return Cancelled(u"no file was chosen"_s);
    const TableWriter::Format chosen = TableWriter::FormatOf(path);
    // The format is written only when it differs from the proposal, so choosing the same kind
    // again leaves the settings file alone.
    if (chosen != proposed && m_context.settings)
        m_context.settings->WriteSetting(SettingKeys::ExportFormat, TableWriter::Suffix(chosen));

    // A range of 0 to 0 shows a busy indicator until the writer reports a total.
    QProgressDialog progress(u"正在导出%1……"_s.arg(what), u"取消"_s, 0, 0, m_parent);
    progress.setObjectName(u"导出进度"_s);
    progress.setWindowTitle(u"导出"_s);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the export lasts longer than 500 ms.
    progress.setMinimumDuration(500);
    // With auto reset and auto close off, reaching the maximum neither hides nor resets the dialog
    // mid-write; it is closed explicitly after the writer returns.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Cleared right after the write, before the stack dialog is destroyed, so progressDialog()
    // never returns a dangling pointer.
    m_progress = &progress;

    auto report = [&](qint64 done, qint64 total) {
        // The maximum is set once, from the first positive total, and capped at INT_MAX because
        // the dialog counts in int. A total of 2500 gives maximum 2500, and 1000 done then shows
        // 1000. A total of -1 keeps the busy indicator.
        if (total > 0 && progress.maximum() == 0) progress.setMaximum(int(qMin<qint64>(total, INT_MAX)));
        if (total > 0) progress.setValue(int(qMin<qint64>(done, progress.maximum())));
        Q_EMIT progressed(done, total);
        // Processing events lets the dialog paint and a click on cancel register. A false return
        // tells the writer to stop.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    const Result<qint64> written = write(path, report);
    m_progress = nullptr;
    progress.close();

    if (written.ok()) {
        m_context.messages->information(
            m_parent, kTitle,
            u"已导出 %1 行到 %2。"_s.arg(written.value()).arg(QDir::toNativeSeparators(path)));
    } else if (!written.failedWith(TableWriter::Case::Cancelled)) {
        SayFailure(m_context, m_parent, kTitle, u"导出%1到 %2"_s.arg(what, path), written.failure(),
                   FailureTexts());
    }
    return written;
}

Result<qint64> CsvExportRunner::runRows(const QString& listName, const QString& what,
                                        const QStringList& header, const QVector<TableWriter::Row>& rows) {
    // With no rows, neither the file dialog nor the progress dialog is shown.
    if (rows.isEmpty()) {
        m_context.messages->information(m_parent, kTitle, u"没有可导出的%1。"_s.arg(what));
        return Cancelled(u"no rows to export"_s);
    }
    return run(listName, what, [&](const QString& path, const TableWriter::Progress& progress) {
        // `next` persists across chunk calls, and each call appends up to kRowsPerChunk rows from
        // it. For 2500 rows the calls append 1000, 1000 and 500, and any further call appends
        // nothing.
        qsizetype next = 0;
        auto chunks = [&](QVector<TableWriter::Row>& chunk) -> Result<> {
            const qsizetype end = qMin<qsizetype>(next + kRowsPerChunk, rows.size());
            for (; next < end; ++next) chunk << rows.at(next);
            return Done{};
        };
        // The row count is passed as the known total, so the progress bar gets a real maximum.
        return TableWriter::Write(path, header, chunks, rows.size(), progress);
    });
}
