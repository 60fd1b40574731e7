/*
 * Builds the member level note from the discount and deposit settings found for the level. The VIP
 * level gets a flat-rent sentence using its discount setting text. Any other known level gets a
 * discount phrase and a deposit phrase. Unknown text gets neither the level name nor any nonzero
 * value.
 */
#include "members/LevelNote.h"

#include <cmath>

#include "data/Numbers.h"
#include "data/SettingKeys.h"
#include "data/Settings.h"
#include "data/Words.h"

namespace Members {

QString MemberLevelNote(const Settings& settings, const QString& level) {
    const SettingKeys::LevelKeys* keys = SettingKeys::FindLevel(level);
    if (keys && keys->level == Words::VipMember)
        return QStringLiteral("注：VIP会员不管租什么书租金统一为") + settings.ReadSetting(keys->discount) +
               QStringLiteral("元");
    // Any other text: no level named, discount and deposit both 0.
    const double discount = keys ? settings.ReadNumberSetting(keys->discount) : 0;
    const double deposit = keys ? settings.ReadNumberSetting(keys->deposit) : 0;
    QString note = QStringLiteral("注：");
    if (keys) note += level;
    // A discount of 1, within 1e-7, reads as no discount; 0.8 reads as 打8折.
    note += std::abs(discount - 1) <= 1e-7
                ? QStringLiteral("不打折，")
                : QStringLiteral("打") + PlainNumberText(discount * 10) + QStringLiteral("折，");
    note += std::abs(deposit) <= 1e-7 ? QStringLiteral("不需交押金")
                                      : QStringLiteral("每本书需交押金") +
                                            settings.ReadSetting(keys->deposit) + QStringLiteral("元");
    return note;
}

}  // namespace Members
