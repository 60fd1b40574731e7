#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "app/gui/Command.h"
#include "app/gui/LoginWindow.h"
#include "data/labels/LabelLayouts.h"
#include "gui/AppContext.h"

class BackupCommands;
class CommandEntries;
class HelpDesk;
class ListModes;
class MainList;
class QFrame;
class QGroupBox;
class QLabel;
class QScrollBar;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class ReminderWindow;
class RollUpMenu;
namespace Ui {
class MainWindow;
}

// The shop's main window: menu, tool bar, roll-up menu, the main list with its scroll bar and cover
// picture, the status bar with the operator and the clock; the away state in the tray and the end
// of the program.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens the shop's database; when it cannot be opened, offers to restore a backup. False when
    // the operator gave up: the program then ends. An opened file is checked whole in the background
    // (the login does not wait): a damaged one leads to the same restore question as soon as that is
    // known. A read-only file is said to be so, and can still be looked at.
    bool openDatabase();
    BackupCommands* backups() const { return m_backups; }

    // What a successful login does: operator in the status bar, the login sound, the window maximized.
    void afterLogin();

    void runCommand(Command command);
    // The book window to register new books, modal: the 新书入库 entries.
    void openNewBook();
    // The book window to change, mark lost or delete this book; not modal, so it stays open beside the
    // list. Asked again for the same book, the open window comes forward.
    void openBookRecord(const QString& bookNumber);
    // The rental window to lend, modal: the 租借管理 entries.
    void openRentalCounter();
    // The rental window to settle with this member, looked up at once; not modal, so it stays open
    // beside the list. Asked again for the same member, the open window comes forward.
    void openMemberRentals(const QString& memberNumber);
    // The overdue reminder, modal: from the menu always, an empty list when nothing is overdue; after a
    // login only when a book is overdue. A query that fails is reported and opens nothing.
    void openReminder(bool onlyWhenOverdue = false);
    // The member window: to register members (modal, the 会员登记 entries), to top accounts up (not
    // modal, the 会员充值 entries), to change or delete this member (not modal, a double-click on the
    // member list).
    void openMemberRegistration();
    void openTopUp();
    void openMemberRecord(const QString& memberNumber);
    // The import window, modal: books or members from the shop's spreadsheet (导入…). The book or member
    // list, when it is shown, reads its page again after rows were written.
    void openImport();
    // The label window, modal: barcode labels of books (打印标签…) or members' cards (打印会员卡…), with the
    // rows selected in the book or member list listed, when that list is shown.
    void openLabels(LabelUse use);
    // The stock-taking window (图书盘点), not modal: a stock-taking runs long while the counter goes on.
    // Asked again, the open one comes forward.
    void openStockTaking();
    void GoAway();
    void ShowFromTray();
    void ConfirmExit();
    void showCover();

    CommandEntries* commands() const { return m_commands; }
    // Where 帮助 and F1 lead: help.chm or the manual built into the program.
    HelpDesk* help() const { return m_help; }
    RollUpMenu* rollUpMenu() const { return m_rollUp; }
    MainList* mainList() const { return m_list; }
    ListModes* lists() const { return m_lists; }
    QScrollBar* pageScrollBar() const { return m_scrollBar; }
    QFrame* sidePanel() const { return m_sidePanel; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    // The login window opened by the last command that opened one while it is still open.
    LoginWindow* openLogin() const { return m_login; }
    // The text the clock shows for a moment.
    static QString clockText(const QDateTime& when);

Q_SIGNALS:
    // Each second, with the date and time as the status bar shows them; windows that show the
    // time too (the rental window) listen to it.
    void clockTicked(const QString& text);
    // After every change of size, once the controls have their new places.
    void listAreaResized();
    // The main window has been closed and the automatic backup has run: the program ends.
    void ended();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildClientArea();
    void buildStatusBar();
    void placeControls();
    void tick();
    void openLogin(LoginMode mode);
    void showTrayIcon(const QString& tooltip);
    bool trayAvailable() const;
    void openHelp();
    void onGroupOpened(int group);
    void onIntegrityChecked();
    void showDatabaseDamaged();

    AppContext& m_context;
    std::unique_ptr<Ui::MainWindow> m_ui;  // the form's controls; the ones used below are named here too
    QWidget* m_client = nullptr;
    QToolBar* m_toolBar = nullptr;
    QGroupBox* m_group = nullptr;
    RollUpMenu* m_rollUp = nullptr;
    MainList* m_list = nullptr;
    ListModes* m_lists = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QLabel* m_cover = nullptr;
    QFrame* m_sidePanel = nullptr;
    QLabel* m_sidePicture = nullptr;
    QLabel* m_operatorPart = nullptr;
    QLabel* m_clockPart = nullptr;
    QLabel* m_messagePart = nullptr;
    QTimer* m_clock = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    CommandEntries* m_commands = nullptr;
    BackupCommands* m_backups = nullptr;
    HelpDesk* m_help = nullptr;
    QPointer<LoginWindow> m_login;
    QPointer<ReminderWindow> m_reminder;  // while it is open
    bool m_ended = false;
};
