#include "app/gui/AboutWindow.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutWindow::AboutWindow(const QString& programDir, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(373, 182);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("分组框1"));
    auto* name = new QLabel(QStringLiteral("青岚阁租书管理系统2.0"), group);
    name->setObjectName(QStringLiteral("标签1"));
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(22);
    font.setBold(true);
    name->setFont(font);
    name->setAlignment(Qt::AlignCenter);
    auto* icon = new QLabel(group);
    icon->setPixmap(QPixmap(QStringLiteral(":/app-48.png")));
    icon->setAlignment(Qt::AlignCenter);
    // The folder holding the shop's data: beside the program, the user's data folder or --program-dir.
    const QString dir = QDir::toNativeSeparators(programDir);
    auto* folder = new QLabel(group);
    folder->setObjectName(QStringLiteral("程序目录"));
    folder->setAlignment(Qt::AlignCenter);
    folder->setToolTip(dir);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QString caption = QStringLiteral("程序目录：");
    folder->setText(caption +
                    folder->fontMetrics().elidedText(dir, Qt::ElideMiddle,
                                                     330 - folder->fontMetrics().horizontalAdvance(caption)));
    auto* inner = new QVBoxLayout(group);
    inner->setContentsMargins(6, 4, 6, 4);
    inner->setSpacing(2);
    inner->addWidget(icon);
    inner->addWidget(name);
    inner->addWidget(folder);

    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("确定"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}
