#pragma once

#include <QIcon>
#include <QToolBox>

class QListWidget;

// The roll-up menu at the left of the main list: groups of icon items, one group open at a time.
// A group may hold a panel instead of items.
class RollUpMenu : public QToolBox {
    Q_OBJECT

public:
    explicit RollUpMenu(QWidget* parent = nullptr);

    // Appends a group of items and returns its number.
    int addItemGroup(const QString& title);
    void addGroupItem(int group, const QIcon& icon, const QString& text);
    // Appends a group that holds `panel` and returns its number.
    int addPanelGroup(const QString& title, QWidget* panel);
    void setItemEnabled(int group, int item, bool enabled);
    bool isItemEnabled(int group, int item) const;
    // The item widget of a group of items (for tests and key navigation), or null.
    QListWidget* groupList(int group) const;
    // Clicks an item as the mouse would.
    void clickItem(int group, int item);

Q_SIGNALS:
    // A click on an item, or Enter on the current one.
    void itemClicked(int group, int item);
    void groupOpened(int group);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
