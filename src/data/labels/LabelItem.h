#pragma once

#include <QString>

// What one label or card says: the number its barcode and the line below it carry, the title (a book's
// title, a member's name) and a second line (a member's level; empty on a book's label).
struct LabelItem {
    QString number;
    QString title;
    QString detail;
};
