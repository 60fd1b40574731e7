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

    bool isEmpty() const { return rows.isEmpty(); }
};
