#pragma once

#include <QString>

#include "data/ShopFiles.h"

class Clock;
class Database;
class FileDialogs;
class LabelPrinter;
class MessageBoxes;
class ModalRunner;
class Settings;
class SlipPrinter;
class SoundPlayer;
class SystemTimeSetter;
class WindowOpener;

// What the windows share for the whole run: handed to each window that needs it, never reached
// through a global. The objects are owned by whoever builds the context (main() or a test).
struct AppContext {
    QString programDir;      // the folder of the executable: zsx.db, 配置.ini, 备份/, 1.jpg
    Database* db = nullptr;  // the shop's one database, open for the whole run
    Settings* settings = nullptr;
    Clock* clock = nullptr;
    MessageBoxes* messages = nullptr;
    FileDialogs* fileDialogs = nullptr;
    ModalRunner* modals = nullptr;
    WindowOpener* windows = nullptr;  // the windows that stay open beside the others
    SystemTimeSetter* timeSetter = nullptr;
    SoundPlayer* sounds = nullptr;
    SlipPrinter* slips = nullptr;    // the counter's receipt slips
    LabelPrinter* labels = nullptr;  // the books' barcode labels and the members' cards
    QString currentOperator;         // "书店老板" or "书店员工" after a successful login

    QString databasePath() const { return ShopFiles::DatabasePath(programDir); }
    QString settingsPath() const { return ShopFiles::SettingsPath(programDir); }
    QString backupDir() const { return ShopFiles::BackupDir(programDir); }
    QString databasePassword() const;
};
