#include "app/gui/SplashWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

SplashWindow::SplashWindow(QWidget* parent)
    // Not kept on top: when the database cannot be opened, the restore's questions and file dialog
    // come up while the picture is still on the screen and must not be hidden behind it.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SplashWindow"));
    setWindowTitle(QStringLiteral("青岚阁租书管理系统2.0"));
    setFixedSize(431, 323);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/splash.jpg")));
    picture->setScaledContents(true);
    picture->setGeometry(rect());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}
