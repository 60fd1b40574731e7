#pragma once

#include <QStringView>

// Every key of the settings file with the one value that applies while it is missing: the settings window
// shows it and every reader uses it, so that in a shop whose file lacks the key the counter does what the
// settings window says.
struct SettingKey {
    QStringView section;
    QStringView key;
    QStringView fallback;
};

namespace SettingKeys {

// 系统
inline constexpr SettingKey Style{u"系统", u"界面", u"1"};           // visual style index, read at start-up
inline constexpr SettingKey AutoBackup{u"系统", u"自动备份", u"1"};  // "1": back up at exit
inline constexpr SettingKey NewBookDays{u"系统", u"新旧书", u"7"};   // days a book counts as new
inline constexpr SettingKey ReminderDays{u"系统", u"提醒天数", u"15"};  // days before a rental is overdue
inline constexpr SettingKey BillingMode{u"系统", u"计费方式", u"1"};    // "2": automatic old-book period
inline constexpr SettingKey NewBookCount{u"系统", u"新书计费本数", u"1"};
inline constexpr SettingKey NewBookPeriod{u"系统", u"新书计费天数", u"1"};
inline constexpr SettingKey OldBookCount{u"系统", u"旧书计费本数", u"2"};
inline constexpr SettingKey OldBookPeriod{u"系统", u"旧书计费天数", u"2"};
inline constexpr SettingKey DatabasePassword{u"系统", u"数据库口令", u"7351"};
// The counter's slips: the shop's name at their head (blank: the default), whether each rental and
// return prints one ("1") or not ("0"), and the paper ("58" or "80" mm rolls, or "A4").
inline constexpr SettingKey ShopName{u"系统", u"店名", u"青岚阁书店"};
inline constexpr SettingKey PrintSlips{u"系统", u"打印小票", u"0"};
inline constexpr SettingKey SlipWidth{u"系统", u"小票纸宽", u"58"};
// The kind of file the export's save dialog proposes: the one last chosen, "csv" or "xlsx".
inline constexpr SettingKey ExportFormat{u"系统", u"导出格式", u"csv"};

// 标签: the layout last used for the books' labels and for the members' cards, by its name (blank, or a
// layout no longer there: the first layout of that use).
inline constexpr SettingKey BookLabelLayout{u"标签", u"图书版式", u""};
inline constexpr SettingKey MemberCardLayout{u"标签", u"会员卡版式", u""};
// 标签偏移: the shift of everything printed on a layout, to the right and down, in millimetres with one
// decimal ("1.5;-0.8"); one key per layout, its name. It belongs to the printer and its paper, so each
// layout keeps its own. The key views `layoutName`, which must outlive it.
inline SettingKey LabelOffsetFor(QStringView layoutName) {
    return {u"标签偏移", layoutName, u"0;0"};
}
// 标签版式: the owner's own layouts, one key per layout, its name as key (the form of its value is in
// data/labels/LabelLayouts.cpp).
inline constexpr QStringView CustomLabelLayoutsSection = u"标签版式";

// 编号: the numbers to propose when the book and member windows next add a record (no fallback).
inline constexpr SettingKey NextBookNumber{u"编号", u"图书编号", u""};
inline constexpr SettingKey NextMemberNumber{u"编号", u"会员编号", u""};

// The keys of one member level: its discount factor (for VIP members the flat daily rent), its deposit
// per book and its preselected way of paying (0 cash, 1 account, 2 owed).
struct LevelKeys {
    QStringView level;
    SettingKey discount;
    SettingKey deposit;
    SettingKey payment;
};

inline constexpr LevelKeys Levels[] = {
    {u"初级会员",
     {u"打折", u"初级会员", u"1"},
     {u"押金", u"初级会员", u"5.00"},
     {u"收费方式", u"初级会员", u"0"}},
    {u"中级会员",
     {u"打折", u"中级会员", u"1"},
     {u"押金", u"中级会员", u"0.00"},
     {u"收费方式", u"中级会员", u"0"}},
    {u"高级会员",
     {u"打折", u"高级会员", u"0.8"},
     {u"押金", u"高级会员", u"0.00"},
     {u"收费方式", u"高级会员", u"1"}},
    // No window writes the VIP deposit: it differs from its fallback only in a file edited by hand.
    {u"VIP会员",
     {u"打折", u"VIP会员", u"0.5"},
     {u"押金", u"VIP会员", u"0.00"},
     {u"收费方式", u"VIP会员", u"1"}},
};

// The keys of the level with this text, or null for any other text.
inline const LevelKeys* FindLevel(QStringView level) {
    for (const LevelKeys& keys : Levels) {
        if (keys.level == level) return &keys;
    }
    return nullptr;
}

// The way of paying for a level of any text: the key is the level as the member's record holds it. One of
// the four levels (in any letter case of its Latin letters, as the file's keys match) falls back on that
// level's default; any other level on cash. The key views `level`, which must outlive it.
inline SettingKey PaymentFor(QStringView level) {
    for (const LevelKeys& keys : Levels) {
        if (keys.level.compare(level, Qt::CaseInsensitive) == 0)
            return {u"收费方式", level, keys.payment.fallback};
    }
    return {u"收费方式", level, u"0"};
}

}  // namespace SettingKeys
