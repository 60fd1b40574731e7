#include "lists/gui/ListModes.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QScrollBar>
#include <QSignalBlocker>

#include "data/Clock.h"
#include "data/Database.h"
#include "data/NameSearch.h"
#include "gui/AppContext.h"
#include "gui/FailureMessages.h"
#include "gui/MessageBoxes.h"
#include "gui/RollUpMenu.h"
#include "lists/ListColumns.h"
#include "lists/ListCounts.h"
#include "lists/ListPageReader.h"
#include "lists/ListPaging.h"
#include "lists/ListRanking.h"
#include "lists/ListStatements.h"
#include "lists/gui/ListSidePanel.h"
#include "lists/gui/MainList.h"

ListModes::ListModes(AppContext& context, MainList* list, QScrollBar* scrollBar, QWidget* cover,
                     RollUpMenu* rollUp, QFrame* sidePanel, QWidget* window)
    : QObject(window),
      m_context(context),
      m_list(list),
      m_scrollBar(scrollBar),
      m_cover(cover),
      m_rollUp(rollUp),
      m_sideFrame(sidePanel) {
    m_panel = new ListSidePanel(sidePanel);
    if (auto* layout = qobject_cast<QBoxLayout*>(sidePanel->layout())) layout->insertWidget(0, m_panel);
    m_sidePanelWidth = sidePanelWidth();
    // The frame is the page of a roll-up group: its height is the page's.
    if (QWidget* page = sidePanel->parentWidget()) page->installEventFilter(this);

    // The scroll bar's first row is 1. A page is read when the operator lets go of the thumb, not
    // while it is dragged, and at once for the arrows, clicks beside the thumb and the wheel.
    m_scrollBar->setRange(1, 100);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(10);
    m_scrollBar->setValue(1);
    m_scrollBar->setTracking(false);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &ListModes::ShowCurrentPage);
    m_list->setPageScrollBar(m_scrollBar);

    connect(m_panel, &ListSidePanel::filterClicked, this, &ListModes::ApplyFilter);
    connect(m_panel, &ListSidePanel::searchClicked, this, &ListModes::Search);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { OpenListRecord(row); });
}

void ListModes::ShowBookList() {
    showMode(ListKind::Books);
}
void ListModes::ShowMemberList() {
    showMode(ListKind::Members);
}
void ListModes::ShowRentalList() {
    showMode(ListKind::Rentals);
}

int ListModes::rowsPerPage() const {
    // A list too low for one row still shows one: a page is never unlimited.
    return qMax(1, m_list->rowsPerPage());
}

QDate ListModes::newBookBound() const {
    return ListStatements::NewBookBound(*m_context.settings, m_context.clock->now());
}

void ListModes::showMode(ListKind kind) {
    m_kind = kind;
    m_pageFailureShown = false;
    const ListSource source = ListStatements::ModeSource(kind);
    SetUpPaging(source);
    m_list->setColumns(ListColumns::Read(*m_context.db, kind));
    m_current = source;
    loadFirstPage();
    if (m_cover) m_cover->hide();
    m_panel->setSearchItems(ListStatements::SearchItems(kind));
    m_rollUp->setCurrentIndex(m_rollUp->indexOf(m_sideFrame));
    m_panel->setCountCaptions(ListStatements::CountGroupCaption(kind), ListStatements::CountCaptions(kind));
    m_panel->setCounts(ListCounts::Read(*m_context.db, kind, newBookBound()));
    m_panel->setRanking(ListRanking::Read(*m_context.db, kind));
    if (sidePanelWidth() != m_sidePanelWidth) {
        m_sidePanelWidth = sidePanelWidth();
        Q_EMIT sidePanelWidthChanged();
    }
    fitSideFrame();
}

int ListModes::sidePanelWidth() const {
    // The frame's own margins, and a pixel on each side.
    const QMargins margins = m_sideFrame->contentsMargins() + m_sideFrame->layout()->contentsMargins();
    return m_panel->minimumSizeHint().width() + margins.left() + margins.right() + 2;
}

bool ListModes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sideFrame->parentWidget() && event->type() == QEvent::Resize) fitSideFrame();
    return QObject::eventFilter(watched, event);
}

void ListModes::fitSideFrame() {
    const QWidget* page = m_sideFrame->parentWidget();
    QLayout* layout = m_sideFrame->layout();
    if (!page || !layout) return;
    const QMargins margins = m_sideFrame->contentsMargins() + layout->contentsMargins();
    int used = margins.top() + margins.bottom() + m_panel->sizeHint().height();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* other = layout->itemAt(i)->widget();
        if (!other || other == m_panel) continue;
        used += layout->spacing() + other->sizeHint().height();
        other->setVisible(used <= page->height());
    }
}

void ListModes::SetUpPaging(const ListSource& source) {
    const int rows = m_list->rowsPerPage();
    m_scrollBar->setPageStep(qMax(1, rows));
    const qint64 count = ListPaging::CountRows(*m_context.db, source.counted);
    {
        const QSignalBlocker quiet(m_scrollBar);
        m_scrollBar->setValue(1);
        if (ListPaging::NeedsScrollBar(count, rows))
            m_scrollBar->setMaximum(int(qMin<qint64>(count, INT_MAX)));
    }
    m_scrollBar->setVisible(ListPaging::NeedsScrollBar(count, rows));
    if (!m_scrollBar->isHidden()) m_scrollBar->raise();
    m_total = source.listed.isEmpty() ? count : ListPaging::CountRows(*m_context.db, source.listed);
    m_totalMark = ListPaging::ChangeMark(*m_context.db);
}

void ListModes::recountIfChanged() {
    // A page in the second half is read back from the last row, which takes the number of rows as
    // it is now: rows deleted or added by another window since the count would shift the page.
    const QString mark = ListPaging::ChangeMark(*m_context.db);
    if (mark == m_totalMark) return;
    m_total = ListPaging::CountRows(*m_context.db,
                                    m_current.listed.isEmpty() ? m_current.counted : m_current.listed);
    m_totalMark = mark;
}

void ListModes::loadFirstPage() {
    m_list->setScrollsItself(false);
    showPage(ListPageReader::Read(*m_context.db, m_current, 1, rowsPerPage(), m_total), 1);
}

void ListModes::showPage(const Result<QVector<ListRow>>& page, qint64 first) {
    if (page.ok()) {
        m_pageFailureShown = false;
        m_list->showRows(page.value());
        return;
    }
    // Rows of another page or list must not pass for these; the list stays there to choose a mode, a
    // filter or a search again.
    m_list->showRows({});
    // A page is read again at every resize and scroll: the failure is said once, until a page is read
    // or the operator chooses a list again.
    if (m_pageFailureShown) return;
    m_pageFailureShown = true;
    SayFailure(m_context, m_list->window(), QStringLiteral("提示信息："),
               QStringLiteral("读取%1列表（从第 %2 行起）").arg(ListMode()).arg(first), page.failure());
}

void ListModes::ShowCurrentPage() {
    if (m_kind == ListKind::None) return;
    // The page follows the list's height: clicks beside the thumb move by a page.
    m_scrollBar->setPageStep(rowsPerPage());
    recountIfChanged();
    m_list->setScrollsItself(false);
    const qint64 first = m_scrollBar->value();
    showPage(ListPageReader::Read(*m_context.db, m_current, first, rowsPerPage(), m_total), first);
}

void ListModes::ApplyFilter(int box) {
    if (m_kind == ListKind::None) return;
    const ListSource source = ListStatements::FilterSource(m_kind, box, newBookBound());
    if (source.isEmpty()) return;
    SetUpPaging(source);
    m_current = source;
    m_pageFailureShown = false;
    loadFirstPage();
}

void ListModes::Search() {
    const QString text = m_panel->searchText();
    if (text.isEmpty()) return;
    m_scrollBar->hide();
    if (m_kind == ListKind::None) return;
    if (SearchTextTooLong(text)) {
        // Nothing was searched: no rows may pass for what it found.
        m_list->showRows({});
        m_context.messages->information(m_list->window(), QStringLiteral("提示信息："),
                                        SearchTextTooLongMessage());
        return;
    }
    const int item = m_panel->searchItemNumber();
    const ListSource source =
        ListStatements::SearchSource(item, text, ListStatements::ChooseSearchPlan(*m_context.db, item, text));
    if (source.isEmpty()) return;
    // Every matching book, scrolled in the list itself; of members and rentals, the first page.
    const int rows = m_kind == ListKind::Books ? 0 : rowsPerPage();
    m_list->setScrollsItself(true);
    m_pageFailureShown = false;
    showPage(ListPageReader::Read(*m_context.db, source, 1, rows), 1);
}

void ListModes::OpenListRecord(QTreeWidgetItem* row) {
    const QString key = MainList::rowKey(row);
    if (!row || key.isEmpty()) return;
    switch (m_kind) {
        case ListKind::Books:
            Q_EMIT bookRecordRequested(key);
            break;
        case ListKind::Members:
            Q_EMIT memberRecordRequested(key);
            break;
        case ListKind::Rentals:
            Q_EMIT rentalMemberRequested(key);
            break;
        case ListKind::None:
            break;
    }
}
