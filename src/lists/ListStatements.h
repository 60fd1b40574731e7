#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVector>

#include "lists/BoundStatement.h"
#include "lists/ListKind.h"
#include "lists/ListSource.h"

class Database;

class Settings;

// The statements of the main list's three modes: the list of each mode, the five filters behind its
// counts, the side search and the ranking. Every value typed or computed is bound, never written into
// the text.
namespace ListStatements {

// An item of the side search's drop-down list and the number that selects its statement.
struct SearchItem {
    QString text;
    int number = 0;
};

// The whole list of a mode, as choosing the mode shows it. Empty for ListKind::None.
ListSource ModeSource(ListKind kind);

// The rows counted by box 1..5 of the side panel. `newSince` is the stock-in day after which a book
// is new (NewBookBound). Empty for another box or ListKind::None.
ListSource FilterSource(ListKind kind, int box, const QDate& newSince);

// The items of the side search of a mode, the first one preselected.
QVector<SearchItem> SearchItems(ListKind kind);

// The search of item `number` for rows whose field contains `text`: letter case is ignored, and a
// typed % or _ stands for any run of characters or any one character. Empty for an unknown number and
// for a text longer than a search takes (SearchTextTooLong, data/NameSearch.h): check that first.
// `plan` says how a rental search (items 21 to 24) finds its rows; the rows and their order are the same.
enum class SearchPlan {
    // The matching books or members first (through the search index), then their rentals: quick when few
    // records match.
    ByRecords,
    // The rentals in list order, each tested on its book or member, until the page is full: quick when
    // many records match (a page needs few rentals), slow when few or none do.
    ByRentals,
};
ListSource SearchSource(int number, const QString& text, SearchPlan plan = SearchPlan::ByRecords);

// The plan for a rental search of `text`: ByRentals when so many books or members match that a page is
// found among few rentals, else ByRecords. Costs at most a bounded count through the search index.
SearchPlan ChooseSearchPlan(Database& db, int number, const QString& text);

// Record number first, name second, in ranking order, at most ten rows.
BoundStatement Ranking(ListKind kind);

// The captions of the count panel: its group box and the five boxes.
QString CountGroupCaption(ListKind kind);
QStringList CountCaptions(ListKind kind);

// Books stocked after this day are new: the setting 系统/新旧书 (default 7), cut to whole days and
// counted back from `now`.
QDate NewBookBound(const Settings& settings, const QDateTime& now);

// The book numbers, and the member numbers, that rentals hold without the book or member existing: the
// rentals a join of zjk with tsk and hyk leaves out. Found without walking the rentals; usually none.
QString MissingBookNumbers();
QString MissingMemberNumbers();

}  // namespace ListStatements
