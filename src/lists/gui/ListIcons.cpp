#include "lists/gui/ListIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Row(int file) {
    return QPixmap(QStringLiteral(":/rows/%1.png").arg(file));
}

// The member figure with a badge in its lower right corner.
QIcon Badged(const QColor& colour) {
    QPixmap picture = Row(5);
    if (picture.isNull()) return {};
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(160), 1.0));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(9.5, 9.5, 6, 6));
    painter.end();
    return QIcon(picture);
}

}  // namespace

ListIcons::ListIcons() {
    // The files under :/rows are drawn as: 2 in the shop, 3 out, 4 lost, 5 a member, 6 a rental
    // running, 8 a rental paid.
    m_icons = {QIcon(Row(2)),
               QIcon(Row(3)),
               QIcon(Row(4)),
               QIcon(Row(5)),
               Badged(QColor(0x3A, 0xA6, 0x55)),
               Badged(QColor(0xE0, 0xA5, 0x26)),
               Badged(QColor(0xD9, 0x44, 0x3A)),
               QIcon(Row(6)),
               QIcon(Row(8))};
}

QIcon ListIcons::icon(int number) const {
    return number >= 0 && number < m_icons.size() ? m_icons[number] : QIcon();
}
