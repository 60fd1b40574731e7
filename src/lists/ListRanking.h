#pragma once

#include <QString>
#include <QVector>

#include "lists/ListKind.h"

class Database;

// The ranking of the side panel: the ten books rented most often, the ten members who rented most,
// or the ten rentals out longest; record number and name (title) of each, best first.
struct RankedRecord {
    QString record;
    QString name;
};

class ListRanking {
public:
    static QVector<RankedRecord> Read(Database& db, ListKind kind);
};
