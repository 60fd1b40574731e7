#pragma once

#include <QString>

class Clock;
class Database;
class MessageBoxes;
class Settings;

// What the windows share for the whole run: handed to each window that needs it, never reached
// through a global. The objects are owned by whoever builds the context (main() or a test).
struct AppContext {
    QString programDir;         // the folder of the executable: zsx.db, 配置.ini, 备份/, 1.jpg
    Database* db = nullptr;     // the shop's one database, open for the whole run
    Settings* settings = nullptr;
    Clock* clock = nullptr;
    MessageBoxes* messages = nullptr;
    QString currentOperator;    // "书店老板" or "书店员工" after a successful login

    QString databasePath() const { return programDir + QStringLiteral("/zsx.db"); }
    QString settingsPath() const { return programDir + QStringLiteral("/配置.ini"); }
    QString backupDir() const { return programDir + QStringLiteral("/备份"); }
};
