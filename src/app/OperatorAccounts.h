#pragma once

#include <QString>

#include "data/Failure.h"

class Database;

// The two operator accounts of table yfk: checking a login and changing a password. Passwords are
// kept as salted argon2id hashes (libsodium's crypto_pwhash_str), never in the clear; an older file
// whose yfmm still holds the password itself is compared as it is and hashed at the next good login.
// No password, entered or stored, is ever written to a log.

// Why a password was not taken: it is not the account's (WrongPassword, kind Refused), there is no
// such account (NoSuchAccount, NotFound), the account could not be read or written (NotRead, NotStored:
// the kind the database gave), or no hash could be made (NotHashed, kind Database). No failure's reason
// holds a password.
enum class OperatorCase { WrongPassword = 1, NoSuchAccount, NotRead, NotHashed, NotStored };

// Done when `entry` is the password of the account with this id (1 书店老板, 2 书店员工). A stored
// hash ("$argon2…") is verified; any other stored value, NULL and the empty text of a new database
// included, must equal the entry exactly (letter case counts, nothing trimmed) and is then replaced
// by its hash.
Result<> CheckOperatorPassword(Database& db, int operatorId, const QString& entry);

// Stores the hash of `newPassword` for the account named `operatorName` ("书店老板", "书店员工").
// Done only when exactly one row changed (else NoSuchAccount); no old password is asked (the window
// decides who may change which account).
Result<> ChangeOperatorPassword(Database& db, const QString& operatorName, const QString& newPassword);

// The argon2id hash of a password, salted, at libsodium's interactive limits (about 60 ms); empty
// when it could not be made (out of memory).
QString HashPassword(const QString& password);

// True when a stored yfmm value is a hash made by HashPassword rather than a password in the clear.
bool IsPasswordHash(const QString& stored);
