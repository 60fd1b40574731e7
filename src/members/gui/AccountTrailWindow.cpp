#include "members/gui/AccountTrailWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/Numbers.h"
#include "gui/AppContext.h"
#include "gui/MessageBoxes.h"
#include "members/Accounts.h"

namespace {

enum Column { When, Kind, Amount, Balance, Operator };

}  // namespace

AccountTrailWindow::AccountTrailWindow(AppContext& context, const QString& memberNumber, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("AccountTrailWindow"));
    setWindowTitle(QStringLiteral("帐户明细［") + memberNumber + QStringLiteral("］"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("明细列表框"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("类别"), QStringLiteral("金额"),
                             QStringLiteral("余额"), QStringLiteral("操作员")});
    auto* summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("合计标签"));
    auto* quit = new QPushButton(QStringLiteral("退 出"), this);
    quit->setObjectName(QStringLiteral("退出"));
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary, 1);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    const Members::AccountTrailRows trail = Members::AccountTrail(*context.db, memberNumber);
    if (!trail.ok) {
        summary->setText(QStringLiteral("帐户明细读不出来：数据库被其它程序所占用或是已损坏！"));
    } else {
        summary->setText(QStringLiteral("共 ") + QString::number(trail.changes.size()) +
                         QStringLiteral(" 笔"));
    }
    QList<QTreeWidgetItem*> rows;
    for (const Members::AccountChange& change : trail.changes) {
        auto* row = new QTreeWidgetItem;
        row->setText(When, change.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        row->setText(Kind, change.kind);
        row->setText(Amount, TwoDecimalText(change.amount));
        row->setText(Balance, TwoDecimalText(change.balanceAfter));
        row->setText(Operator, change.operatorName);
        row->setTextAlignment(Amount, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(Balance, Qt::AlignRight | Qt::AlignVCenter);
        rows << row;
    }
    m_list->addTopLevelItems(rows);

    // Every column as wide as its widest cell (and at least as its title, and a balance of 9 digits);
    // the list wide enough to show them all without scrolling sideways.
    auto* sample = new QTreeWidgetItem({QStringLiteral("2026-12-31 23:59:59"), QStringLiteral("开户"),
                                        QStringLiteral("-999999999.99"), QStringLiteral("-999999999.99"),
                                        QStringLiteral("书店老板")});
    m_list->addTopLevelItem(sample);
    int total = 0;
    for (int c = 0; c < m_list->columnCount(); ++c) {
        m_list->resizeColumnToContents(c);
        const int width = std::max(m_list->columnWidth(c), m_list->header()->sectionSizeHint(c)) + 8;
        m_list->setColumnWidth(c, width);
        total += width;
    }
    delete sample;
    m_list->setMinimumWidth(total + 2 * m_list->frameWidth() +
                            m_list->verticalScrollBar()->sizeHint().width());
    resize(minimumSizeHint().width(), 320);
}
