/*
 * Opens zsx.db in the program's directory with the password read from the settings file there. On
 * success it prints the database's path and closes it; if opening fails it prints the error to
 * stderr and exits with 1.
 */
#include <QApplication>
#include <QTextStream>

#include "data/Database.h"
#include "data/Settings.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString programDir = QCoreApplication::applicationDirPath();
    Settings settings(programDir + QStringLiteral("/配置.ini"));
    Database db;
    QString error;
    const QString password =
        settings.ReadSetting(QStringLiteral("系统"), QStringLiteral("数据库口令"), QStringLiteral("7351"));
    if (!db.OpenDatabase(programDir + QStringLiteral("/zsx.db"), password, &error)) {
        QTextStream(stderr) << "zsx.db: " << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "zsx.db: " << db.path() << Qt::endl;
    db.CloseDatabase();
    return 0;
}
