/*
 * Keeps one process-wide log file behind a recursive mutex. Open sets the path and limits; each
 * line gets the time and topic, is appended and flushed, and the file rotates before a line would
 * push it past its size. With no file open, lines go to standard error. Qt messages are passed to
 * any earlier handler first, then, except debug ones, written to the file.
 */
#include "data/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <cstdio>

#include "data/Failure.h"

namespace {

struct LogState {
    QRecursiveMutex mutex;  // a warning while writing comes back here on the same thread
    QFile file;
    QString path;
    qint64 rotateAt = Log::kRotateAtBytes;
    int kept = Log::kKeptOldFiles;
    QtMessageHandler previousHandler = nullptr;
};

LogState& state() {
    // A function-local static, built on first use, so Write works before Open.
    static LogState s;
    return s;
}

bool openFile(LogState& s) {
    s.file.setFileName(s.path);
    if (!s.file.open(QIODevice::Append | QIODevice::WriteOnly)) return false;
    // The log may name members and books: for the owner only, like the shop's other files.
    s.file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// qinglan.log → .1 → .2 …; the oldest beyond the kept number goes.
void rotate(LogState& s) {
    s.file.close();
    // The oldest goes first to free its name: with kept 3, .3 is removed, .2 becomes .3, .1
    // becomes .2, then the live file becomes .1.
    QFile::remove(s.path + QStringLiteral(".%1").arg(s.kept));
    for (int n = s.kept - 1; n >= 1; --n)
        QFile::rename(s.path + QStringLiteral(".%1").arg(n), s.path + QStringLiteral(".%1").arg(n + 1));
    // With no old files kept, the live file is simply removed.
    if (s.kept >= 1)
        QFile::rename(s.path, s.path + QStringLiteral(".1"));
    else
        QFile::remove(s.path);
    // If reopening fails, the file stays closed and writeLine falls back to standard error.
    openFile(s);
}

void writeLine(const QByteArray& line) {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.file.isOpen()) {
        // An empty file is never rotated, so a single line longer than the limit is written
        // instead of rotating again at every line.
        if (s.file.size() + line.size() > s.rotateAt && s.file.size() > 0) rotate(s);
        if (s.file.isOpen()) {
            s.file.write(line);
            s.file.flush();
            return;
        }
    }
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

QByteArray formatLine(const QString& topic, const QString& text) {
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char(' ') +
            topic + QStringLiteral(": ") + flat + QLatin1Char('\n'))
        .toUtf8();
}

void qtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogState& s = state();
    if (s.previousHandler) s.previousHandler(type, context, message);
    bool toFile;
    {
        QMutexLocker lock(&s.mutex);
        // Only whether a file is open is read under the lock; writeLine takes the lock again
        // itself.
        toFile = s.file.isOpen();
    }
    if (!toFile || type == QtDebugMsg) return;
    const char* topic = type == QtInfoMsg ? "信息" : type == QtWarningMsg ? "警告" : "错误";
    writeLine(formatLine(QString::fromUtf8(topic), message));
}

}  // namespace

namespace Log {

void Open(const QString& folder, qint64 rotateAt, int keptOldFiles) {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.file.close();
    s.path = QDir(folder).filePath(QStringLiteral("qinglan.log"));
    s.rotateAt = rotateAt;
    s.kept = keptOldFiles;
    if (!openFile(s)) s.path.clear();
}

void Close() {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.file.close();
    s.path.clear();
}

QString Path() {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.file.isOpen() ? s.path : QString();
}

void Write(const QString& topic, const QString& text) {
    writeLine(formatLine(topic, text));
}

void Failed(const QString& doing, const Failure& failure) {
    Write(QStringLiteral("失败"), doing + QStringLiteral(" — ") + failure.describe());
}

void CatchQtMessages() {
    LogState& s = state();
    QtMessageHandler previous = qInstallMessageHandler(qtMessage);
    // A second call would return qtMessage itself; keeping that as the previous handler would make
    // qtMessage call itself without end.
    if (previous != qtMessage) s.previousHandler = previous;
}

}  // namespace Log
