/*
 * Moves the shop rules between the settings store and a ShopRules value, and checks the numeric
 * boxes of the form. LoadShopRules and StoreShopRules pair up: each flag is read as true from one
 * exact text and written back as that text or another one. A load followed by a store therefore
 * keeps the same meaning. ShopRuleText maps each ShopRuleField to the string it names inside
 * ShopRules, and FirstNonNumber walks kFields through it in form order. ShopRuleFieldName gives
 * the label for a message about the field found.
 */
#include "accounts/ShopRules.h"

#include "data/Numbers.h"
#include "data/Settings.h"

namespace {

namespace Keys = SettingKeys;

// The order FirstNonNumber checks in, and so which bad box is reported first; a field left out of
// this list is never checked. It holds all 13 enumerators in declaration order.
constexpr ShopRuleField kFields[] = {
    ShopRuleField::NewBookDays,   ShopRuleField::ReminderDays, ShopRuleField::NewBookCount,
    ShopRuleField::NewBookPeriod, ShopRuleField::OldBookCount, ShopRuleField::OldBookPeriod,
    ShopRuleField::Discount1,     ShopRuleField::Deposit1,     ShopRuleField::Discount2,
    ShopRuleField::Deposit2,      ShopRuleField::Discount3,    ShopRuleField::Deposit3,
    ShopRuleField::VipRent,
};

QString Read(const Settings& settings, const SettingKey& key) {
    return settings.ReadSetting(key);
}

long long ReadWhole(const Settings& settings, const SettingKey& key) {
    return settings.ReadWholeSetting(key);
}

}  // namespace

ShopRules LoadShopRules(const Settings& settings) {
    ShopRules rules;
    rules.style = ReadWhole(settings, Keys::Style);
    // Any stored text other than exactly "1" reads as false.
    rules.autoBackup = Read(settings, Keys::AutoBackup) == QStringLiteral("1");
    rules.newBookDays = Read(settings, Keys::NewBookDays);
    rules.reminderDays = Read(settings, Keys::ReminderDays);
    // True only for exactly "2"; "1" and anything else mean the other mode.
    rules.automaticBilling = Read(settings, Keys::BillingMode) == QStringLiteral("2");
    rules.newBookCount = Read(settings, Keys::NewBookCount);
    rules.oldBookCount = Read(settings, Keys::OldBookCount);
    rules.newBookPeriod = Read(settings, Keys::NewBookPeriod);
    rules.oldBookPeriod = Read(settings, Keys::OldBookPeriod);
    // Levels 0 to 2 get a deposit; the VIP level at index 3 is skipped by i < 3 and keeps an empty
    // deposit.
    for (std::size_t i = 0; i < rules.levels.size(); ++i) {
        const SettingKeys::LevelKeys& keys = Keys::Levels[i];
        ShopRules::Level& level = rules.levels[i];
        level.discount = Read(settings, keys.discount);
        if (i < 3) level.deposit = Read(settings, keys.deposit);
    }
    for (std::size_t i = 0; i < rules.levels.size(); ++i)
        rules.levels[i].payment = ReadWhole(settings, Keys::Levels[i].payment);
    rules.shopName = Read(settings, Keys::ShopName);
    rules.printSlips = Read(settings, Keys::PrintSlips) == QStringLiteral("1");
    rules.slipWidth = Read(settings, Keys::SlipWidth);
    return rules;
}

void StoreShopRules(Settings& settings, const ShopRules& rules) {
    settings.WriteSetting(Keys::Style, QString::number(rules.style));
    // False is written as "2"; since LoadShopRules treats only "1" as true, it loads back as
    // false.
    settings.WriteSetting(Keys::AutoBackup, rules.autoBackup ? QStringLiteral("1") : QStringLiteral("2"));
    settings.WriteSetting(Keys::NewBookDays, rules.newBookDays);
    settings.WriteSetting(Keys::ReminderDays, rules.reminderDays);
    // Reversed from the flags around it: automatic billing is stored as "2" and manual as "1".
    settings.WriteSetting(Keys::BillingMode,
                          rules.automaticBilling ? QStringLiteral("2") : QStringLiteral("1"));
    settings.WriteSetting(Keys::NewBookCount, rules.newBookCount);
    settings.WriteSetting(Keys::OldBookCount, rules.oldBookCount);
    settings.WriteSetting(Keys::NewBookPeriod, rules.newBookPeriod);
    settings.WriteSetting(Keys::OldBookPeriod, rules.oldBookPeriod);
    for (std::size_t i = 0; i < rules.levels.size(); ++i)
        settings.WriteSetting(Keys::Levels[i].discount, rules.levels[i].discount);
    // Only the first three levels, matching the load, so the VIP deposit is never stored.
    for (std::size_t i = 0; i < 3; ++i)
        settings.WriteSetting(Keys::Levels[i].deposit, rules.levels[i].deposit);
    for (std::size_t i = 0; i < rules.levels.size(); ++i)
        settings.WriteSetting(Keys::Levels[i].payment, QString::number(rules.levels[i].payment));
    // A name of only spaces counts as blank and stores the key's fallback text; otherwise the
    // trimmed name is stored, so spaces typed around it are lost.
    const QString shopName = rules.shopName.trimmed();
    settings.WriteSetting(Keys::ShopName, shopName.isEmpty() ? Keys::ShopName.fallback.toString() : shopName);
    settings.WriteSetting(Keys::PrintSlips, rules.printSlips ? QStringLiteral("1") : QStringLiteral("0"));
    settings.WriteSetting(Keys::SlipWidth, rules.slipWidth);
}

QString ShopRuleFieldName(ShopRuleField field) {
    switch (field) {
        case ShopRuleField::NewBookDays:
            return QStringLiteral("区分新旧书");
        case ShopRuleField::ReminderDays:
            return QStringLiteral("提醒时间");
        case ShopRuleField::NewBookCount:
            return QStringLiteral("新书计费本数");
        case ShopRuleField::NewBookPeriod:
            return QStringLiteral("新书计费天数");
        case ShopRuleField::OldBookCount:
            return QStringLiteral("旧书计费本数");
        case ShopRuleField::OldBookPeriod:
            return QStringLiteral("旧书计费天数");
        case ShopRuleField::Discount1:
            return QStringLiteral("折扣（初级会员）");
        case ShopRuleField::Deposit1:
            return QStringLiteral("押金（初级会员）");
        case ShopRuleField::Discount2:
            return QStringLiteral("折扣（中级会员）");
        case ShopRuleField::Deposit2:
            return QStringLiteral("押金（中级会员）");
        case ShopRuleField::Discount3:
            return QStringLiteral("折扣（高级会员）");
        case ShopRuleField::Deposit3:
            return QStringLiteral("押金（高级会员）");
        case ShopRuleField::VipRent:
            return QStringLiteral("租金（VIP会员）");
    }
    // Empty for a value outside the enumerators.
    return QString();
}

// Returns a reference into `rules`, so it stays valid only as long as that ShopRules lives.
const QString& ShopRuleText(const ShopRules& rules, ShopRuleField field) {
    switch (field) {
        case ShopRuleField::NewBookDays:
            return rules.newBookDays;
        case ShopRuleField::ReminderDays:
            return rules.reminderDays;
        case ShopRuleField::NewBookCount:
            return rules.newBookCount;
        case ShopRuleField::NewBookPeriod:
            return rules.newBookPeriod;
        case ShopRuleField::OldBookCount:
            return rules.oldBookCount;
        case ShopRuleField::OldBookPeriod:
            return rules.oldBookPeriod;
        case ShopRuleField::Discount1:
            return rules.levels[0].discount;
        case ShopRuleField::Deposit1:
            return rules.levels[0].deposit;
        case ShopRuleField::Discount2:
            return rules.levels[1].discount;
        case ShopRuleField::Deposit2:
            return rules.levels[1].deposit;
        case ShopRuleField::Discount3:
            return rules.levels[2].discount;
        case ShopRuleField::Deposit3:
            return rules.levels[2].deposit;
        case ShopRuleField::VipRent:
            // VIP has no discount of its own in this mapping: its discount string holds the flat
            // daily rent, which is returned below. Any value outside the enumerators also lands
            // there.
            break;
    }
    return rules.levels[3].discount;
}

// Returns true when a bad field is found, not when all the fields are numbers. With ReminderDays
// "x" and NewBookCount "abc", ReminderDays comes first in kFields and is the one reported. A null
// `field` still gets the true result, just without the field.
bool FirstNonNumber(const ShopRules& rules, ShopRuleField* field) {
    for (ShopRuleField candidate : kFields) {
        if (IsValidNumberText(ShopRuleText(rules, candidate))) continue;
        if (field) *field = candidate;
        return true;
    }
    return false;
}
