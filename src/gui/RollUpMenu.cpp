/*
 * A QToolBox whose pages are either icon lists or arbitrary panels. A click on an enabled list
 * item and Enter on a list's current item, caught by an event filter on each list, both end in
 * itemClicked(group, item), and opening a page emits groupOpened. Disabling an item clears its
 * ItemIsEnabled flag, which each click path checks.
 */
#include "gui/RollUpMenu.h"

#include <QKeyEvent>
#include <QListWidget>

RollUpMenu::RollUpMenu(QWidget* parent) : QToolBox(parent) {
    connect(this, &QToolBox::currentChanged, this, [this](int group) {
        // currentChanged gives -1 when no page is current, and that is not reported.
        if (group >= 0) Q_EMIT groupOpened(group);
    });
}

int RollUpMenu::addItemGroup(const QString& title) {
    auto* list = new QListWidget;
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(32, 32));
    list->setGridSize(QSize(110, 62));
    // Top to bottom without wrapping keeps the items in one column, each in a 110 by 62 cell.
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(false);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    const int group = addItem(list, title);
    // The group number is captured here, so it stays right only while no page is inserted before
    // this one or removed.
    connect(list, &QListWidget::itemClicked, this, [this, list, group](QListWidgetItem* item) {
        if (item->flags() & Qt::ItemIsEnabled) Q_EMIT itemClicked(group, list->row(item));
    });
    // Enter on the current item counts as its click. itemActivated is not used for that: where the
    // desktop activates items on a single click it comes with the click, and the item would run twice.
    list->installEventFilter(this);
    return group;
}

void RollUpMenu::addGroupItem(int group, const QIcon& icon, const QString& text) {
    // Does nothing for a panel group or for a number with no page, where groupList gives null.
    if (QListWidget* list = groupList(group)) {
        auto* item = new QListWidgetItem(icon, text, list);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}

int RollUpMenu::addPanelGroup(const QString& title, QWidget* panel) {
    return addItem(panel, title);
}

void RollUpMenu::setItemEnabled(int group, int item, bool enabled) {
    QListWidget* list = groupList(group);
    QListWidgetItem* entry = list ? list->item(item) : nullptr;
    if (!entry) return;
    entry->setFlags(enabled ? entry->flags() | Qt::ItemIsEnabled : entry->flags() & ~Qt::ItemIsEnabled);
}

bool RollUpMenu::isItemEnabled(int group, int item) const {
    QListWidget* list = groupList(group);
    QListWidgetItem* entry = list ? list->item(item) : nullptr;
    return entry && (entry->flags() & Qt::ItemIsEnabled);
}

QListWidget* RollUpMenu::groupList(int group) const {
    // widget() is null out of range, and the cast is null for a panel, so both give null.
    return qobject_cast<QListWidget*>(widget(group));
}

void RollUpMenu::clickItem(int group, int item) {
    QListWidget* list = groupList(group);
    // Emitting the list's own signal runs the lambda set up in addItemGroup, so a disabled item is
    // ignored just as it is under the mouse.
    if (QListWidgetItem* entry = list ? list->item(item) : nullptr) Q_EMIT list->itemClicked(entry);
}

bool RollUpMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* list = qobject_cast<QListWidget*>(watched);
        const int group = list ? indexOf(list) : -1;
        if (group >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            QListWidgetItem* item = list->currentItem();
            if (item && (item->flags() & Qt::ItemIsEnabled)) Q_EMIT itemClicked(group, list->row(item));
            // Enter is consumed even with no current item or a disabled one, so it never reaches
            // the list itself.
            return true;
        }
    }
    return QToolBox::eventFilter(watched, event);
}
