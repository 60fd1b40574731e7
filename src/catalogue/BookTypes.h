#pragma once

#include <QString>
#include <QStringList>

#include "data/Failure.h"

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

// Why a type was not added, changed or removed: the case of its Failure. Nothing is changed in any case.
enum class TypeCase {
    NoSuchType = 1,  // NotFound (change, remove): no type has this id (removed meanwhile)
    TypeRow,         // the type's row could not be written; its kind from the database
    Books,           // the books of the type could not be renamed; its kind from the database
};

// Adds a type; its id.
Result<qint64> AddType(Database& db, const QString& number, const QString& name);

// Gives the type `id` its new number and name and renames `oldName` to `newName` in every book, in one
// transaction: all or nothing.
Result<> RenameType(Database& db, qint64 id, const QString& oldName, const QString& newNumber,
                    const QString& newName);

// Removes the type `id`; its books keep the name.
Result<> DeleteType(Database& db, qint64 id);

}  // namespace BookTypes
