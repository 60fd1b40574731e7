#pragma once

#include <QString>
#include <QVariantList>

// A statement and the values bound to its `?` places, in order.
struct BoundStatement {
    QString sql;
    QVariantList params;

    bool isEmpty() const { return sql.isEmpty(); }
};
