#pragma once

#include <QString>

// What the main list shows: its mode word, kept by the list, and the kind of its column layout in
// [窗口设置] (1 books, 2 members, 3 rentals).
enum class ListKind { None = 0, Books = 1, Members = 2, Rentals = 3 };

inline QString ListModeWord(ListKind kind) {
    switch (kind) {
        case ListKind::Books:
            return QStringLiteral("图书");
        case ListKind::Members:
            return QStringLiteral("会员");
        case ListKind::Rentals:
            return QStringLiteral("租借");
        case ListKind::None:
            break;
    }
    return {};
}
