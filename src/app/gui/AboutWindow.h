#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class AboutWindow;
}

// The about box: the program's name, the program directory in use and one button.
class AboutWindow : public QDialog {
    Q_OBJECT

public:
    explicit AboutWindow(const QString& programDir, QWidget* parent = nullptr);
    ~AboutWindow() override;

private:
    std::unique_ptr<Ui::AboutWindow> m_ui;
};
