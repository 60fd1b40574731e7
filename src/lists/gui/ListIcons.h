#pragma once

#include <QIcon>
#include <QVector>

// The pictures of the main list's rows, by the numbers the rows are given (see IconRules): 0 book in
// the shop, 1 book rented out, 2 book lost, 3–6 members of the four levels, 7 rental not yet paid,
// 8 rental paid. Members share one figure, the three upper levels marked with a coloured badge.
class ListIcons {
public:
    static constexpr int kCount = 9;

    ListIcons();
    // An empty icon for a number outside 0..8.
    QIcon icon(int number) const;

private:
    QVector<QIcon> m_icons;
};
