#pragma once

#include <QString>

struct Failure;

// The program's log, qinglan.log in the program directory: start and end, logins, every failure with
// its reason, backups and restores, and what Qt warns about. A shop sends it when something goes wrong,
// so it never holds a password, a key or the values of a statement (statements bind their values, and
// only the statement's text is written). When the file passes its size it is moved to qinglan.log.1
// (the older ones one further), and the oldest beyond the kept number is removed.
namespace Log {

inline constexpr qint64 kRotateAtBytes = 2 * 1024 * 1024;
inline constexpr int kKeptOldFiles = 3;

// Starts writing to qinglan.log in this folder (appending). Until then, and when the file cannot be
// written, lines go to standard error only. `rotateAt` is for tests.
void Open(const QString& folder, qint64 rotateAt = kRotateAtBytes, int keptOldFiles = kKeptOldFiles);
// Stops writing to the file; later lines go to standard error only.
void Close();
// The log file's full path; empty when no log is open.
QString Path();

// One line: the time, the topic ("启动", "登录", "失败", "备份" …) and the text, on one line (line breaks
// in the text become spaces). Safe from any thread.
void Write(const QString& topic, const QString& text);
// A failure of an operation: what was being done, the failure's kind and reason.
void Failed(const QString& doing, const Failure& failure);

// Sends Qt's own messages (qWarning, qCritical …) to the log too, besides standard error.
void CatchQtMessages();

}  // namespace Log
