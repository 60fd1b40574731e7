#include "app/gui/SplashWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui_SplashWindow.h"

SplashWindow::SplashWindow(QWidget* parent)
    // Not kept on top: when the database cannot be opened, the restore's questions and file dialog
    // come up while the picture is still on the screen and must not be hidden behind it.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_ui(std::make_unique<Ui::SplashWindow>()) {
    m_ui->setupUi(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

SplashWindow::~SplashWindow() = default;
