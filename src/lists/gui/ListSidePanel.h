#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>
#include <memory>

#include "lists/ListRanking.h"
#include "lists/ListStatements.h"

class CountCaptionBox;
class QLabel;

class QComboBox;
class QGroupBox;
class RankingList;

namespace Ui {
class ListSidePanel;
}  // namespace Ui

// The side panel of the main list, in the roll-up menu's third group: the side search (组合框1,
// 查找内容框, 查找会员), the five counts of the list's mode (分组框3 with the caption boxes 提示框1..5,
// each with its count 标签1..5 between word and unit; clicking a box filters the list) and the ranking
// of ten (分组框2 with 超级列表框2). The panel is as wide as its captions with their whole counts need
// and grows when a count needs more; the ranking takes the height that is left, down to a few rows,
// and scrolls when it cannot show all ten; the panel's size hint is its height with all ten shown.
class ListSidePanel : public QWidget {
    Q_OBJECT

public:
    explicit ListSidePanel(QWidget* parent = nullptr);
    ~ListSidePanel() override;

    void setSearchItems(const QVector<ListStatements::SearchItem>& items);
    // The number of the chosen search item, 0 when there is none.
    int searchItemNumber() const;
    QString searchText() const;

    void setCountCaptions(const QString& groupCaption, const QStringList& captions);
    void setCounts(const QStringList& counts);
    void setRanking(const QVector<RankedRecord>& ranking);

    // The caption box of count 1..5, as the operator clicks it.
    QLabel* countBox(int box) const;

Q_SIGNALS:
    void filterClicked(int box);
    void searchClicked();

private:
    int rankingHeight(int rows) const;

    std::unique_ptr<Ui::ListSidePanel> m_ui;

    RankingList* m_rankingList = nullptr;  // 超级列表框2

    QComboBox* m_searchItemBox = nullptr;  // 组合框1

    QGroupBox* m_rankingGroup = nullptr;  // 分组框3
    QVector<CountCaptionBox*> m_boxes;
    int m_rankingRowHeight = 18;
};
