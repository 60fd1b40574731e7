#pragma once

#include <QString>
#include <QStringList>

class Database;

// The tables of the shop's database, the rows a new shop starts with, and the version stamp
// (PRAGMA user_version) that lets a later program bring an older file up to date.
namespace Schema {

// 1: the seven tables of the shop. 2: the account trail (zhmx). 3: the settlements of the books (zbqs) and
// the rentals they archived (zjkls). 4: the rental counts (zjtj) and the numbers rentals may hold without a
// record (qsts, qshy), kept by triggers, and the indexes the lists page through. 5: the till journal (syls),
// the money taken and handed back at the counter, and the account trail by time. 6: the stock-takings (pd)
// and what was scanned in them (pdjl), the copies by shelf location and the archived rentals by copy. 7: the
// indexes of the counter's member look-up (the unpaid rentals with their fields, the books' titles by
// number). 8: the number of books in each state (tstj) and of members of each level (hytj), kept by triggers.
// 9: the search index of the books' and members' numbers, pinyin initials and titles or names (tssy, hysy,
// with the positions sywz), kept by triggers.
inline constexpr int kVersion = 9;

// The tables a database of this program holds at that version: the seven of version 1, the account trail
// from version 2, the settlements and their archive from version 3, the list's counting tables from 4, the
// till journal from 5, the stock-takings from 6, the kept counts of books and members from 8, the search
// index from 9.
QStringList TableNames(int version = kVersion);

// Builds the tables, indexes and delivered rows in an empty database.
bool Create(Database& db, QString* error);

// True when the open file can be read with its key and holds this program's tables in a version
// this program understands.
bool Check(Database& db, QString* error);

// Brings an older file up to the current version in one transaction, keeping all its rows; when a
// step fails the file stays as it was and the call fails with the reason.
bool Migrate(Database& db, QString* error);

}  // namespace Schema
