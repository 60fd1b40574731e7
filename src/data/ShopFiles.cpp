#include "data/ShopFiles.h"

#include "data/Settings.h"

QString ShopFiles::DatabasePassword(const Settings& settings) {
    return settings.ReadSetting(QStringLiteral("系统"), QStringLiteral("数据库口令"), QStringLiteral("7351"));
}
