/*
 * Turns a set of form controls into one comparable text, and asks the operator before a window
 * with unsaved input is closed.
 */
#include "gui/TypedInput.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "gui/MessageBoxes.h"

QString FormState(std::initializer_list<const QWidget*> controls) {
    QStringList parts;
    for (const QWidget* control : controls) {
        // The QDateTimeEdit test also catches QDateEdit. A null control, or one of another kind,
        // adds an empty part, so the parts keep their positions.
        if (const auto* line = qobject_cast<const QLineEdit*>(control))
            parts << line->text();
        else if (const auto* text = qobject_cast<const QPlainTextEdit*>(control))
            parts << text->toPlainText();
        else if (const auto* combo = qobject_cast<const QComboBox*>(control))
            parts << combo->currentText();
        else if (const auto* date = qobject_cast<const QDateTimeEdit*>(control))
            parts << date->dateTime().toString(Qt::ISODate);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            parts << (button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        else
            parts << QString();
    }
    // A separator no box can hold: "ab" + "" and "a" + "b" differ.
    return parts.join(QChar(0x1F));
}

bool AskToCloseUnsaved(MessageBoxes& messages, QWidget* window) {
    // No is the default button, so pressing Enter keeps the window open.
    return messages.askYesNo(window, QMessageBox::Question, QStringLiteral("提示信息："),
                             QStringLiteral("填写的内容还没有保存，关闭窗口就没有了。真的要关闭吗？"),
                             QMessageBox::No);
}
