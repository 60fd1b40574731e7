#pragma once

#include "lists/BoundStatement.h"
#include "lists/IconRules.h"

// Where the rows of the main list come from: the SELECT it pages through and the one column that
// orders it (so that a page near the end can be read backwards from the last row), the count that
// sets up the scroll bar, the pictures of the rows, and the field that names a row's record (book or
// member number) for opening it.
struct ListSource {
    BoundStatement rows;  // SELECT ... FROM ... WHERE ..., without ORDER BY
    QString order;        // a column whose values are unique, ascending
    // SELECT COUNT(*) ... for the scroll bar; empty for a search, which is not paged.
    BoundStatement counted;
    // The number of rows of `rows`, when `counted` also counts rows the list leaves out (the rental
    // mode counts every rental, also those whose book or member no longer exists); empty when
    // `counted` gives it.
    BoundStatement listed;
    IconRules icons;
    QString keyField;
    // SELECT <order> FROM ... WHERE ...: the values of `order` of exactly the rows of `rows`, read
    // without what makes a row dear (a join, wide columns), so that the rows before a page are skipped
    // over these alone; empty when `rows` skips cheaply itself. `rows` then has a WHERE clause and
    // `keys` takes the parameters of `rows`.
    BoundStatement keys;
    // The table `keys` reads and its WHERE condition (taking the parameters of `keys`), written so that it
    // also holds for a copy of a row of that table named as the table: the list's kept keys then follow
    // this program's own writes (which rows came into the list, which left it) instead of being read
    // again. Empty when the kept keys are thrown away at every write.
    QString keyTable;
    QString keyCondition;

    bool isEmpty() const { return rows.isEmpty(); }
};
