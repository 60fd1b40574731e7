#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "app/SystemTimeSetter.h"
#include "app/gui/LoginWindow.h"
#include "app/gui/MainWindow.h"
#include "app/gui/SingleInstance.h"
#include "app/gui/SplashWindow.h"
#include "app/gui/VisualStyle.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/ProgramDir.h"
#include "data/Settings.h"
#include "data/SoundPlayer.h"
#include "gui/AppContext.h"
#include "gui/FileDialogs.h"
#include "gui/LabelPrinter.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalRunner.h"
#include "gui/SlipPrinter.h"
#include "gui/WindowOpener.h"

int main(int argc, char* argv[]) {
    // --help answers before Qt looks for a screen.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--help") == 0) {
            fputs(ProgramDir::Usage().toUtf8().constData(), stdout);
            return 0;
        }
    QApplication app(argc, argv);
    // The class of every window (X11's WM_CLASS: the executable's name, then this one) is the launcher's
    // StartupWMClass, so that the desktop shows the running program under the launcher's icon; on
    // Wayland the launcher's file name does the same.
    app.setApplicationName(QStringLiteral(QINGLAN_WINDOW_CLASS));
    app.setDesktopFileName(QStringLiteral(QINGLAN_APP_ID));
    // The program lives on while its main window is away in the tray.
    app.setQuitOnLastWindowClosed(false);
    // Qt's own dialogs and buttons (是/否, the file dialog) in Chinese, when the translations are installed.
    QTranslator qtChinese;
    if (qtChinese.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtChinese);

    // The program directory: --program-dir, else the executable's folder when it is writable and not
    // an installation, else the user's data folder. QINGLAN_DATA_FROM_BIN leads from an installed
    // executable's folder to the installed data (../share/qinglan).
    QString argumentError;
    ProgramDir::Places places;
    places.requested = ProgramDir::RequestedDir(app.arguments(), &argumentError);
    places.executableDir = QCoreApplication::applicationDirPath();
    places.installedDataDir =
        QDir::cleanPath(places.executableDir + QString::fromUtf8("/" QINGLAN_DATA_FROM_BIN));
    places.userDataDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/qinglan");
    const ProgramDir::Choice choice =
        argumentError.isEmpty() ? ProgramDir::Choose(places) : ProgramDir::Choice{{}, argumentError};
    if (choice.dir.isEmpty()) {
        fprintf(stderr, "%s\n%s", qPrintable(choice.error), qPrintable(ProgramDir::Usage()));
        WidgetMessageBoxes().critical(nullptr, QStringLiteral("青岚阁租书管理系统"), choice.error);
        return 2;
    }
    const QString programDir = choice.dir;
    Log::Open(programDir);
    Log::CatchQtMessages();
    Log::Write(QStringLiteral("启动"), QStringLiteral("青岚阁租书管理系统 %1, 程序目录 %2")
                                           .arg(QStringLiteral(QINGLAN_VERSION), programDir));
    Settings settings(ShopFiles::SettingsPath(programDir));
    Database db;
    SystemClock clock;
    WidgetMessageBoxes messages;
    WidgetFileDialogs fileDialogs;
    ExecModalRunner modals;
    ShowingWindowOpener windows;
    TimedatectlTimeSetter timeSetter;
    PulseSoundPlayer sounds;
    SystemSlipPrinter slips(messages, fileDialogs, programDir);
    SystemLabelPrinter labels(messages, fileDialogs, modals, programDir);

    // One program per program directory: a second start brings the running one forward and ends.
    SingleInstance instance(programDir);
    switch (instance.start()) {
        case SingleInstance::Start::Shown:
            Log::Write(QStringLiteral("启动"), QStringLiteral("已经在运行：把它调到前面，这次不再打开"));
            return 0;
        case SingleInstance::Start::NoAnswer:
            Log::Write(QStringLiteral("启动"), QStringLiteral("已经在运行但没有回应：这次不再打开"));
            messages.critical(
                nullptr, QStringLiteral("青岚阁租书管理系统"),
                QStringLiteral("这个书店（程序目录 %1）的青岚阁租书管理系统已经在运行，但它没有回应："
                               "可能是另一个用户打开的，或者它停住了。\n为了不让两个程序同时改一份"
                               "数据，这次不再打开。请先关掉正在运行的那一个。")
                    .arg(QDir::toNativeSeparators(programDir)));
            return 1;
        case SingleInstance::Start::First:
        case SingleInstance::Start::NoLock:
            break;
    }

    AppContext ctx;
    ctx.programDir = programDir;
    ctx.db = &db;
    ctx.settings = &settings;
    ctx.clock = &clock;
    ctx.messages = &messages;
    ctx.fileDialogs = &fileDialogs;
    ctx.modals = &modals;
    ctx.windows = &windows;
    ctx.timeSetter = &timeSetter;
    ctx.sounds = &sounds;
    ctx.slips = &slips;
    ctx.labels = &labels;

    ApplyVisualStyle(app, int(settings.ReadWholeSetting(SettingKeys::Style)));

    SplashWindow splash;
    splash.show();
    app.processEvents();

    MainWindow mainWindow(ctx);
    QObject::connect(&instance, &SingleInstance::showRequested, &mainWindow, [&mainWindow] {
        if (QWidget* modal = QApplication::activeModalWidget()) {  // the login, a question: to the front
            modal->raise();
            modal->activateWindow();
        } else if (!mainWindow.isVisible()) {
            mainWindow.ShowFromTray();  // from the tray only through the login, as a click on its icon
        } else {
            mainWindow.showNormal();
            mainWindow.raise();
            mainWindow.activateWindow();
        }
    });
    if (!mainWindow.openDatabase()) return 0;

    QEventLoop pause;
    QTimer::singleShot(1000, &pause, &QEventLoop::quit);
    pause.exec();
    splash.close();

    LoginWindow login(ctx, LoginMode::Startup);
    QObject::connect(&login, &LoginWindow::loggedIn, &mainWindow, &MainWindow::afterLogin);
    if (modals.run(&login) != QDialog::Accepted) return 0;  // 取 消 at start-up ends the program

    QObject::connect(&mainWindow, &MainWindow::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    const int exitCode = app.exec();
    Log::Write(QStringLiteral("结束"), QStringLiteral("程序退出"));
    return exitCode;
}
