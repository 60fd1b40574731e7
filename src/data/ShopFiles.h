#pragma once

#include <QString>

class Settings;

// The files of a shop, all in the program directory (the folder of the executable).
namespace ShopFiles {

inline QString DatabasePath(const QString& programDir) {
    return programDir + QStringLiteral("/zsx.db");
}
inline QString SettingsPath(const QString& programDir) {
    return programDir + QStringLiteral("/配置.ini");
}
inline QString BackupDir(const QString& programDir) {
    return programDir + QStringLiteral("/备份");
}
inline QString AutomaticBackupPath(const QString& programDir) {
    return BackupDir(programDir) + QStringLiteral("/自动备份.bf");
}
inline QString ListBackgroundPath(const QString& programDir) {
    return programDir + QStringLiteral("/1.jpg");
}

// The password of zsx.db: the setting 系统/数据库口令, "7351" when it is not set.
QString DatabasePassword(const Settings& settings);

}  // namespace ShopFiles
