/*
 * Reads the database password through its key in the settings table.
 */
#include "data/ShopFiles.h"

#include "data/Settings.h"

QString ShopFiles::DatabasePassword(const Settings& settings) {
    return settings.ReadSetting(SettingKeys::DatabasePassword);
}
