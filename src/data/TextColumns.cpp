/*
 * Measures text in display columns. A character in one of the listed wide ranges takes two columns
 * and any other code point takes one. A valid surrogate pair counts as one character, and a lone
 * surrogate as one narrow character. WrapToColumns cuts text into lines on top of TextCharacters.
 */
#include "data/TextColumns.h"

namespace {

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

QVector<TextCharacter> TextCharacters(QStringView text) {
    QVector<TextCharacter> characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        characters.append({text.mid(i, length).toString(), IsWide(code) ? 2 : 1});
        // Steps past the low surrogate already taken in the pair.
        i += length - 1;
    }
    return characters;
}

int DisplayColumns(QStringView text) {
    int columns = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        columns += IsWide(code) ? 2 : 1;
    }
    return columns;
}

QStringList WrapToColumns(const QString& text, int columns) {
    QStringList pieces;
    QString piece;
    int used = 0;
    for (const TextCharacter& c : TextCharacters(text)) {
        // A piece is never left empty, so a character wider than `columns` goes alone on its line.
        // With columns 3, "中文a" gives "中" and then "文a".
        if (used + c.columns > columns && !piece.isEmpty()) {
            pieces << piece;
            piece.clear();
            used = 0;
        }
        piece += c.text;
        used += c.columns;
    }
    // Empty text still gives one empty piece.
    if (!piece.isEmpty() || pieces.isEmpty()) pieces << piece;
    return pieces;
}
