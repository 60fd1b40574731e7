#include "app/gui/AboutWindow.h"

#include <QDir>

#include "ui_AboutWindow.h"

AboutWindow::AboutWindow(const QString& programDir, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutWindow>()) {
    // The form holds the controls and their layout; here the name's size in pixels, which a form
    // cannot say, and the folder in use.
    m_ui->setupUi(this);
    QFont font = m_ui->标签1->font();
    font.setPixelSize(22);
    m_ui->标签1->setFont(font);

    // The folder holding the shop's data: beside the program, the user's data folder or --program-dir.
    const QString dir = QDir::toNativeSeparators(programDir);
    QLabel* folder = m_ui->程序目录;
    folder->setToolTip(dir);
    const QString caption = QStringLiteral("程序目录：");
    folder->setText(caption +
                    folder->fontMetrics().elidedText(dir, Qt::ElideMiddle,
                                                     330 - folder->fontMetrics().horizontalAdvance(caption)));
}

AboutWindow::~AboutWindow() = default;
