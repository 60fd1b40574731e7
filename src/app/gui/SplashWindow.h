#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class SplashWindow;
}

// The start-up picture, on the screen while the main window and the database are being prepared.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    explicit SplashWindow(QWidget* parent = nullptr);
    ~SplashWindow() override;

private:
    std::unique_ptr<Ui::SplashWindow> m_ui;
};
