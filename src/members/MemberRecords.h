#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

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
    Taken = 1,      // Conflict (add): another member has this number (letter case ignored)
    BadAmount,      // Refused: the account amount is no sum of money
    NoSuchMember,   // NotFound (save, delete): no member has this number (deleted meanwhile)
    HasRentals,     // Conflict (delete): rental records of the member remain
    Statement,      // a statement failed; its kind from the database (full disk, read-only file …)
    NoTransaction,  // Refused: a statement of many members runs only inside its caller's transaction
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

// The statements of the calls above for an operation that holds the transaction itself and writes many
// members at once (an import of a shop's sheet): each runs inside the caller's transaction (refused outside
// one, as NoTransaction) and prepares its statements once for all its members. `next` fills in the next
// member and returns false after the last one.
using NextMember = std::function<bool(MemberFields& fields)>;

// Registers each member as AddMember does: the record with its opening amount (which must be a sum of
// money: else BadAmount, and the caller's transaction writes nothing) and an 开户 row of its account trail
// by `operatorName` at `when`. The numbers must be free (the caller checks them). The members stored.
Result<int> InsertMembers(Database& db, const NextMember& next, const QString& operatorName,
                          const QDateTime& when);

// Writes every field but the balance into each member, as SaveMember does before it sets the balance.
// The members found and written (a number with no member changes nothing).
Result<int> UpdateMembers(Database& db, const NextMember& next);

// The members with these numbers, as stored, with the balance as a plain number text. Letter case is
// ignored, as the table's key does; a number without a member is left out. Read in parts of a few hundred
// numbers; a failed read is a failure (Statement), never "no such members".
Result<QVector<MemberFields>> StoredMembers(Database& db, const QStringList& numbers);

}  // namespace Members
