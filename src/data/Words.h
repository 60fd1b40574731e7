#pragma once

#include <QString>
#include <QStringView>

// The fixed words the program stores in the database and compares with: one place for each, so that a
// window and a statement never spell one differently.
namespace Words {

// A book's state (tsk.cjh).
inline constexpr QStringView InStock = u"在库";
inline constexpr QStringView Lent = u"出借";
inline constexpr QStringView Lost = u"丢失";

// A rental's return state (zjk.hf) and payment state (zjk.qf).
inline constexpr QStringView NotReturned = u"未还";
inline constexpr QStringView Returned = u"已还";
inline constexpr QStringView Unpaid = u"未清";
inline constexpr QStringView Paid = u"已清";

// A rental's book age (zjk.xjs).
inline constexpr QStringView NewBook = u"新";
inline constexpr QStringView OldBook = u"旧";

// The member levels (hyk.hylx), lowest first.
inline constexpr QStringView JuniorMember = u"初级会员";
inline constexpr QStringView MiddleMember = u"中级会员";
inline constexpr QStringView SeniorMember = u"高级会员";
inline constexpr QStringView VipMember = u"VIP会员";
inline constexpr QStringView MemberLevels[] = {JuniorMember, MiddleMember, SeniorMember, VipMember};

// The kinds of a change of a member's account (zhmx.lb): the opening amount of a new member, a top-up, a
// refund, the rent taken at the counter, a balance set by hand when the member is changed.
inline constexpr QStringView AccountOpened = u"开户";
inline constexpr QStringView AccountToppedUp = u"充值";
inline constexpr QStringView AccountRefunded = u"退钱";
inline constexpr QStringView AccountRentTaken = u"扣租";
inline constexpr QStringView AccountSetByHand = u"修改";

// The kinds of a row of the till journal (syls.lb): the deposit taken at the lending and handed back at the
// return; the rent of a copy returned, paid in cash, from the member's account or left owing; a debt of an
// earlier return paid in cash or from the account.
inline constexpr QStringView TillDepositTaken = u"收押金";
inline constexpr QStringView TillDepositReturned = u"退押金";
inline constexpr QStringView TillRentCash = u"现金租金";
inline constexpr QStringView TillRentAccount = u"帐户租金";
inline constexpr QStringView TillRentOwed = u"欠租";
inline constexpr QStringView TillDebtCash = u"现金还欠";
inline constexpr QStringView TillDebtAccount = u"帐户还欠";

// The two operator accounts (yfk.yfm).
inline constexpr QStringView Owner = u"书店老板";
inline constexpr QStringView Employee = u"书店员工";

// A record without a date reads as this day; its display form is shown as an empty cell.
inline constexpr QStringView EmptyDateDisplay = u"100年1月1日";

// The word as a QString, for the places that need one.
inline QString text(QStringView word) {
    return word.toString();
}

}  // namespace Words
