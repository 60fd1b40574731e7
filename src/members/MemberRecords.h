#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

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

enum class MemberChange {
    Done,
    Taken,         // add: another member has this number (letter case ignored); nothing written
    BadAmount,     // the account amount is no sum of money; nothing written
    NoSuchMember,  // save: no member has this number; nothing written
    HasRentals,    // delete: rental records of the member remain; nothing deleted
    Failed,        // a statement failed; nothing written, `error` says why
};

struct MemberChangeOutcome {
    MemberChange result = MemberChange::Failed;
    QString error;

    bool done() const { return result == MemberChange::Done; }
};

// Registers a new member with the opening amount of the account and its 开户 trail row, in one
// transaction. The shop's own balance (zsx.ye) is not touched.
MemberChangeOutcome AddMember(Database& db, const MemberFields& fields, const QString& operatorName,
                              const QDateTime& when);

// Writes every field of the member with this number and sets the balance to the amount given (a 修改
// trail row for the difference), in one transaction.
MemberChangeOutcome SaveMember(Database& db, const MemberFields& fields, const QString& operatorName,
                               const QDateTime& when);

// Removes the member, refused while any rental record of the member remains, paid or not: paid records
// leave zjk only with the account settlement. The member's account trail is kept.
MemberChangeOutcome DeleteMember(Database& db, const QString& number);

}  // namespace Members
