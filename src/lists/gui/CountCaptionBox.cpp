#include "lists/gui/CountCaptionBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

namespace {

constexpr int kMargin = 2;

}  // namespace

CountCaptionBox::CountCaptionBox(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

QPair<QString, QString> CountCaptionBox::parts() const {
    // The gap is the last run of blanks: the word itself may hold some ("新    书：      本").
    static const QRegularExpression gapBeforeUnit(QStringLiteral("\\s{2,}(\\S*)$"));
    const QString caption = text();
    const QRegularExpressionMatch match = gapBeforeUnit.match(caption);
    if (!match.hasMatch()) return {caption, QString()};
    return {caption.left(match.capturedStart()), match.captured(1)};
}

QRect CountCaptionBox::gap() const {
    const auto [word, unit] = parts();
    const QFontMetrics metrics(font());
    const int left = kMargin + metrics.horizontalAdvance(word);
    const int right = width() - kMargin - metrics.horizontalAdvance(unit) - 1;
    return QRect(left, 0, qMax(0, right - left), height());
}

void CountCaptionBox::paintEvent(QPaintEvent*) {
    const auto [word, unit] = parts();
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = rect().adjusted(kMargin, 0, -kMargin, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, word);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, unit);
}

void CountCaptionBox::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}
