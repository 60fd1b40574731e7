#pragma once

#include <QWidget>

// The start-up picture, on the screen while the main window and the database are being prepared.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    explicit SplashWindow(QWidget* parent = nullptr);
};
