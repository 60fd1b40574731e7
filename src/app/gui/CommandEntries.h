#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include "app/gui/Command.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class RollUpMenu;

// The main window's menu bar, tool bar, roll-up menu items and tray menu, each entry mapped to the
// command it runs. Entries of one command are enabled and disabled together.
class CommandEntries : public QObject {
    Q_OBJECT

public:
    CommandEntries(QMenuBar* menuBar, QToolBar* toolBar, RollUpMenu* rollUp, QObject* parent = nullptr);

    QMenu* trayMenu() const { return m_trayMenu; }
    void setEnabled(Command command, bool enabled);
    bool isEnabled(Command command) const;

    // The menu entry with this caption, e.g. "租借管理(&J)" (tray entries included), or null.
    QAction* menuEntry(const QString& caption) const;
    // Tool-bar buttons are numbered from 0 in their order, separators included; a number that is no
    // button does nothing.
    QAction* toolButton(int number) const;
    void clickToolButton(int number);

    static constexpr int kToolButtonCount = 15;

Q_SIGNALS:
    void triggered(Command command);

private:
    void addMenu(QMenuBar* menuBar, const QString& title, const QList<QPair<QString, int>>& entries);
    QAction* addMenuEntry(QMenu* menu, const QString& caption, Command command);
    void addToolButtons(QToolBar* toolBar);
    void addRollUpItems();

    RollUpMenu* m_rollUp;
    QMenu* m_trayMenu = nullptr;
    QHash<Command, QList<QAction*>> m_actions;
    QHash<Command, QPair<int, int>> m_rollUpItems;
    QList<QAction*> m_menuEntries;
    QList<QAction*> m_toolButtons;
    QHash<Command, bool> m_disabled;
};
