#pragma once

#include <QString>

class QLineEdit;
class QTreeWidget;

// What several windows say when a statement fails: the database is taken by another program or damaged.
extern const QString kDatabaseTrouble;

// A box for money: digits with one point; other text can only come from a program.
void AcceptDecimals(QLineEdit* box);

// Wide enough to show a number of this many digits whole.
void FitDigits(QLineEdit* box, int digits);

// The width a cell of the list needs to show this text whole, with the row's icon when it has one.
int CellWidth(const QTreeWidget* list, const QString& text, bool withIcon = false);
