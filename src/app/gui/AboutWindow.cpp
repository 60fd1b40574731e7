#include "app/gui/AboutWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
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
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(icon);
    inner->addWidget(name);

    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("确定"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}
