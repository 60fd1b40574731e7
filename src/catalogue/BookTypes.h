#pragma once

#include <QString>
#include <QStringList>

class Database;
class ResultSet;

// The shop's list of book types (table tslx: id, bh, mc). A book carries its type by name (tsk.lx), so
// renaming a type renames it in every book of that type. Numbers and names may repeat. None of these
// calls shows anything: each reports, and the window speaks.
namespace BookTypes {

// Every type (id, bh, mc, in that order) in display order: by number, as a number (2 before 10), then
// by the number's text and the order of entry.
ResultSet ListTypes(Database& db);

// The names of every type in display order; *ok false when the table could not be read.
QStringList TypeNames(Database& db, bool* ok = nullptr);

// Adds a type; false (with the reason in *error) when it could not be stored.
bool AddType(Database& db, const QString& number, const QString& name, QString* error = nullptr);

enum class RenameResult {
    Renamed,
    TypeFailed,   // the type row could not be changed (or no such type): nothing changed
    BooksFailed,  // the books could not be changed: nothing changed
};

// Gives the type `id` its new number and name and renames `oldName` to `newName` in every book, in one
// transaction: all or nothing.
RenameResult RenameType(Database& db, qint64 id, const QString& oldName, const QString& newNumber,
                        const QString& newName, QString* error = nullptr);

// Removes the type `id`; its books keep the name. False when nothing could be removed (or no such type).
bool DeleteType(Database& db, qint64 id, QString* error = nullptr);

}  // namespace BookTypes
