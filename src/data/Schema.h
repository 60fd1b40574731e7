#pragma once

#include <QString>
#include <QStringList>

class Database;

// The tables of the shop's database, the rows a new shop starts with, and the version stamp
// (PRAGMA user_version) that lets a later program bring an older file up to date.
namespace Schema {

inline constexpr int kVersion = 1;

// The seven tables every database of this program holds.
QStringList TableNames();

// Builds the tables, indexes and delivered rows in an empty database.
bool Create(Database& db, QString* error);

// True when the open file can be read with its key and holds this program's tables in a version
// this program understands.
bool Check(Database& db, QString* error);

// Brings an older file up to the current version.
bool Migrate(Database& db, QString* error);

}  // namespace Schema
