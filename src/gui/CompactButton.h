#pragma once

#include <QPushButton>

// A push button as narrow as its caption allows under the current style and font, for a small button
// beside a box (查找). A plain QPushButton is never narrower than 80 pixels under Fusion; a fixed width
// clips the caption under a style sheet with wider padding, or under a larger font.
class CompactButton : public QPushButton {
    Q_OBJECT

public:
    explicit CompactButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
