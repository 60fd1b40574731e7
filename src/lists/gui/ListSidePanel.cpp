#include "lists/gui/ListSidePanel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "lists/gui/CountCaptionBox.h"

namespace {

constexpr int kRanks = 10;
constexpr int kFewestRanksShown = 3;

// The ranking asks for the height that shows all its ranks (its maximum height).
class RankingList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    QSize sizeHint() const override { return QSize(QTreeWidget::sizeHint().width(), maximumHeight()); }
};

}  // namespace

ListSidePanel::ListSidePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("列表侧面板"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 2);
    layout->setSpacing(6);

    m_searchBy = new QComboBox(this);
    m_searchBy->setObjectName(QStringLiteral("组合框1"));
    m_searchBy->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_searchBy->setMinimumContentsLength(4);
    layout->addWidget(m_searchBy);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(3);
    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(QStringLiteral("查找内容框"));
    m_searchText->setMaxLength(10);
    m_searchText->setMinimumWidth(40);
    m_search = new QPushButton(QStringLiteral("查找"), this);
    m_search->setObjectName(QStringLiteral("查找会员"));
    // The caption with a little room on both sides, however narrow the style draws its buttons.
    m_search->setStyleSheet(QStringLiteral("padding: 0px 4px;"));
    m_search->setFixedWidth(m_search->fontMetrics().horizontalAdvance(m_search->text()) + 14);
    searchRow->addWidget(m_searchText, 1);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);
    connect(m_search, &QPushButton::clicked, this, &ListSidePanel::searchClicked);
    connect(m_searchText, &QLineEdit::returnPressed, this, &ListSidePanel::searchClicked);

    m_countGroup = new QGroupBox(this);
    m_countGroup->setObjectName(QStringLiteral("分组框3"));
    auto* countLayout = new QVBoxLayout(m_countGroup);
    countLayout->setContentsMargins(4, 4, 4, 4);
    countLayout->setSpacing(0);
    QFont countFont = font();
    countFont.setBold(true);
    for (int i = 0; i < 5; ++i) {
        auto* box = new CountCaptionBox(m_countGroup);
        box->setObjectName(QStringLiteral("提示框%1").arg(i + 1));
        box->setToolTip(QStringLiteral("单击列出这些记录"));
        connect(box, &CountCaptionBox::clicked, this, [this, i] { Q_EMIT filterClicked(i + 1); });
        auto* count = new QLabel;
        count->setObjectName(QStringLiteral("标签%1").arg(i + 1));
        count->setFont(countFont);
        box->setCountLabel(count);
        countLayout->addWidget(box);
        m_boxes << box;
        m_counts << count;
    }
    layout->addWidget(m_countGroup);

    auto* rankingGroup = new QGroupBox(QStringLiteral("排行榜："), this);
    rankingGroup->setObjectName(QStringLiteral("分组框2"));
    auto* rankingLayout = new QVBoxLayout(rankingGroup);
    rankingLayout->setContentsMargins(1, 4, 1, 1);
    m_ranking = new RankingList(rankingGroup);
    m_ranking->setObjectName(QStringLiteral("超级列表框2"));
    m_ranking->setRootIsDecorated(false);
    m_ranking->setUniformRowHeights(true);
    m_ranking->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ranking->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ranking->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ranking->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ranking->setHeaderLabels({QString(), QStringLiteral("编号"), QStringLiteral("姓名")});
    // The first column keeps the record's number for the program; the name takes what the rank leaves.
    m_ranking->setColumnHidden(0, true);
    m_ranking->header()->setStretchLastSection(true);
    m_ranking->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_ranking->header()->setMinimumSectionSize(0);
    // Rows a few pixels higher than the type, so that the lines of names stand apart.
    m_rankingRowHeight = m_ranking->fontMetrics().height() + 4;
    m_ranking->setMinimumHeight(rankingHeight(kFewestRanksShown));
    m_ranking->setMaximumHeight(rankingHeight(kRanks));
    m_ranking->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    rankingLayout->addWidget(m_ranking);
    layout->addWidget(rankingGroup, 1);
}

int ListSidePanel::rankingHeight(int rows) const {
    return 2 * m_ranking->frameWidth() + m_ranking->header()->sizeHint().height() + rows * m_rankingRowHeight;
}

void ListSidePanel::setSearchItems(const QVector<ListStatements::SearchItem>& items) {
    m_searchBy->clear();
    for (const ListStatements::SearchItem& item : items) m_searchBy->addItem(item.text, item.number);
    m_searchBy->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

int ListSidePanel::searchItemNumber() const {
    return m_searchBy->currentData().toInt();
}

QString ListSidePanel::searchText() const {
    return m_searchText->text();
}

void ListSidePanel::setCountCaptions(const QString& groupCaption, const QStringList& captions) {
    m_countGroup->setTitle(groupCaption);
    for (int i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setCaption(captions.value(i));
}

void ListSidePanel::setCounts(const QStringList& counts) {
    for (int i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setCount(counts.value(i));
}

void ListSidePanel::setRanking(const QVector<RankedRecord>& ranking) {
    m_ranking->clear();
    for (int rank = 1; rank <= ranking.size() && rank <= kRanks; ++rank) {
        auto* row = new QTreeWidgetItem(m_ranking);
        row->setText(0, ranking[rank - 1].record);
        row->setText(1, QString::number(rank));
        row->setText(2, ranking[rank - 1].name);
        row->setToolTip(2, ranking[rank - 1].name);
        for (int c = 0; c < 3; ++c) row->setSizeHint(c, QSize(0, m_rankingRowHeight));
    }
}

QLabel* ListSidePanel::countBox(int box) const {
    return box >= 1 && box <= m_boxes.size() ? m_boxes[box - 1] : nullptr;
}
