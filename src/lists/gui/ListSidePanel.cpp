#include "lists/gui/ListSidePanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "lists/gui/CountCaptionBox.h"

namespace {

constexpr int kBoxTops[] = {22, 46, 70, 94, 119};

}  // namespace

ListSidePanel::ListSidePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("列表侧面板"));
    // As wide as its widest controls (the group boxes end at 124), so that it fits the roll-up menu.
    setFixedSize(124, 410);

    m_searchBy = new QComboBox(this);
    m_searchBy->setObjectName(QStringLiteral("组合框1"));
    m_searchBy->setGeometry(9, 12, 111, 24);

    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(QStringLiteral("查找内容框"));
    m_searchText->setMaxLength(10);
    m_searchText->setGeometry(9, 43, 73, 24);

    m_search = new QPushButton(QStringLiteral("查找"), this);
    m_search->setObjectName(QStringLiteral("查找会员"));
    m_search->setGeometry(85, 43, 34, 24);
    m_search->setStyleSheet(QStringLiteral("padding: 0px;"));  // the caption needs the whole narrow button
    connect(m_search, &QPushButton::clicked, this, &ListSidePanel::searchClicked);
    connect(m_searchText, &QLineEdit::returnPressed, this, &ListSidePanel::searchClicked);

    m_countGroup = new QGroupBox(this);
    m_countGroup->setObjectName(QStringLiteral("分组框3"));
    m_countGroup->setGeometry(4, 70, 120, 158);
    for (int i = 0; i < 5; ++i) {
        auto* box = new CountCaptionBox(m_countGroup);
        box->setObjectName(QStringLiteral("提示框%1").arg(i + 1));
        box->setGeometry(5, kBoxTops[i], 110, 24);
        box->setToolTip(QStringLiteral("单击列出这些记录"));
        connect(box, &CountCaptionBox::clicked, this, [this, i] { Q_EMIT filterClicked(i + 1); });
        m_boxes << box;
        // The count sits over the blank gap of its caption and lets clicks through to the box.
        auto* count = new QLabel(m_countGroup);
        count->setObjectName(QStringLiteral("标签%1").arg(i + 1));
        count->setGeometry(60, kBoxTops[i], 41, 24);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_counts << count;
    }

    auto* rankingGroup = new QGroupBox(QStringLiteral("排行榜："), this);
    rankingGroup->setObjectName(QStringLiteral("分组框2"));
    rankingGroup->setGeometry(4, 233, 120, 174);
    m_ranking = new QTreeWidget(rankingGroup);
    m_ranking->setObjectName(QStringLiteral("超级列表框2"));
    m_ranking->setGeometry(1, 24, 118, 143);
    m_ranking->setRootIsDecorated(false);
    m_ranking->setUniformRowHeights(true);
    m_ranking->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ranking->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ranking->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ranking->setHeaderLabels({QString(), QStringLiteral("编号"), QStringLiteral("姓名")});
    m_ranking->header()->setStretchLastSection(false);
    m_ranking->header()->setMinimumSectionSize(0);
    m_ranking->setColumnWidth(0, 0);
    m_ranking->setColumnWidth(1, 25);
    m_ranking->setColumnWidth(2, 90);
    // Ten rows fit under the header, in a slightly smaller type.
    QFont small = m_ranking->font();
    small.setPixelSize(11);
    m_ranking->setFont(small);
    m_ranking->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rankingRowHeight =
        qMax(10, (143 - 2 * m_ranking->frameWidth() - m_ranking->header()->sizeHint().height()) / 10);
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
    for (int i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setText(captions.value(i));
        m_counts[i]->setGeometry(m_boxes[i]->gap().translated(m_boxes[i]->pos()).adjusted(0, 0, -2, 0));
    }
}

void ListSidePanel::setCounts(const QStringList& counts) {
    for (int i = 0; i < m_counts.size(); ++i) {
        QLabel* count = m_counts[i];
        count->setText(counts.value(i));
        // A long number is drawn smaller rather than over the caption.
        QFont font = this->font();
        font.setBold(true);
        while (QFontMetrics(font).horizontalAdvance(count->text()) > count->width() && font.pointSizeF() > 6)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        count->setFont(font);
    }
}

void ListSidePanel::setRanking(const QVector<RankedRecord>& ranking) {
    m_ranking->clear();
    for (int rank = 1; rank <= ranking.size() && rank <= 10; ++rank) {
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
