#pragma once

#include <QDate>
#include <QStringList>

#include "lists/ListKind.h"

class Database;

// The five counts of the side panel for a mode, as its labels show them.
//   Books: all books (those in one of the three states), rented out, in the shop, lost, new (stocked
//   after `newSince`).
//   Members: all members (any level), then 初级会员, 中级会员, 高级会员 and VIP会员.
//   Rentals: returned, still out, paid, not paid, returned but not paid; over every rental on record,
//   also those whose book or member no longer exists.
class ListCounts {
public:
    static QStringList Read(Database& db, ListKind kind, const QDate& newSince);
};
