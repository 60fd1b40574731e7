#pragma once

#include <QDate>
#include <QString>

class Database;

// How large a demonstration shop to make.
struct DemoShopSize {
    int books = 3000;
    int members = 2000;
    qint64 rentals = 30000;
};

// Fills a shop's database with a made-up but consistent shop, for trying the program, for tests and
// for measuring: copies of several types stocked over the last three years (a few in the last days,
// some lost), members of the four levels with balances, and rentals over the past in every state:
// still out (some long overdue), returned but not paid, paid. Each copy's rentals follow one another
// in time, a copy that is out has exactly one rental still out, and the copies' and members' rental
// counts match the rentals.
class DemoShop {
public:
    // Everything is written in one transaction: all of it or nothing. A database that already holds
    // books or members is refused unless `add` is set; then the new books and members get numbers
    // after the highest ones of this kind already there, and only they get rentals.
    static bool Fill(Database& db, const DemoShopSize& size, const QDate& today, quint32 seed, bool add,
                     QString* error);
};
