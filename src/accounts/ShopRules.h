#pragma once

#include <QString>
#include <array>

class Settings;

// The rules of the shop as the settings window shows them: the visual style, the backup at exit, the
// new-book and reminder periods, the rent periods, and for each member level its discount (for VIP
// members the flat daily rent), deposit and default way of paying. Texts are kept exactly as stored or
// typed; the check boxes and lists are read from the file by their exact-text rules.
struct ShopRules {
    // One member level. The VIP level has no deposit in the form: its `deposit` is neither read nor
    // written.
    struct Level {
        QString discount;
        QString deposit;
        long long payment = 0;  // index in the payment list; -1 when nothing is selected
    };

    long long style = 1;            // index in the style list, truncated from the stored number
    bool autoBackup = true;         // stored "1" exactly
    QString newBookDays;            // 系统/新旧书
    QString reminderDays;           // 系统/提醒天数
    bool automaticBilling = false;  // stored "2" exactly
    QString newBookCount;
    QString newBookPeriod;
    QString oldBookCount;
    QString oldBookPeriod;
    std::array<Level, 4> levels;  // 初级会员, 中级会员, 高级会员, VIP会员 (SettingKeys::Levels' order)
    QString shopName;             // 系统/店名; stored blank it is the default again
    bool printSlips = false;  // 系统/打印小票, stored "1" exactly
    QString slipWidth;        // 系统/小票纸宽: "58", "80" or "A4"
};

// Every rule read from the settings, a missing key giving the value every reader uses (SettingKey::fallback):
// what the window shows is what the counter does.
ShopRules LoadShopRules(const Settings& settings);

// Writes every rule: the texts unchanged, the style and payment indices as decimal text, 自动备份 "1" or
// "2", 计费方式 "2" or "1", 打印小票 "1" or "0"; a blank shop name as the default name, trimmed otherwise.
// The VIP deposit and the section 编号 are not written.
void StoreShopRules(Settings& settings, const ShopRules& rules);

// The boxes that the rent rules read as a number, in the order of the form.
enum class ShopRuleField {
    NewBookDays,
    ReminderDays,
    NewBookCount,
    NewBookPeriod,
    OldBookCount,
    OldBookPeriod,
    Discount1,
    Deposit1,
    Discount2,
    Deposit2,
    Discount3,
    Deposit3,
    VipRent,
};

// The name of the field as a message gives it, e.g. "押金（初级会员）".
QString ShopRuleFieldName(ShopRuleField field);

// The text of the field.
const QString& ShopRuleText(const ShopRules& rules, ShopRuleField field);

// The first field, in the order of the form, whose text is not a number (IsValidNumberText); false when
// every one holds a number. An odd number (a discount of 8) passes: it is the owner's to choose.
bool FirstNonNumber(const ShopRules& rules, ShopRuleField* field);
