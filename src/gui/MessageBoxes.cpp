#include "gui/MessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

MessageBoxes::Button WidgetMessageBoxes::show(QWidget* parent, Icon icon, const QString& title,
                                              const QString& text, Buttons buttons, Button defaultButton) {
    const std::unique_ptr<QMessageBox> box = Make(parent, icon, title, text, buttons, defaultButton);
    return static_cast<Button>(box->exec());
}

std::unique_ptr<QMessageBox> WidgetMessageBoxes::Make(QWidget* parent, Icon icon, const QString& title,
                                                      const QString& text, Buttons buttons,
                                                      Button defaultButton) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) box->setDefaultButton(defaultButton);
    // QMessageBox fixes its own size from its layout when it is shown, leaving only a little room for
    // the title: a row of the width the title bar needs, under everything else, widens the layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins margins = grid->contentsMargins();
        const int room = TitleWidth(title) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    return box;
}

int WidgetMessageBoxes::TitleWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // A title bar about this high; the window's icon and its three buttons are about as wide each, and
    // the bar keeps half as much again at its ends and between the title and the buttons.
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(title) + 4 * bar + bar * 3 / 2;
}
