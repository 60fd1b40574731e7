#pragma once

#include <QString>

class Settings;

namespace Members {

// The note under the member window's fields on what a level means, from the settings: the discount and
// the deposit of 初级会员, 中级会员 and 高级会员 ("注：初级会员不打折，每本书需交押金5.00元",
// "注：高级会员打8折，不需交押金"), the flat daily rent of VIP会员
// ("注：VIP会员不管租什么书租金统一为0.5元"); any other text reads "注：打0折，不需交押金".
QString MemberLevelNote(const Settings& settings, const QString& level);

}  // namespace Members
