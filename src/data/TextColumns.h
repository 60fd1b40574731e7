#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

// Text laid out in the columns of a fixed-pitch printout (the slips on a roll of paper): a wide
// character (Chinese, full-width) takes two columns, any other one.

// One character of a text with the columns it takes; a character outside the basic plane stays whole.
struct TextCharacter {
    QString text;
    int columns = 1;
};

QVector<TextCharacter> TextCharacters(QStringView text);

// The columns a text takes.
int DisplayColumns(QStringView text);

// The text cut into pieces of at most `columns` columns, never inside a character.
QStringList WrapToColumns(const QString& text, int columns);
