/*
 * Shows one member's account changes in a list that is read once, at construction, from
 * Members::AccountTrail. The same changes are kept as stored values in m_rows for the CSV export.
 * A failed read leaves the list empty and puts a notice in the summary instead of a count. Column
 * widths are fitted with a temporary sample row, so they suit extreme values even when the trail
 * is short or empty.
 */
#include "members/gui/AccountTrailWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "data/Log.h"
#include "data/Numbers.h"
#include "gui/AppContext.h"
#include "gui/CsvExportRunner.h"
#include "gui/MessageBoxes.h"
#include "members/Accounts.h"
#include "ui_AccountTrailWindow.h"

namespace {

// Column indexes in the order of the list's columns, which is also the field order of each
// exported row.
enum Column { When, Kind, Amount, Balance, Operator };

}  // namespace

AccountTrailWindow::AccountTrailWindow(AppContext& context, const QString& memberNumber, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_ui(std::make_unique<Ui::AccountTrailWindow>()),
      m_memberNumber(memberNumber) {
    // The form holds the list, the summary and the button. Here: the title, the rows and the widths.
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("帐户明细［") + memberNumber + QStringLiteral("］"));
    connect(m_ui->退出, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->导出按钮, &QPushButton::clicked, this, &AccountTrailWindow::exportRows);
    QTreeWidget* list = m_ui->明细列表框;
    QLabel* summary = m_ui->合计标签;

    const Result<QVector<Members::AccountChange>> trail = Members::AccountTrail(*context.db, memberNumber);
    QVector<Members::AccountChange> changes;
    if (!trail) {
        // Said in the summary, where the count would stand; the reason goes to the log.
        Log::Failed(windowTitle(), trail.failure());
        summary->setText(QStringLiteral("帐户明细读不出来：数据库被其它程序所占用或是已损坏！"));
    } else {
        changes = trail.value();
        summary->setText(QStringLiteral("共 ") + QString::number(changes.size()) + QStringLiteral(" 笔"));
    }
    QList<QTreeWidgetItem*> rows;
    for (const Members::AccountChange& change : changes) {
        auto* row = new QTreeWidgetItem;
        row->setText(When, change.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        row->setText(Kind, change.kind);
        row->setText(Amount, TwoDecimalText(change.amount));
        row->setText(Balance, TwoDecimalText(change.balanceAfter));
        row->setText(Operator, change.operatorName);
        row->setTextAlignment(Amount, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(Balance, Qt::AlignRight | Qt::AlignVCenter);
        rows << row;
        // The export gets the stored values rather than the formatted cell texts.
        m_rows << CsvWriter::Row{change.when, change.kind, change.amount, change.balanceAfter,
                                 change.operatorName};
    }
    list->addTopLevelItems(rows);

    // Every column as wide as its widest cell (and at least as its title, and a balance of 9 digits);
    // the list wide enough to show them all without scrolling sideways.
    auto* sample = new QTreeWidgetItem({QStringLiteral("2026-12-31 23:59:59"), QStringLiteral("开户"),
                                        QStringLiteral("-999999999.99"), QStringLiteral("-999999999.99"),
                                        QStringLiteral("书店老板")});
    // Added only so that column resizing measures it with the real rows; deleting it below also
    // takes it out of the list.
    list->addTopLevelItem(sample);
    int total = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        list->resizeColumnToContents(c);
        // The header hint covers a title wider than every cell; the 8 adds spacing between
        // columns.
        const int width = std::max(list->columnWidth(c), list->header()->sectionSizeHint(c)) + 8;
        list->setColumnWidth(c, width);
        total += width;
    }
    delete sample;
    // Both frame sides and the vertical scroll bar's width are added, so a long trail scrolls only
    // vertically.
    list->setMinimumWidth(total + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
    // The dialog's minimum width now includes the list's minimum width; the height starts at 320.
    resize(minimumSizeHint().width(), 320);
}

AccountTrailWindow::~AccountTrailWindow() = default;

// The CSV headings are taken from the list's column titles, so they match what the window shows.
void AccountTrailWindow::exportRows() {
    QStringList header;
    for (int c = 0; c < m_ui->明细列表框->columnCount(); ++c)
        header << m_ui->明细列表框->headerItem()->text(c);
    (void)CsvExportRunner(m_context, this)
        .runRows(QStringLiteral("帐户明细-") + m_memberNumber, QStringLiteral("帐户明细"), header, m_rows);
}

QTreeWidget* AccountTrailWindow::list() const {
    return m_ui->明细列表框;
}
