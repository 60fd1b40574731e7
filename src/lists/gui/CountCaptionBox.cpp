/*
 * Splits the caption at its last run of two or more blanks into a word and a unit, paints the two
 * itself at the box's left and right edges, and lays the separate count label over the room
 * between them. Each change that can move that room (a new caption, a new count, a resize, a font
 * change) asks for a new size hint and calls placeCount, which sets the label's geometry from
 * gap(). The hint reserves the wider of the real count and seven zeros, and at least a default
 * word and unit, so the panel's width holds steady as counts change.
 */
#include "lists/gui/CountCaptionBox.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

namespace {

constexpr int kMargin = 2;  // between the box's edges and the word or unit
constexpr int kSpace = 4;   // between the count and the word or unit
// The count's room is reserved as at least this many '0' characters in the count label's font.
constexpr int kLeastDigits = 7;

}  // namespace

CountCaptionBox::CountCaptionBox(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    // The box may grow wider than its hint when the layout has room but never narrower; its height
    // stays at the hint.
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void CountCaptionBox::setCountLabel(QLabel* count) {
    m_count = count;
    // As a child its geometry is in the box's coordinates, which is what gap() returns.
    count->setParent(this);
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Otherwise the label, lying over the gap, would take the clicks meant for the box.
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeCount();
    count->show();
}

void CountCaptionBox::setCaption(const QString& caption) {
    setText(caption);
    updateGeometry();
    placeCount();
}

void CountCaptionBox::setCount(const QString& count) {
    // Before setCountLabel, or once the label is gone, there is nowhere to show the count and it
    // is dropped.
    if (!m_count) return;
    m_count->setText(count);
    updateGeometry();
    placeCount();
}

QPair<QString, QString> CountCaptionBox::parts() const {
    // The gap is the last run of blanks: the word itself may hold some ("新    书：      本").
    static const QRegularExpression gapBeforeUnit(QStringLiteral("\\s{2,}(\\S*)$"));
    const QString caption = text();
    const QRegularExpressionMatch match = gapBeforeUnit.match(caption);
    if (!match.hasMatch()) return {caption, QString()};
    // Example: for "共有图书：      本" the match starts at the first blank of the run, so the word is
    // "共有图书：" and the unit "本"; trailing blanks alone give an empty unit.
    return {caption.left(match.capturedStart()), match.captured(1)};
}

QRect CountCaptionBox::gap() const {
    const auto [word, unit] = parts();
    const QFontMetrics metrics(font());
    const int left = kMargin + metrics.horizontalAdvance(word) + kSpace;
    const int right = width() - kMargin - metrics.horizontalAdvance(unit) - kSpace;
    // A box narrower than word plus unit gets a gap of zero width instead of a negative one.
    return QRect(left, 0, qMax(0, right - left), height());
}

QSize CountCaptionBox::sizeHint() const {
    const auto [word, unit] = parts();
    const QFontMetrics metrics(font());
    int count = 0;
    int height = metrics.height();
    if (m_count) {
        const QFontMetrics countMetrics(m_count->font());
        // Example: a count of "12" still reserves the width of "0000000"; an eight-digit count
        // widens the hint.
        count = qMax(countMetrics.horizontalAdvance(m_count->text()),
                     countMetrics.horizontalAdvance(QString(kLeastDigits, u'0')));
        height = qMax(height, countMetrics.height());
    }
    // Room for a caption of the usual length before there is one, so that the panel keeps its width.
    const int wordWidth =
        qMax(metrics.horizontalAdvance(word), metrics.horizontalAdvance(QStringLiteral("共有图书：")));
    const int unitWidth =
        qMax(metrics.horizontalAdvance(unit), metrics.horizontalAdvance(QStringLiteral("本")));
    return QSize(2 * kMargin + wordWidth + kSpace + count + kSpace + unitWidth, height + 6);
}

QSize CountCaptionBox::minimumSizeHint() const {
    // The minimum equals the hint, so a layout never squeezes the count.
    return sizeHint();
}

void CountCaptionBox::placeCount() {
    if (m_count) m_count->setGeometry(gap());
}

void CountCaptionBox::paintEvent(QPaintEvent*) {
    const auto [word, unit] = parts();
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Both strings share one rectangle inset by kMargin; the alignments put one at each edge,
    // where gap() assumes they are.
    const QRect area = rect().adjusted(kMargin, 0, -kMargin, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, word);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, unit);
}

void CountCaptionBox::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // The gap's right edge depends on width(), so the label follows every resize.
    placeCount();
}

void CountCaptionBox::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The hint and the gap are both built from text widths in this font.
        updateGeometry();
        placeCount();
    }
}

void CountCaptionBox::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press inside followed by a release dragged outside the box is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}
