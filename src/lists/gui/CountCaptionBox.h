#pragma once

#include <QLabel>
#include <QPointer>

// A clickable caption box of the side panel's counts (提示框1..5): its text is a word, a gap of blanks
// and a unit ("共有图书：      本"). The word is drawn at the left and the unit at the right edge; the
// box's count label sits between them. The box asks for room for the whole count (and for at least
// seven digits), so that a count is never cut or drawn over the word. A release of the left button
// over the box is a click.
class CountCaptionBox : public QLabel {
    Q_OBJECT

public:
    explicit CountCaptionBox(QWidget* parent = nullptr);

    // The label that shows the box's count: made a child of the box, placed over its gap, and let
    // clicks through to the box.
    void setCountLabel(QLabel* count);
    // Shows the caption or the count, and asks for the room they need.
    void setCaption(const QString& caption);
    void setCount(const QString& count);

    // The room between the word and the unit, in the box's coordinates.
    QRect gap() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The word before the last run of blanks and the unit after it (the whole text as the word when
    // there is no such run).
    QPair<QString, QString> parts() const;
    void placeCount();

    QPointer<QLabel> m_count;
};
