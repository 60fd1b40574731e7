#pragma once

#include <QString>
#include <QVector>

#include "lists/ListKind.h"

class Database;

// One column of the main list, as [窗口设置] describes it.
struct ListColumn {
    QString title;
    int width = 0;      // pixels; 0 hides the column
    int alignment = 0;  // 0 left, 1 right, 2 centred
    int picture = -1;   // header picture, -1 for none
    int field = 1;      // 1-based field of the list's statement that the column shows
};

// The columns of a list kind, in the order of [位置]. The rows of a kind describe the fields of the
// list's statement in order, so the n-th row (shown or not) stands for field n: switching a column off
// drops that field only. Values edited by hand are made usable: a negative or missing width becomes the
// default width (and so do the widths of a kind whose columns are all 0 wide), an alignment other than
// 0, 1 and 2 becomes left.
class ListColumns {
public:
    static constexpr int kDefaultWidth = 80;
    static constexpr int kMaxWidth = 2000;

    static QVector<ListColumn> Read(Database& db, ListKind kind);
};
