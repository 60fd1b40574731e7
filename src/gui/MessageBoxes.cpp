#include "gui/MessageBoxes.h"

MessageBoxes::Button WidgetMessageBoxes::show(QWidget* parent, Icon icon, const QString& title,
                                              const QString& text, Buttons buttons, Button defaultButton) {
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return static_cast<Button>(box.exec());
}
