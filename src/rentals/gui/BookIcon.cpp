/*
 * Draws a 16×16 transparent icon of a closed book: pages behind a coloured cover, a lighter spine,
 * and optionally a yellow star.
 */
#include "rentals/gui/BookIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

QIcon BookIcon(const QColor& cover, bool star) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(cover.darker(160), 1));
    p.setBrush(QColor(250, 246, 230));
    // Half-pixel corners keep each 1-pixel antialiased stroke crisp; the pages are painted first
    // so the cover overlaps them.
    p.drawRect(QRectF(4.5, 2.5, 10, 12));  // pages
    p.setBrush(cover);
    p.drawRect(QRectF(2.5, 1.5, 10, 12));  // cover
    p.setPen(QPen(cover.lighter(150), 1));
    p.drawLine(QPointF(4.5, 2.5), QPointF(4.5, 12.5));  // spine
    if (star) {
        QPainterPath path;
        // Ten points alternate radius 4 and 1.7 every 36°, starting straight up: i = 0 gives the
        // top tip (8.5, 3.5).
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 4.0 : 1.7;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const QPointF point(8.5 + radius * std::cos(angle), 7.5 + radius * std::sin(angle));
            i == 0 ? path.moveTo(point) : path.lineTo(point);
        }
        path.closeSubpath();
        p.setPen(QPen(QColor(160, 110, 0), 0.6));
        p.setBrush(QColor(255, 214, 40));
        p.drawPath(path);
    }
    return QIcon(pixmap);
}
