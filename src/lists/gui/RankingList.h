#pragma once

#include <QTreeWidget>

// The side panel's ranking (超级列表框2): it asks for the height that shows all its ranks, which the
// panel sets as its maximum height.
class RankingList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    QSize sizeHint() const override { return QSize(QTreeWidget::sizeHint().width(), maximumHeight()); }
};
