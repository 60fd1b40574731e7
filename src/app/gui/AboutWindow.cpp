#include "app/gui/AboutWindow.h"

#include <QDir>

#include "data/Log.h"
#include "ui_AboutWindow.h"

namespace {

// "caption + path", the path shortened in its middle to the label's room; the whole path in its tip.
void showPath(QLabel* label, const QString& caption, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    label->setToolTip(shown);
    label->setText(caption +
                   label->fontMetrics().elidedText(shown, Qt::ElideMiddle,
                                                   330 - label->fontMetrics().horizontalAdvance(caption)));
}

}  // namespace

AboutWindow::AboutWindow(const QString& programDir, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutWindow>()) {
    // The form holds the controls and their layout; here the name's size in pixels, which a form
    // cannot say, and the folder in use.
    m_ui->setupUi(this);
    QLabel* const programName = m_ui->标签1;
    QFont font = programName->font();
    font.setPixelSize(22);
    programName->setFont(font);

    // The folder holding the shop's data: beside the program, the user's data folder or --program-dir;
    // and the log a shop sends when something goes wrong.
    showPath(m_ui->程序目录, QStringLiteral("程序目录："), programDir);
    const QString log = Log::Path();
    if (log.isEmpty())
        m_ui->日志文件->setText(QStringLiteral("日志文件：没有打开"));
    else
        showPath(m_ui->日志文件, QStringLiteral("日志文件："), log);
}

AboutWindow::~AboutWindow() = default;
