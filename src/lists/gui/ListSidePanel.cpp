/*
 * Builds the generated form, names its numbered controls, and wires them: the search button and
 * Return in the text box both emit searchClicked, and each caption box, given its count label,
 * emits filterClicked with its 1-based number. Its owner fills the panel through setSearchItems,
 * setCountCaptions, setCounts and setRanking, and reads the operator's choice back through
 * searchItemNumber and searchText. The ranking's height is bounded between three and ten rows of
 * one fixed row height, which every ranked row is given as its size hint.
 */
#include "lists/gui/ListSidePanel.h"

#include <QHeaderView>

#include "lists/gui/CountCaptionBox.h"
#include "lists/gui/RankingList.h"
#include "ui_ListSidePanel.h"

namespace {

// The most rows setRanking adds, and the height the ranking may grow to.
constexpr int kRanks = 10;
// The ranking never gets lower than this many rows.
constexpr int kFewestRanksShown = 3;

}  // namespace

ListSidePanel::ListSidePanel(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::ListSidePanel>()) {
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_rankingList = m_ui->超级列表框2;
    m_searchItemBox = m_ui->组合框1;
    m_rankingGroup = m_ui->分组框3;
    // The caption with a little room on both sides, however narrow the style draws its buttons.
    QPushButton* search = m_ui->查找会员;
    // Example: a caption 40 pixels wide gives a button 54 pixels wide, 7 on each side.
    search->setFixedWidth(search->fontMetrics().horizontalAdvance(search->text()) + 14);
    connect(search, &QPushButton::clicked, this, &ListSidePanel::searchClicked);
    connect(m_ui->查找内容框, &QLineEdit::returnPressed, this, &ListSidePanel::searchClicked);

    m_boxes = {m_ui->提示框1, m_ui->提示框2, m_ui->提示框3, m_ui->提示框4, m_ui->提示框5};
    // Count labels pair with boxes by index: 标签1 goes into 提示框1, and so on.
    QLabel* const counts[] = {m_ui->标签1, m_ui->标签2, m_ui->标签3, m_ui->标签4, m_ui->标签5};
    for (int i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setCountLabel(counts[i]);
        // Boxes are numbered 1..5 for the signal, hence i + 1.
        connect(m_boxes[i], &CountCaptionBox::clicked, this, [this, i] { Q_EMIT filterClicked(i + 1); });
    }

    // The first column keeps the record's number for the program; the name takes what the rank leaves.
    QTreeWidget* ranking = m_rankingList;
    ranking->setColumnHidden(0, true);
    ranking->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Rows a few pixels higher than the type, so that the lines of names stand apart.
    m_rankingRowHeight = ranking->fontMetrics().height() + 4;
    ranking->setMinimumHeight(rankingHeight(kFewestRanksShown));
    ranking->setMaximumHeight(rankingHeight(kRanks));
}

ListSidePanel::~ListSidePanel() = default;

int ListSidePanel::rankingHeight(int rows) const {
    const QTreeWidget* ranking = m_rankingList;
    // Both frame edges, the header, then the rows: with a 14-pixel font, rows are 18 pixels and
    // ten take 180.
    return 2 * ranking->frameWidth() + ranking->header()->sizeHint().height() + rows * m_rankingRowHeight;
}

void ListSidePanel::setSearchItems(const QVector<ListStatements::SearchItem>& items) {
    m_searchItemBox->clear();
    for (const ListStatements::SearchItem& item : items) m_searchItemBox->addItem(item.text, item.number);
    // With no items nothing is selected, and searchItemNumber reads 0 from the empty data.
    m_searchItemBox->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

int ListSidePanel::searchItemNumber() const {
    // The number was stored as the item's user data by setSearchItems.
    return m_searchItemBox->currentData().toInt();
}

QString ListSidePanel::searchText() const {
    return m_ui->查找内容框->text();
}

void ListSidePanel::setCountCaptions(const QString& groupCaption, const QStringList& captions) {
    m_rankingGroup->setTitle(groupCaption);
    // A missing caption becomes empty, so fewer than five captions blank the remaining boxes.
    for (int i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setCaption(captions.value(i));
}

void ListSidePanel::setCounts(const QStringList& counts) {
    // Likewise a missing count shows as empty.
    for (int i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setCount(counts.value(i));
}

void ListSidePanel::setRanking(const QVector<RankedRecord>& ranking) {
    m_rankingList->clear();
    // Ranks run from 1; records past the tenth are left out.
    for (int rank = 1; rank <= ranking.size() && rank <= kRanks; ++rank) {
        auto* row = new QTreeWidgetItem(m_rankingList);
        // The record goes into the hidden column; the name is repeated as a tooltip in case the
        // column cuts it.
        row->setText(0, ranking[rank - 1].record);
        row->setText(1, QString::number(rank));
        row->setText(2, ranking[rank - 1].name);
        row->setToolTip(2, ranking[rank - 1].name);
        // Each column gets the row height that the minimum and maximum heights were computed from.
        for (int c = 0; c < 3; ++c) row->setSizeHint(c, QSize(0, m_rankingRowHeight));
    }
}

QLabel* ListSidePanel::countBox(int box) const {
    // Numbers outside 1..5 give null.
    return box >= 1 && box <= m_boxes.size() ? m_boxes[box - 1] : nullptr;
}
