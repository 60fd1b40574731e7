#pragma once

#include <QLabel>

// A clickable caption box of the side panel's counts (提示框1..5): its text is a word, a gap of blanks
// and a unit ("共有图书：      本"). The word is drawn at the left and the unit at the right edge, so
// that the count laid over the gap has the whole width between them. A release of the left button
// over the box is a click.
class CountCaptionBox : public QLabel {
    Q_OBJECT

public:
    explicit CountCaptionBox(QWidget* parent = nullptr);

    // The room between the word and the unit, in the box's coordinates.
    QRect gap() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The word before the last run of blanks and the unit after it (the whole text as the word when
    // there is no such run).
    QPair<QString, QString> parts() const;
};
