#pragma once

#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVector>

#include "lists/ListColumns.h"
#include "lists/ListPageReader.h"
#include "lists/gui/ListIcons.h"

// The shop's main list (超级列表框1): columns laid out from [窗口设置], one page of rows at a time, the
// background picture tiled behind rows that have no background of their own. Its own vertical scroll
// bar is off while the main window's page scroll bar pages it (the mouse wheel over the list turns
// that); rows shown all at once scroll in the list.
class MainList : public QTreeWidget {
    Q_OBJECT

public:
    explicit MainList(QWidget* parent = nullptr);

    // The picture behind the rows; a path that is empty or no picture shows none.
    void setBackgroundPicture(const QString& path);
    bool hasBackgroundPicture() const { return !m_background.isNull(); }

    // Rows per page: the list's height, header included, divided by 18.
    int rowsPerPage() const;
    // The height rows are drawn with: 18 pixels, less when the header and a horizontal scroll bar
    // leave too little room for a whole page of rows.
    int rowHeight() const { return m_rowHeight; }

    void setPageScrollBar(QScrollBar* bar) { m_pageBar = bar; }
    // Rows that are not paged (a search's) scroll in the list itself: its own scroll bar shows when
    // they are more than it can show at once.
    void setScrollsItself(bool scrolls);

    // Replaces the columns; the rows stay until the next fill. A column of width 0 is hidden; the first
    // column gets room for the row's picture beyond its width. With no column at all the list keeps
    // one untitled column, so that rows still show.
    void setColumns(const QVector<ListColumn>& columns);
    // Replaces the rows: each column shows its field, the first one after two spaces and with the
    // row's picture.
    void showRows(const QVector<ListRow>& rows);
    // The record number (book or member number) of a row.
    static QString rowKey(const QTreeWidgetItem* row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitRowHeight();

    ListIcons m_icons;
    QPixmap m_background;
    QVector<int> m_fields;  // the field each column shows
    QPointer<QScrollBar> m_pageBar;
    int m_rowHeight = 18;
};
