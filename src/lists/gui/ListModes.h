#pragma once

#include <QObject>
#include <QPointer>

#include "data/Failure.h"
#include "lists/ListKind.h"
#include "lists/ListPageReader.h"
#include "lists/ListSource.h"

struct AppContext;
class ListSidePanel;
class MainList;
class QFrame;
class QScrollBar;
class QTreeWidgetItem;
class QWidget;
class RollUpMenu;

// The main list's three modes (books, members, rentals) and what the operator does with them: the
// list pages through the mode's rows with the scroll bar, the side panel shows the mode's five counts
// and its ranking, a click on a count lists only the rows it counts, the side search lists matches,
// and a double-click opens the row's record.
class ListModes : public QObject {
    Q_OBJECT

public:
    // The controls of the main window the lists work with. The side panel's contents are put at the
    // top of `sidePanel`, which must have a box layout; `window` owns the lists.
    ListModes(AppContext& context, MainList* list, QScrollBar* scrollBar, QWidget* cover, RollUpMenu* rollUp,
              QFrame* sidePanel, QWidget* window);

    void ShowBookList();
    void ShowMemberList();
    void ShowRentalList();
    // Reads the page at the scroll bar's position again, for the list's present height.
    void ShowCurrentPage();
    // Count box 1..5 of the side panel: lists only the rows it counts.
    void ApplyFilter(int box);
    // The side search: every matching book, or the first page of matching members or rentals.
    void Search();
    void OpenListRecord(QTreeWidgetItem* row);

    ListKind kind() const { return m_kind; }
    // "图书", "会员", "租借", or empty before the first mode.
    QString ListMode() const { return ListModeWord(m_kind); }
    // What the list pages through: the mode's rows or the last filter's.
    const ListSource& CurrentListQuery() const { return m_current; }
    ListSidePanel* panel() const { return m_panel; }
    // The width the roll-up menu needs to show the side panel whole.
    int sidePanelWidth() const;

Q_SIGNALS:
    // A double-click on a book or member row; the windows of books and members open them.
    void bookRecordRequested(const QString& bookNumber);
    void memberRecordRequested(const QString& memberNumber);
    // A double-click on a rental row: the rental window should open for this member, settling.
    void rentalMemberRequested(const QString& memberNumber);
    // The side panel needs another width (a count with more digits, another mode's captions).
    void sidePanelWidthChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMode(ListKind kind);
    void SetUpPaging(const ListSource& source);
    void loadFirstPage();
    // Shows the page read from row `first`, or says why it could not be read (once, see
    // m_pageFailureShown) and shows no rows.
    void showPage(const Result<QVector<ListRow>>& page, qint64 first);
    // Counts the rows of m_current again when the database has changed since they were counted.
    void recountIfChanged();
    int rowsPerPage() const;
    QDate newBookBound() const;
    // Shows the side frame's other contents (the shop's picture) only where they fit under the whole
    // panel: the panel comes first, and its group never scrolls.
    void fitSideFrame();

    AppContext& m_context;
    MainList* m_list;
    QScrollBar* m_scrollBar;
    QPointer<QWidget> m_cover;
    RollUpMenu* m_rollUp;
    QFrame* m_sideFrame;
    ListSidePanel* m_panel = nullptr;
    int m_sidePanelWidth = 0;
    ListKind m_kind = ListKind::None;
    ListSource m_current;
    qint64 m_total = -1;  // rows of m_current, when known
    QString m_totalMark;  // ListPaging::ChangeMark when m_total was counted
    // A page failed to read and that was said: later pages that fail the same way (a resize, a scroll)
    // say nothing more until a page is read or a list is chosen again.
    bool m_pageFailureShown = false;
};
