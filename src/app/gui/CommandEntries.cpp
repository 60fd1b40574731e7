/*
 * Builds the main window's menus, tray menu, tool bar and roll-up groups, and turns every entry
 * into a single triggered(Command) signal. Each action made is recorded under its command in
 * m_actions, so setEnabled greys all of a command's entries at once. Roll-up items are kept by
 * their (group, item) position in m_rollUpItems. Disabled commands are also noted in m_disabled,
 * which the tool-bar click path and the roll-up handler check before emitting. menuEntry and
 * toolButton find entries by caption or by tool-bar position.
 */
#include "app/gui/CommandEntries.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "gui/RollUpMenu.h"

namespace {

// Marks a separator in addMenu's entry lists; Command values start at 0, so -1 never clashes with
// one.
constexpr int kSeparator = -1;

// Gives the tool-bar picture by number, padded to two digits: icon 3 is :/toolbar/03.png.
QIcon toolIcon(int index) {
    return QIcon(QStringLiteral(":/toolbar/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

// One tool-bar slot. A separator's icon and command are never read, because both addToolButtons
// and clickToolButton stop at a null caption.
struct ToolButton {
    const char* caption;  // null for a separator
    int icon;
    Command command;
};

// The tool bar, in order: its buttons are numbered from 0, separators included.
// clang-format off
const ToolButton kToolButtons[CommandEntries::kToolButtonCount] = {
    {nullptr, 0, Command::NewBook},
    {"新书入库", 0, Command::NewBook},
    {"会员登记", 1, Command::RegisterMember},
    {"租借管理", 3, Command::Rentals},
    {"会员充值", 4, Command::TopUp},
    {nullptr, 0, Command::NewBook},
    {"图书管理", 5, Command::BookList},
    {"会员管理", 6, Command::MemberList},
    {"租借列表", 7, Command::RentalList},
    {"利润统计", 8, Command::Profit},
    {"帐簿清算", 10, Command::Settlement},
    {nullptr, 0, Command::NewBook},
    {"离开一下", 11, Command::Away},
    {"退出系统", 12, Command::Exit},
    {nullptr, 0, Command::NewBook},
};
// clang-format on

// The small picture drawn beside each menu entry.
QIcon menuIcon(Command command) {
    // Built on the first call and shared by every later one.
    static const QHash<Command, QString> names = {
        {Command::NewBook, QStringLiteral("new-book")},
        {Command::RegisterMember, QStringLiteral("new-member")},
        {Command::Rentals, QStringLiteral("rental")},
        {Command::TopUp, QStringLiteral("top-up")},
        {Command::BookList, QStringLiteral("book-list")},
        {Command::MemberList, QStringLiteral("member-list")},
        {Command::RentalList, QStringLiteral("rental-list")},
        {Command::Reminder, QStringLiteral("reminder")},
        {Command::Profit, QStringLiteral("profit")},
        {Command::DayTakings, QStringLiteral("day-takings")},
        {Command::Settlement, QStringLiteral("settle")},
        {Command::Away, QStringLiteral("away")},
        {Command::Exit, QStringLiteral("exit")},
        {Command::ShowFromTray, QStringLiteral("show")},
        {Command::LogInAgain, QStringLiteral("relogin")},
        {Command::ChangePassword, QStringLiteral("password")},
        {Command::Settings, QStringLiteral("settings")},
        {Command::Backup, QStringLiteral("backup")},
        {Command::Restore, QStringLiteral("restore")},
        {Command::Export, QStringLiteral("export")},
        {Command::Import, QStringLiteral("import")},
        {Command::PrintLabels, QStringLiteral("labels")},
        {Command::PrintCards, QStringLiteral("cards")},
        {Command::StockTaking, QStringLiteral("stocktaking")},
        {Command::Help, QStringLiteral("help")},
        {Command::About, QStringLiteral("about")},
    };
    // The command's name becomes a resource path: Command::Profit gives :/menu/profit.png.
    return QIcon(QStringLiteral(":/menu/%1.png").arg(names.value(command)));
}

}  // namespace

CommandEntries::CommandEntries(QMenuBar* menuBar, QToolBar* toolBar, RollUpMenu* rollUp, QObject* parent)
    : QObject(parent), m_rollUp(rollUp) {
    // addMenu takes ints so that kSeparator can sit in the same list as commands; entry turns a
    // command into that int.
    auto entry = [](Command c) { return int(c); };
    addMenu(menuBar, QStringLiteral("日常操作(&F)"),
            {{QStringLiteral("新书入库(&S)"), entry(Command::NewBook)},
             {QStringLiteral("会员登记(&R)"), entry(Command::RegisterMember)},
             {QStringLiteral("租借管理(&J)"), entry(Command::Rentals)},
             {QStringLiteral("会员充值(&C)"), entry(Command::TopUp)},
             {QString(), kSeparator},
             {QStringLiteral("暂时离开(&K)"), entry(Command::Away)},
             {QStringLiteral("退出系统(&Q)"), entry(Command::Exit)}});
    addMenu(menuBar, QStringLiteral("数据管理(&E)"),
            {{QStringLiteral("图书管理(&T)"), entry(Command::BookList)},
             {QStringLiteral("会员管理(&R)"), entry(Command::MemberList)},
             {QStringLiteral("租借列表(&Z)"), entry(Command::RentalList)},
             {QStringLiteral("导出…(&D)"), entry(Command::Export)},
             {QStringLiteral("导入…(&I)"), entry(Command::Import)},
             {QStringLiteral("打印标签…(&B)"), entry(Command::PrintLabels)},
             {QStringLiteral("打印会员卡…(&K)"), entry(Command::PrintCards)},
             {QStringLiteral("图书盘点(&P)"), entry(Command::StockTaking)},
             {QString(), kSeparator},
             {QStringLiteral("提  醒  器(&S)"), entry(Command::Reminder)},
             {QStringLiteral("利润统计(&A)"), entry(Command::Profit)},
             {QStringLiteral("当日结算(&J)"), entry(Command::DayTakings)},
             {QStringLiteral("帐簿清算(&L)"), entry(Command::Settlement)}});
    addMenu(menuBar, QStringLiteral("系统维护(&X)"),
            {{QStringLiteral("重新登录(&C)"), entry(Command::LogInAgain)},
             {QStringLiteral("修改密码(&M)"), entry(Command::ChangePassword)},
             {QStringLiteral("系统设置(&X)"), entry(Command::Settings)},
             {QString(), kSeparator},
             {QStringLiteral("数据备份(&R)"), entry(Command::Backup)},
             {QStringLiteral("还原数据(&O)"), entry(Command::Restore)}});
    addMenu(menuBar, QStringLiteral("帮助(&H)"),
            {{QStringLiteral("帮助(&H)"), entry(Command::Help)},
             {QStringLiteral("关于(&A)"), entry(Command::About)}});

    // The tray icon's pop-up menu; it is not part of the menu bar.
    m_trayMenu = new QMenu(QStringLiteral("托盘菜单"), menuBar);
    m_trayMenu->setObjectName(QStringLiteral("托盘菜单"));
    // The tray entries are registered like the menu bar's, so setEnabled(Command::Exit) also greys
    // 退 出 and menuEntry can find it.
    addMenuEntry(m_trayMenu, QStringLiteral("显 示(&X)"), Command::ShowFromTray);
    addMenuEntry(m_trayMenu, QStringLiteral("退 出(&Q)"), Command::Exit);

    addToolButtons(toolBar);
    addRollUpItems();
}

// The menu's object name is its title exactly as given, with the & mnemonic included.
void CommandEntries::addMenu(QMenuBar* menuBar, const QString& title,
                             const QList<QPair<QString, int>>& entries) {
    QMenu* menu = menuBar->addMenu(title);
    menu->setObjectName(title);
    // Entries are added in list order; kSeparator adds a separator line, and any other value is
    // cast back to a Command.
    for (const auto& [caption, command] : entries) {
        if (command == kSeparator)
            menu->addSeparator();
        else
            addMenuEntry(menu, caption, Command(command));
    }
}

// Records the action both under its command, for setEnabled, and in m_menuEntries, for menuEntry.
QAction* CommandEntries::addMenuEntry(QMenu* menu, const QString& caption, Command command) {
    QAction* action = menu->addAction(menuIcon(command), caption);
    action->setObjectName(caption);
    // The command is captured by value, so each action reports its own command; the connection
    // lasts only as long as this object.
    connect(action, &QAction::triggered, this, [this, command] { Q_EMIT triggered(command); });
    m_actions[command] << action;
    m_menuEntries << action;
    // Export is the only command given a shortcut (Ctrl+E), set on every Export menu action made
    // here.
    if (command == Command::Export) action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    return action;
}

// Walks kToolButtons in order and stores separators too, so a position in the table is the same
// position in m_toolButtons, which toolButton relies on.
void CommandEntries::addToolButtons(QToolBar* toolBar) {
    for (int number = 0; number < kToolButtonCount; ++number) {
        const ToolButton& b = kToolButtons[number];
        if (!b.caption) {
            m_toolButtons << toolBar->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(b.caption);
        QAction* action = toolBar->addAction(toolIcon(b.icon), caption);
        action->setToolTip(caption);
        // Object names carry the table position with separators counted, so 新书入库 is 工具按钮1.
        action->setObjectName(QStringLiteral("工具按钮%1").arg(number));
        // A click goes through clickToolButton by number, which checks m_disabled before emitting.
        connect(action, &QAction::triggered, this, [this, number] { clickToolButton(number); });
        m_actions[b.command] << action;
        m_toolButtons << action;
    }
}

void CommandEntries::addRollUpItems() {
    struct Item {
        const char* caption;
        Command command;
    };
    const QList<QPair<QString, QList<Item>>> groups = {
        {QStringLiteral("日常操作"),
         {{"租借管理", Command::Rentals},
          {"新书入库", Command::NewBook},
          {"会员登记", Command::RegisterMember},
          {"会员充值", Command::TopUp}}},
        {QStringLiteral("数据管理"),
         {{"图书管理", Command::BookList},
          {"会员管理", Command::MemberList},
          {"租借列表", Command::RentalList},
          {"利润统计", Command::Profit},
          {"帐簿清算", Command::Settlement}}},
    };
    for (const auto& [title, items] : groups) {
        const int group = m_rollUp->addItemGroup(title);
        for (int i = 0; i < items.size(); ++i) {
            // Pictures are named by the group number addItemGroup returned and the item's index:
            // group 1's third item is :/rollup/1-2.png.
            m_rollUp->addGroupItem(group, QIcon(QStringLiteral(":/rollup/%1-%2.png").arg(group).arg(i)),
                                   QString::fromUtf8(items[i].caption));
            m_rollUpItems.insert(items[i].command, {group, i});
        }
    }
    // A click is mapped back by searching for the command at that position, and a disabled command
    // emits nothing.
    connect(m_rollUp, &RollUpMenu::itemClicked, this, [this](int group, int item) {
        for (auto it = m_rollUpItems.cbegin(); it != m_rollUpItems.cend(); ++it) {
            // Each position holds one command, so at most one match emits.
            if (it.value() == qMakePair(group, item) && isEnabled(it.key())) Q_EMIT triggered(it.key());
        }
    });
}

// The state is stored first so that isEnabled agrees with the greyed entries; then every action of
// the command and its roll-up item, if it has one, follow.
void CommandEntries::setEnabled(Command command, bool enabled) {
    m_disabled[command] = !enabled;
    for (QAction* action : m_actions.value(command)) action->setEnabled(enabled);
    if (m_rollUpItems.contains(command)) {
        const auto [group, item] = m_rollUpItems.value(command);
        m_rollUp->setItemEnabled(group, item, enabled);
    }
}

bool CommandEntries::isEnabled(Command command) const {
    // A command never passed to setEnabled counts as enabled.
    return !m_disabled.value(command, false);
}

QAction* CommandEntries::menuEntry(const QString& caption) const {
    for (QAction* action : m_menuEntries) {
        // Compares the full text with & included: "导出…(&D)" finds Export but "导出…" finds nothing.
        // The first match in creation order wins.
        if (action->text() == caption) return action;
    }
    return nullptr;
}

QAction* CommandEntries::toolButton(int number) const {
    // Positions count separators as the table does; anything out of range gives null.
    return number >= 0 && number < m_toolButtons.size() ? m_toolButtons[number] : nullptr;
}

void CommandEntries::clickToolButton(int number) {
    // Ignores positions outside the table and separators, so a call behaves like a click on that
    // button.
    if (number < 0 || number >= kToolButtonCount || !kToolButtons[number].caption) return;
    const Command command = kToolButtons[number].command;
    if (isEnabled(command)) Q_EMIT triggered(command);
}
