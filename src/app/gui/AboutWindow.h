#pragma once

#include <QDialog>

// The about box: the program's name and one button.
class AboutWindow : public QDialog {
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);
};
