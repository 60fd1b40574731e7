#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "data/Failure.h"

class Database;

// A member's record as the member window adds and changes it (table hyk). None of these calls shows
// anything: each reports, and the window speaks.
namespace Members {

// What the member window's boxes hold. `number` is the cleaned number (CleanRecordNumber); `balanceText`
// the account amount as typed, which must be a sum of money (MoneyFromText).
struct MemberFields {
    QString number;
    QDate registered;
    QString name;
    QString pinyin;
    QString sex;
    QString phone;
    QString document;
    QString address;
    QString level;
    QString balanceText;
};

// Why a member was not added, saved or deleted: the case of its Failure. Nothing is written in any case.
enum class MemberCase {
    Taken = 1,     // Conflict (add): another member has this number (letter case ignored)
    BadAmount,     // Refused: the account amount is no sum of money
    NoSuchMember,  // NotFound (save, delete): no member has this number (deleted meanwhile)
    HasRentals,    // Conflict (delete): rental records of the member remain
    Statement,     // a statement failed; its kind from the database (full disk, read-only file …)
};

// Registers a new member with the opening amount of the account and its 开户 trail row, in one
// transaction. The shop's own balance (zsx.ye) is not touched.
Result<> AddMember(Database& db, const MemberFields& fields, const QString& operatorName,
                   const QDateTime& when);

// Writes every field of the member with this number and sets the balance to the amount given (a 修改
// trail row for the difference), in one transaction.
Result<> SaveMember(Database& db, const MemberFields& fields, const QString& operatorName,
                    const QDateTime& when);

// Removes the member, refused while any rental record of the member remains, paid or not: paid records
// leave zjk only with the account settlement. The member's account trail is kept.
Result<> DeleteMember(Database& db, const QString& number);

}  // namespace Members
