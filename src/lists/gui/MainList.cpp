/*
 * Shows the main list as a flat, read-only tree widget whose rows are sized so that one page fits
 * the viewport. setColumns records in m_fields which row field each column shows, and stores each
 * column's alignment on the header item under Qt::UserRole; showRows reads that alignment back for
 * every cell. Each row's key is kept under a private role, and rowKey reads it. resizeEvent calls
 * fitRowHeight, which refits the row height for a page of rows. While the page scroll bar is
 * visible, wheel turns and Page Up/Down go to that bar instead of scrolling the list.
 */
#include "lists/gui/MainList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "lists/ListPaging.h"

namespace {

// Item role that holds the row's record key in column 0. It sits one above Qt::UserRole, which the
// header item uses for column alignment.
constexpr int kKeyRole = Qt::UserRole + 1;
// Floor in pixels for the height fitRowHeight computes, however small the viewport gets.
constexpr int kSmallestRow = 8;
// Extra width given to the first column beyond its configured width, because that column also
// carries the row's icon.
constexpr int kPictureRoom = 20;

// Maps the stored alignment code to a Qt alignment: 1 is right, 2 is centred, and 0 or any other
// value is left. All three are vertically centred.
Qt::Alignment CellAlignment(int alignment) {
    switch (alignment) {
        case 1:
            return Qt::AlignRight | Qt::AlignVCenter;
        case 2:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

MainList::MainList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(false);
    // Ctrl and Shift select several rows, whose labels or cards are printed together; a double-click still
    // opens the one row under it.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Off while the external page bar pages the list; setScrollsItself switches it to as-needed.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Starts with one untitled column, so rows can show before any setColumns call.
    setHeaderLabels({QString()});
}

void MainList::setBackgroundPicture(const QString& path) {
    // A path that fails to load also leaves a null pixmap, which paintEvent then skips.
    m_background = path.isEmpty() ? QPixmap() : QPixmap(path);
    viewport()->update();
}

void MainList::setScrollsItself(bool scrolls) {
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Paged rows always start at the top, so a leftover scroll offset cannot hide the first rows
    // of a page.
    if (!scrolls) scrollToTop();
}

int MainList::rowsPerPage() const {
    return ListPaging::RowsPerPage(height());
}

void MainList::setColumns(const QVector<ListColumn>& columns) {
    m_fields.clear();
    // With no columns, a single untitled column showing field 1 keeps the rows visible.
    if (columns.isEmpty()) {
        setColumnCount(1);
        headerItem()->setText(0, QString());
        headerItem()->setIcon(0, QIcon());
        setColumnHidden(0, false);
        m_fields << 1;
        return;
    }
    setColumnCount(int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        const ListColumn& column = columns[c];
        headerItem()->setText(c, column.title);
        headerItem()->setTextAlignment(c, CellAlignment(column.alignment));
        headerItem()->setIcon(c, m_icons.icon(column.picture));
        // Alignment is kept on the header item so that showRows can apply it to every cell of this
        // column.
        headerItem()->setData(c, Qt::UserRole, column.alignment);
        setColumnHidden(c, column.width == 0);
        // The first column holds the row's picture as well as its text.
        if (column.width > 0) setColumnWidth(c, column.width + (c == 0 ? kPictureRoom : 0));
        // m_fields stays index-aligned with the columns; showRows falls back to field c+1 for any
        // column beyond its end.
        m_fields << column.field;
    }
}

void MainList::showRows(const QVector<ListRow>& rows) {
    clear();
    const int columns = columnCount();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const ListRow& row : rows) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < columns; ++c) {
            // Fields are 1-based: for example, with m_fields {2, 5} and a row of 4 fields, column
            // 0 shows row.fields[1] and column 1 shows empty text, because 5 is out of range.
            const int field = c < m_fields.size() ? m_fields[c] : c + 1;
            const QString text = field >= 1 && field <= row.fields.size() ? row.fields[field - 1] : QString();
            // The two spaces set the first column's text apart from the row icon drawn beside it.
            item->setText(c, c == 0 ? QStringLiteral("  ") + text : text);
            item->setTextAlignment(c, CellAlignment(headerItem()->data(c, Qt::UserRole).toInt()));
        }
        item->setIcon(0, m_icons.icon(row.icon));
        item->setData(0, kKeyRole, row.key);
        // New rows take the current fitted height, so they match rows that fitRowHeight has
        // already resized.
        for (int c = 0; c < columns; ++c) item->setSizeHint(c, QSize(0, m_rowHeight));
        items << item;
    }
    addTopLevelItems(items);
}

QString MainList::rowKey(const QTreeWidgetItem* row) {
    // A null row gives an empty key.
    return row ? row->data(0, kKeyRole).toString() : QString();
}

void MainList::fitRowHeight() {
    const int rows = qMax(1, rowsPerPage());
    // The page size comes from the full widget height, but the pixels come from the viewport,
    // which excludes the header and scroll bar. The result is clamped between kSmallestRow and
    // ListPaging::kRowHeight. For example, 10 rows per page and a 160-pixel viewport give rows 16
    // pixels tall.
    const int fitting = qBound(kSmallestRow, viewport()->height() / rows, ListPaging::kRowHeight);
    // An unchanged height skips re-hinting every item on each resize.
    if (fitting == m_rowHeight) return;
    m_rowHeight = fitting;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        for (int c = 0; c < columnCount(); ++c) topLevelItem(i)->setSizeHint(c, QSize(0, m_rowHeight));
    }
    // Makes the new size hints take effect; with uniform row heights on, the view would otherwise
    // keep the old height.
    doItemsLayout();
}

void MainList::paintEvent(QPaintEvent* event) {
    if (!m_background.isNull()) {
        QPainter painter(viewport());
        // The picture is tiled on the viewport before the base class paints, so rows without a
        // background of their own let it show through.
        painter.drawTiledPixmap(viewport()->rect(), m_background);
    }
    QTreeWidget::paintEvent(event);
}

void MainList::resizeEvent(QResizeEvent* event) {
    // The base class runs first so the viewport has its new height before the rows are fitted.
    QTreeWidget::resizeEvent(event);
    fitRowHeight();
}

void MainList::wheelEvent(QWheelEvent* event) {
    // Only turns that are mostly vertical are forwarded; horizontal ones still scroll the list's
    // columns.
    if (m_pageBar && m_pageBar->isVisible() &&
        qAbs(event->angleDelta().y()) > qAbs(event->angleDelta().x())) {
        // The page bar receives the event itself, and returning here skips the list's own
        // scrolling.
        QApplication::sendEvent(m_pageBar, event);
        return;
    }
    QTreeWidget::wheelEvent(event);
}

void MainList::keyPressEvent(QKeyEvent* event) {
    if (m_pageBar && m_pageBar->isVisible() &&
        (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)) {
        // Steps the page bar by one page, in the direction of the key.
        m_pageBar->triggerAction(event->key() == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                                                  : QAbstractSlider::SliderPageStepSub);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
