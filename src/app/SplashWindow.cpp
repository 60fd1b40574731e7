/*
 * Shows a fixed-size, frameless splash picture that stays above other windows and is centred on
 * the primary screen's free area.
 */
#include "app/SplashWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashWindow"));
    setWindowTitle(QStringLiteral("青岚阁租书管理系统2.0"));
    setFixedSize(431, 323);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/splash.jpg")));
    picture->setScaledContents(true);
    // The label fills the whole window, and scaled contents stretch the picture to 431 by 323
    // whatever its own size.
    picture->setGeometry(rect());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}
