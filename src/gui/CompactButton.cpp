#include "gui/CompactButton.h"

#include <QStyle>
#include <QStyleOptionButton>

CompactButton::CompactButton(QWidget* parent) : QPushButton(parent) {
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

QSize CompactButton::sizeHint() const {
    ensurePolished();
    QSize hint = QPushButton::sizeHint();
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's frame and padding around the caption. The option goes without its text: the style's
    // least width for a captioned button is what this button does without.
    const QSize caption(fontMetrics().horizontalAdvance(text()), fontMetrics().height());
    option.text.clear();
    hint.setWidth(style()->sizeFromContents(QStyle::CT_PushButton, &option, caption, this).width());
    return hint;
}

QSize CompactButton::minimumSizeHint() const {
    return sizeHint();
}
