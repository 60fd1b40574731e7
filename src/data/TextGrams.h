#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The search index of the books' and members' searched texts (since schema version 9): for every
// character of a text, the piece of `length` characters starting there (shorter at the end of the text),
// its Latin letters folded to lower case as LIKE folds them, with the record's id. A piece is one row of
// tssy (books) or hysy (members), keyed (f, g, id): f says which field it comes from. A text longer than
// kIndexedChars has its first kIndexedChars pieces and a row with the empty piece, which every search of
// that field takes as a candidate. Triggers keep the rows in step with every insert, delete and change of
// the fields, in the writer's own transaction.
namespace TextGrams {

// The characters of a text that get a piece of their own; sywz holds the positions 1 to this.
inline constexpr int kIndexedChars = 256;

struct Field {
    const char* table;   // tssy or hysy
    const char* record;  // tsk or hyk
    const char* column;  // the searched column
    int number;          // f
    int length;          // characters per piece
};

// Numbers and pinyin initials are Latin letters and digits (few distinct pairs, so longer pieces); titles
// and names are mostly Chinese, where a query of one or two characters is common.
inline constexpr Field kBookNumber{"tssy", "tsk", "tsid", 1, 4};
inline constexpr Field kBookInitials{"tssy", "tsk", "smpy", 2, 4};
inline constexpr Field kBookTitle{"tssy", "tsk", "sm", 3, 2};
inline constexpr Field kMemberNumber{"hysy", "hyk", "hyid", 1, 4};
inline constexpr Field kMemberInitials{"hysy", "hyk", "xmpy", 2, 4};
inline constexpr Field kMemberName{"hysy", "hyk", "hyxm", 3, 2};
inline constexpr Field kFields[] = {kBookNumber,   kBookInitials,   kBookTitle,
                                    kMemberNumber, kMemberInitials, kMemberName};

// SELECT of the ids of the records of `field` that may contain `text` (LIKE '%text%'), a superset of
// those that do, and the values bound to it. None when the index cannot tell: an empty text, or one with
// % or _, which keep their LIKE meaning; the caller then tests every record as before.
struct Candidates {
    QString sql;
    QVariantList params;
};
std::optional<Candidates> CandidateIds(const Field& field, const QString& text);

// The pieces of `text` as the index keeps them, in order of their first character (for tests).
QStringList Pieces(const Field& field, const QString& text);

// The statements that make the index (tables, positions, triggers), for the schema; and the statements
// that fill it from the records already there.
QStringList CreateStatements();
QStringList FillStatements();

// SELECT f, g, id of the rows the index should hold for the records as they are now (for checking it).
QString ExpectedRows(const char* table);

}  // namespace TextGrams
