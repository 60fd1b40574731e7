/*
 * Sets the clock by running timedatectl set-time with the time's text.
 */
#include "app/SystemTimeSetter.h"

#include <QProcess>

bool TimedatectlTimeSetter::setDateTime(const QDateTime& when) {
    QProcess process;
    process.start(QStringLiteral("timedatectl"),
                  {QStringLiteral("set-time"), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    // A run still going after 15 seconds is killed and reported as refused.
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
