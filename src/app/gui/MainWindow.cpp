// The main window's form (MainWindow.ui) holds its fixed parts: the title and icon, the client area
// with the tool bar (empty), the group box with the roll-up menu and the main list, the list's scroll
// bar and the cover picture, and the status bar with its three parts. Added here in code: what is
// built from data or cannot be said in a form — the menus and tool bar entries (CommandEntries), the
// roll-up menu's groups and the side panel of the lists, the list's background picture, the places
// of the client area's controls at every change of size (placeControls), the parts put into the
// status bar, the clock and the tray icon.
#include "app/gui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMovie>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "accounts/gui/BackupCommands.h"
#include "accounts/gui/DayTakingsWindow.h"
#include "accounts/gui/ProfitWindow.h"
#include "accounts/gui/SettingsWindow.h"
#include "accounts/gui/SettlementCommand.h"
#include "app/gui/AboutWindow.h"
#include "app/gui/CommandEntries.h"
#include "app/gui/ImportWindow.h"
#include "app/gui/LoginWindow.h"
#include "app/gui/VisualStyle.h"
#include "catalogue/gui/BookWindow.h"
#include "catalogue/gui/StockTakingWindow.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Dates.h"
#include "data/SoundPlayer.h"
#include "data/Words.h"
#include "gui/FailureMessages.h"
#include "gui/HelpDesk.h"
#include "gui/HelpPages.h"
#include "gui/LabelWindow.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalRunner.h"
#include "gui/RollUpMenu.h"
#include "gui/TextGuard.h"
#include "gui/WindowOpener.h"
#include "lists/gui/ListExporter.h"
#include "lists/gui/ListModes.h"
#include "lists/gui/MainList.h"
#include "members/gui/MemberWindow.h"
#include "members/gui/SearchWindow.h"
#include "rentals/Overdue.h"
#include "rentals/gui/ReminderWindow.h"
#include "rentals/gui/RentalWindow.h"
#include "ui_MainWindow.h"

namespace {

constexpr int kClientHeight = 454;

// The counter's two 查找 buttons open the search window modally over it; a number picked there is
// looked up in the counter as if it had been typed.
void ConnectCounterSearches(AppContext& ctx, RentalWindow* counter) {
    auto search = [&ctx, counter](SearchWindow::Mode mode) {
        SearchWindow window(ctx, mode, counter);
        if (ctx.modals->run(&window) != QDialog::Accepted || window.pickedNumber().isEmpty()) return;
        if (window.searchesBooks())
            counter->LookUpPickedBook(window.pickedNumber());
        else
            counter->LookUpPickedMember(window.pickedNumber());
    };
    QObject::connect(counter, &RentalWindow::memberSearchRequested, counter,
                     [search] { search(SearchWindow::Mode::CounterMember); });
    QObject::connect(counter, &RentalWindow::bookSearchRequested, counter,
                     [search] { search(SearchWindow::Mode::CounterBook); });
}

// A member's account that cannot pay a return: the member window opens for a top-up of that member. It
// is the counter's child, so that it takes input while the counter is modal; leaving it looks the
// member up again in the counter, which then shows the new balance, as the main list does at once.
void ConnectCounterTopUp(AppContext& ctx, RentalWindow* counter, ListModes* lists) {
    QObject::connect(
        counter, &RentalWindow::topUpRequested, counter, [&ctx, counter, lists](const QString& number) {
            ctx.windows->open(QStringLiteral("MemberWindow"), QStringLiteral("租借to充值 ") + number, [&] {
                auto* window = new MemberWindow(ctx, MemberWindow::Mode::RentalTopUp, number, counter);
                QObject::connect(window, &MemberWindow::rentalLookUpRequested, counter,
                                 &RentalWindow::LookUpRentalMember);
                QObject::connect(window, &MemberWindow::memberListChanged, lists,
                                 &ListModes::ShowCurrentPage);
                return window;
            });
        });
}

// A window beside a modal window takes input only as that window's child: gives the window (shown, where
// it was) to `owner`.
void GiveWindowTo(QWidget* window, QWidget* owner) {
    if (!window || window->parentWidget() == owner) return;
    const QPoint at = window->pos();
    window->setParent(owner, window->windowFlags());
    window->move(at);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_ui(std::make_unique<Ui::MainWindow>()) {
    m_ui->setupUi(this);
    buildClientArea();
    buildStatusBar();
    // Filling the roll-up menu opens its first group, which is no operator's doing: no sound then.
    m_rollUp->blockSignals(true);
    m_commands = new CommandEntries(menuBar(), m_toolBar, m_rollUp, this);
    m_rollUp->addPanelGroup(QStringLiteral("统计信息"), m_sidePanel);
    m_rollUp->blockSignals(false);
    connect(m_commands, &CommandEntries::triggered, this, &MainWindow::runCommand);
    m_backups = new BackupCommands(m_context);
    // A statement that fails on a damaged page says so in the status bar, with the way to restore.
    m_context.db->setDamageHandler([this] { showDatabaseDamaged(); });
    // A write never waits for the check of the file reading it whole: the check steps aside.
    m_context.db->setBusyHandler([this] { m_backups->integrity().yieldToWriter(); });
    connect(m_messagePart, &QLabel::linkActivated, this, [this] { runCommand(Command::Restore); });
    m_help = new HelpDesk(m_context.programDir, {}, this);
    qApp->installEventFilter(m_help);
    // Half a character typed or pasted into any box is taken out there, with a word, never stored as "?".
    new TextGuard(*m_context.messages, this);
    // The main list's modes, its side panel and paging; a resize reads the page again for the new height.
    m_lists = new ListModes(m_context, m_list, m_scrollBar, m_cover, m_rollUp, m_sidePanel, this);
    connect(this, &MainWindow::listAreaResized, m_lists, &ListModes::ShowCurrentPage);
    connect(m_lists, &ListModes::sidePanelWidthChanged, this, &MainWindow::placeControls);
    connect(m_lists, &ListModes::rentalMemberRequested, this, &MainWindow::openMemberRentals);
    connect(m_lists, &ListModes::bookRecordRequested, this, &MainWindow::openBookRecord);
    connect(m_lists, &ListModes::memberRecordRequested, this, &MainWindow::openMemberRecord);

    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("时钟1"));
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MainWindow::tick);
    m_clock->start();

    resize(700, kClientHeight + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() {
    m_context.db->setDamageHandler({});
    m_context.db->setBusyHandler({});
    delete m_backups;  // waits for a check still running
}

void MainWindow::buildClientArea() {
    m_client = m_ui->客户区;
    m_toolBar = m_ui->工具条1;
    m_group = m_ui->分组框1;
    m_rollUp = m_ui->卷帘式菜单1;
    m_list = m_ui->超级列表框1;
    m_scrollBar = m_ui->纵向滚动条1;
    m_cover = m_ui->图片框1;
    connect(m_rollUp, &RollUpMenu::groupOpened, this, &MainWindow::onGroupOpened);
    // The background picture, tiled behind rows drawn without a background colour of their own.
    m_list->setBackgroundPicture(ShopFiles::ListBackgroundPath(m_context.programDir));

    // The third group of the roll-up menu holds the side panel of the lists.
    m_sidePanel = new QFrame;
    m_sidePanel->setObjectName(QStringLiteral("外形框1"));
    auto* sideLayout = new QVBoxLayout(m_sidePanel);
    sideLayout->setContentsMargins(0, 2, 0, 2);
    sideLayout->addStretch(1);
    m_sidePicture = new QLabel(m_sidePanel);
    m_sidePicture->setObjectName(QStringLiteral("图片框2"));
    m_sidePicture->setAlignment(Qt::AlignCenter);
    auto* movie = new QMovie(QStringLiteral(":/side.gif"), QByteArray(), m_sidePicture);
    m_sidePicture->setMovie(movie);
    movie->start();
    m_sidePicture->installEventFilter(this);
    sideLayout->addWidget(m_sidePicture);
}

void MainWindow::buildStatusBar() {
    m_operatorPart = m_ui->状态条1部分0;
    m_clockPart = m_ui->状态条1部分1;
    m_messagePart = m_ui->状态条1部分2;
    QStatusBar* bar = m_ui->状态条1;
    bar->addWidget(m_operatorPart);
    bar->addWidget(m_clockPart);
    bar->addWidget(m_messagePart, 1);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeControls();
    Q_EMIT listAreaResized();
}

void MainWindow::placeControls() {
    // H and W as the window's own rules give them: the client area is what lies below the menu bar.
    const int clientHeight = height() - menuBar()->sizeHint().height();
    const int h = clientHeight - 57;
    const int w = width() - 18;
    m_toolBar->setGeometry(0, 0, width(), 33);
    m_group->setGeometry(5, 35, w, h);
    // The roll-up menu is wide enough for the lists' side panel, and the list starts beside it.
    const int side = qMax(127, m_lists ? m_lists->sidePanelWidth() : 0);
    m_rollUp->setGeometry(3, 9, side, h - 12);
    m_list->setGeometry(side + 6, 9, w - side - 9, h - 12);
    m_cover->setGeometry(side + 11, 44, w - side - 9, h - 12);
    m_scrollBar->setGeometry(w - 16, 43, 18, h - 28);
    m_scrollBar->raise();
}

QString MainWindow::clockText(const QDateTime& when) {
    return DisplayDateText(when.date()) + QLatin1Char(' ') + when.time().toString(QStringLiteral("HH:mm:ss"));
}

void MainWindow::tick() {
    const QString text = clockText(m_context.clock->now());
    Q_EMIT clockTicked(text);
    m_clockPart->setText(text);
}

bool MainWindow::openDatabase() {
    if (!m_context.db->OpenDatabase(m_context.databasePath(), m_context.databasePassword())) {
        // A restored file was checked whole before it replaced the damaged one.
        if (!RestoreAtStartup(m_context, this, &m_backups->integrity())) return false;
    } else {
        m_backups->integrity().start(m_context.databasePath(), m_context.databasePassword(), [this] {
            QMetaObject::invokeMethod(this, &MainWindow::onIntegrityChecked, Qt::QueuedConnection);
        });
    }
    if (m_context.db->isReadOnly()) {
        m_messagePart->setText(QStringLiteral("数据库文件是只读的，无法保存任何修改！"));
        m_context.messages->warning(this, QStringLiteral("提示信息："),
                                    QStringLiteral("数据库文件是只读的，无法保存任何修改！"));
    }
    return true;
}

void MainWindow::onIntegrityChecked() {
    if (m_ended || m_backups->integrity().state() != IntegrityCheck::State::Damaged) return;
    if (m_backups->busy()) {  // the question comes once the backup or restore under way is done
        QTimer::singleShot(500, this, &MainWindow::onIntegrityChecked);
        return;
    }
    showDatabaseDamaged();
    if (m_backups->offerRestore(this)) m_messagePart->clear();
}

void MainWindow::showDatabaseDamaged() {
    m_messagePart->setText(
        QStringLiteral("数据库已损坏，显示的数据可能不全！<a href=\"restore\">用备份文件还原</a>"));
}

void MainWindow::afterLogin() {
    // The main window is still hidden at start-up: the reminder comes first, then the login sound.
    openReminder(true);
    if (m_context.sounds) m_context.sounds->play(QStringLiteral(":/login.wav"));
    m_operatorPart->setText(QStringLiteral("操作员：") + m_context.currentOperator);
    showMaximized();
}

void MainWindow::runCommand(Command command) {
    if (IsOwnerOnly(command) && m_context.currentOperator == Words::Employee) {
        m_context.messages->warning(this, QStringLiteral("提示信息："),
                                    QStringLiteral("您无权对系统进行设置！"));
        return;
    }
    if (!m_commands->isEnabled(command)) return;
    switch (command) {
        case Command::NewBook:
            openNewBook();
            break;
        case Command::Rentals:
            openRentalCounter();
            break;
        case Command::RegisterMember:
            openMemberRegistration();
            break;
        case Command::TopUp:
            openTopUp();
            break;
        case Command::BookList:
            m_lists->ShowBookList();
            break;
        case Command::MemberList:
            m_lists->ShowMemberList();
            break;
        case Command::RentalList:
            m_lists->ShowRentalList();
            break;
        case Command::Export: {
            ListExporter exporter(m_context, this);
            (void)exporter.run(m_lists->kind(), m_lists->CurrentListQuery());  // it says what became of it
            break;
        }
        case Command::Import:
            openImport();
            break;
        case Command::PrintLabels:
            openLabels(LabelUse::Books);
            break;
        case Command::PrintCards:
            openLabels(LabelUse::Cards);
            break;
        case Command::StockTaking:
            openStockTaking();
            break;
        case Command::Reminder:
            openReminder();
            break;
        case Command::Away:
            GoAway();
            break;
        case Command::Exit:
            ConfirmExit();
            break;
        case Command::ShowFromTray:
            ShowFromTray();
            break;
        case Command::LogInAgain:
            openLogin(LoginMode::LogInAgain);
            break;
        case Command::ChangePassword:
            openLogin(LoginMode::ChangePassword);
            break;
        case Command::Profit: {
            ProfitWindow profit(m_context, this);
            m_context.modals->run(&profit);
            break;
        }
        case Command::DayTakings: {
            DayTakingsWindow takings(m_context, this);
            m_context.modals->run(&takings);
            break;
        }
        case Command::Settlement:
            RunAccountSettlement(m_context, this);
            break;
        case Command::Backup:
            m_backups->backupFromMenu(this);
            break;
        case Command::Restore:
            if (m_backups->restoreFromMenu(this)) m_messagePart->clear();
            break;
        case Command::Help:
            openHelp();
            break;
        case Command::Settings: {
            SettingsWindow settings(m_context, this);
            // A new visual style applies at once, as well as at the next start.
            connect(&settings, &SettingsWindow::styleChanged, this,
                    [](int index) { ApplyVisualStyle(*qApp, index); });
            m_context.modals->run(&settings);
            break;
        }
        case Command::About: {
            AboutWindow about(m_context.programDir, this);
            m_context.modals->run(&about);
            break;
        }
        default:
            break;
    }
}

void MainWindow::openRentalCounter() {
    RentalWindow window(m_context, RentalWindow::Mode::Renting, QString(), this);
    // While it is open, the rental window shows the clock too.
    connect(this, &MainWindow::clockTicked, &window, &RentalWindow::showClockText);
    ConnectCounterSearches(m_context, &window);
    ConnectCounterTopUp(m_context, &window, m_lists);
    m_context.modals->run(&window);
}

void MainWindow::openMemberRentals(const QString& memberNumber) {
    // While the modal reminder is open, the window is its child (one already open comes over to it).
    QWidget* owner = m_reminder ? static_cast<QWidget*>(m_reminder) : this;
    QWidget* opened =
        m_context.windows->open(QStringLiteral("RentalWindow"), memberNumber, [this, owner, memberNumber] {
            auto* window = new RentalWindow(m_context, RentalWindow::Mode::Settling, memberNumber, owner);
            // The window is the connection's context: the clock stops writing to it once it is gone.
            connect(this, &MainWindow::clockTicked, window, &RentalWindow::showClockText);
            ConnectCounterSearches(m_context, window);
            ConnectCounterTopUp(m_context, window, m_lists);
            return window;
        });
    GiveWindowTo(opened, owner);
}

void MainWindow::openReminder(bool onlyWhenOverdue) {
    const QDate cutoff = Rentals::OverdueCutoff(*m_context.settings, m_context.clock->today());
    // Whether there is anything overdue: the window reads the rows itself, however many.
    const Result<ResultSet> first = Rentals::OverdueRentals(*m_context.db, cutoff, nullptr, 1);
    if (!first) {
        // The old words for a statement the database refused; a damaged or busy file says what it is.
        const QString notRead = QStringLiteral("超期未还的图书查不出来：数据库被其它程序所占用或是已损坏！");
        SayFailure(m_context, this, QStringLiteral("提示信息："), QStringLiteral("读取超期未还的图书"),
                   first.failure(), {FailureText{FailureKind::Database, -1, notRead, QMessageBox::Warning}});
        return;
    }
    if (onlyWhenOverdue && first->rowCount() == 0) return;
    ReminderWindow reminder(m_context, cutoff, this);
    connect(&reminder, &ReminderWindow::memberRentalsRequested, this, &MainWindow::openMemberRentals);
    m_reminder = &reminder;
    m_context.modals->run(&reminder);
    m_reminder = nullptr;
    // The rental windows opened from it and still open stay open beside the main window.
    for (RentalWindow* window : reminder.findChildren<RentalWindow*>(Qt::FindDirectChildrenOnly)) {
        if (window->isVisible()) GiveWindowTo(window, this);
    }
}

void MainWindow::openNewBook() {
    BookWindow window(m_context, BookWindow::Mode::Add, QString(), this);
    m_context.modals->run(&window);
}

void MainWindow::openBookRecord(const QString& bookNumber) {
    m_context.windows->open(QStringLiteral("BookWindow"), bookNumber, [this, bookNumber]() -> QWidget* {
        auto* window = new BookWindow(m_context, BookWindow::Mode::Modify, bookNumber, this);
        if (!window->hasBook()) {  // gone meanwhile: the window has said so
            delete window;
            return nullptr;
        }
        // The list shows the change at once: a book changed, marked lost or deleted.
        connect(window, &BookWindow::bookChanged, m_lists, &ListModes::ShowCurrentPage);
        return window;
    });
}

void MainWindow::openMemberRegistration() {
    MemberWindow window(m_context, MemberWindow::Mode::Add, QString(), this);
    m_context.modals->run(&window);
}

void MainWindow::openTopUp() {
    m_context.windows->open(QStringLiteral("MemberWindow"), QStringLiteral("充值"), [this] {
        auto* window = new MemberWindow(m_context, MemberWindow::Mode::TopUp, QString(), this);
        // The list shows the new balance at once.
        connect(window, &MemberWindow::memberListChanged, m_lists, &ListModes::ShowCurrentPage);
        return window;
    });
}

void MainWindow::openMemberRecord(const QString& memberNumber) {
    m_context.windows->open(
        QStringLiteral("MemberWindow"), QStringLiteral("修改 ") + memberNumber, [this, memberNumber] {
            auto* window = new MemberWindow(m_context, MemberWindow::Mode::Modify, memberNumber, this);
            connect(window, &MemberWindow::memberListChanged, m_lists, &ListModes::ShowCurrentPage);
            return window;
        });
}

void MainWindow::openImport() {
    ImportWindow window(m_context, this);
    // The list of what was imported shows the new records at once.
    connect(&window, &ImportWindow::recordsImported, this, [this](ImportKind kind) {
        const ListKind shown = kind == ImportKind::Books ? ListKind::Books : ListKind::Members;
        if (m_lists->kind() == shown) m_lists->ShowCurrentPage();
    });
    m_context.modals->run(&window);
}

void MainWindow::openStockTaking() {
    m_context.windows->open(QStringLiteral("StockTakingWindow"), QString(), [this] {
        auto* window = new StockTakingWindow(m_context, this);
        // A copy recorded as lent is on the shelf: its member's rentals open to take it back.
        connect(window, &StockTakingWindow::returnRequested, this,
                [this](const QString& memberNumber, const QString&) { openMemberRentals(memberNumber); });
        return window;
    });
}

void MainWindow::openLabels(LabelUse use) {
    // The rows selected in the list of what is printed come listed, in the list's order.
    const ListKind listed = use == LabelUse::Books ? ListKind::Books : ListKind::Members;
    QStringList numbers;
    if (m_lists->kind() == listed) {
        for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = m_list->topLevelItem(row);
            if (item->isSelected() && !MainList::rowKey(item).isEmpty()) numbers << MainList::rowKey(item);
        }
    }
    LabelWindow window(m_context, use, numbers, this);
    m_context.modals->run(&window);
}

void MainWindow::openLogin(LoginMode mode) {
    if (m_login) {
        if (m_login->mode() == mode) {
            m_login->raise();
            m_login->activateWindow();
            return;
        }
        m_login->deleteLater();
    }
    auto* login = new LoginWindow(m_context, mode, this);
    login->setAttribute(Qt::WA_DeleteOnClose);
    m_login = login;
    connect(login, &LoginWindow::loggedIn, this, &MainWindow::afterLogin);
    if (mode == LoginMode::FromTray) {
        // Cancelling keeps the program away, which only an icon in the tray can undo.
        connect(login, &LoginWindow::cancelled, this, [this] { showTrayIcon(QStringLiteral("显示")); });
        login->findChild<QWidget*>(QStringLiteral("退出"))->setEnabled(trayAvailable());
    }
    if (mode == LoginMode::LogInAgain)
        m_context.modals->run(login);
    else
        login->show();
}

bool MainWindow::trayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::showTrayIcon(const QString& tooltip) {
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/tray.png")), this);
        m_tray->setObjectName(QStringLiteral("托盘图标"));
        m_tray->setContextMenu(m_commands->trayMenu());
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Context) ShowFromTray();
        });
    }
    m_tray->setToolTip(tooltip);
    m_tray->show();
}

void MainWindow::GoAway() {
    hide();
    if (trayAvailable())
        showTrayIcon(QStringLiteral("离开一下"));
    else
        ShowFromTray();  // with no tray to come back from, the login stands in for the icon at once
}

void MainWindow::ShowFromTray() {
    if (m_tray) m_tray->hide();
    openLogin(LoginMode::FromTray);
}

void MainWindow::ConfirmExit() {
    if (m_context.messages->askYesNo(this, QMessageBox::Information, QStringLiteral("提示信息"),
                                     QStringLiteral("您真的要退出系统吗？")))
        close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_ended) {
        m_ended = true;
        m_clock->stop();
        if (m_login) m_login->deleteLater();
        if (m_tray) m_tray->hide();
        m_backups->backupAtExit(this);
        Q_EMIT ended();
    }
    event->accept();
}

void MainWindow::showCover() {
    m_cover->show();
    m_cover->raise();
    m_scrollBar->raise();
}

void MainWindow::onGroupOpened(int group) {
    if (m_context.sounds) m_context.sounds->play(QStringLiteral(":/group.wav"));
    if (group == 0) showCover();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sidePicture && event->type() == QEvent::MouseButtonDblClick) {
        showCover();
        m_rollUp->setCurrentIndex(0);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// 帮助 opens the manual at its first page, the contents; F1 (taken by m_help in every window) at the
// page for the window it was pressed in.
void MainWindow::openHelp() {
    m_help->open(QString::fromUtf16(HelpPages::kFirstPage));
}
