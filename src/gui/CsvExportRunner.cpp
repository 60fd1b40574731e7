#include "gui/CsvExportRunner.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>
#include <climits>

#include "data/Clock.h"
#include "gui/AppContext.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"提示信息："_s;

}  // namespace

CsvExportRunner::CsvExportRunner(AppContext& context, QWidget* parent)
    : QObject(parent), m_ctx(context), m_parent(parent) {}

QString CsvExportRunner::ProposedName(const QString& listName, const QDate& today) {
    return listName + u'-' + today.toString(Qt::ISODate) + u".csv"_s;
}

CsvWriter::Outcome CsvExportRunner::run(const QString& listName, const QString& what, const Writer& write) {
    QString startDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (startDir.isEmpty()) startDir = QDir::homePath();
    const QDate today = m_ctx.clock ? m_ctx.clock->today() : QDate::currentDate();
    const QString path = m_ctx.fileDialogs->exportFileName(m_parent, startDir, ProposedName(listName, today));
    if (path.isEmpty()) return CsvWriter::Outcome::Cancelled;

    QProgressDialog progress(u"正在导出%1……"_s.arg(what), u"取消"_s, 0, 0, m_parent);
    progress.setObjectName(u"导出进度"_s);
    progress.setWindowTitle(u"导出"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    m_progress = &progress;

    qint64 written = 0;
    auto report = [&](qint64 done, qint64 total) {
        written = done;
        if (total > 0 && progress.maximum() == 0) progress.setMaximum(int(qMin<qint64>(total, INT_MAX)));
        if (total > 0) progress.setValue(int(qMin<qint64>(done, progress.maximum())));
        Q_EMIT progressed(done, total);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    QString error;
    const CsvWriter::Outcome outcome = write(path, report, &error);
    m_progress = nullptr;
    progress.close();

    switch (outcome) {
        case CsvWriter::Outcome::Written:
            m_ctx.messages->information(
                m_parent, kTitle, u"已导出 %1 行到 %2。"_s.arg(written).arg(QDir::toNativeSeparators(path)));
            break;
        case CsvWriter::Outcome::Failed:
            m_ctx.messages->warning(m_parent, kTitle, u"导出失败，文件没有写入：%1"_s.arg(error));
            break;
        case CsvWriter::Outcome::Cancelled:
            break;
    }
    return outcome;
}

CsvWriter::Outcome CsvExportRunner::runRows(const QString& listName, const QString& what,
                                            const QStringList& header, const QVector<CsvWriter::Row>& rows) {
    if (rows.isEmpty()) {
        m_ctx.messages->information(m_parent, kTitle, u"没有可导出的%1。"_s.arg(what));
        return CsvWriter::Outcome::Cancelled;
    }
    return run(listName, what, [&](const QString& path, const CsvWriter::Progress& progress, QString* error) {
        qsizetype next = 0;
        auto chunks = [&](QVector<CsvWriter::Row>& chunk, QString*) {
            const qsizetype end = qMin<qsizetype>(next + kRowsPerChunk, rows.size());
            for (; next < end; ++next) chunk << rows.at(next);
            return true;
        };
        return CsvWriter::Write(path, header, chunks, rows.size(), progress, error);
    });
}
