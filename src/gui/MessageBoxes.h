#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

class QWidget;

// Every message box of the program goes through here, so that a test can see each message and
// answer it without a dialog ever blocking.
class MessageBoxes {
public:
    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;
    using Icon = QMessageBox::Icon;

    virtual ~MessageBoxes() = default;
    virtual Button show(QWidget* parent, Icon icon, const QString& title, const QString& text,
                        Buttons buttons, Button defaultButton) = 0;

    // The usual kinds: OK with an information or warning icon; Yes/No asking a question.
    void information(QWidget* parent, const QString& title, const QString& text) {
        show(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) {
        show(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) {
        show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
    }
    // True when the answer is Yes.
    bool askYesNo(QWidget* parent, Icon icon, const QString& title, const QString& text,
                  Button defaultButton = QMessageBox::Yes) {
        return show(parent, icon, title, text, QMessageBox::Yes | QMessageBox::No, defaultButton) ==
               QMessageBox::Yes;
    }
};

// The real thing: a modal QMessageBox.
class WidgetMessageBoxes final : public MessageBoxes {
public:
    Button show(QWidget* parent, Icon icon, const QString& title, const QString& text, Buttons buttons,
                Button defaultButton) override;

    // The box that show() runs, made but not yet shown: at least as wide as TitleWidth(title) once
    // shown, so that the window manager does not cut the title short in a box with a short text.
    static std::unique_ptr<QMessageBox> Make(QWidget* parent, Icon icon, const QString& title,
                                             const QString& text, Buttons buttons, Button defaultButton);
    // How wide a window must be for a title bar to show this title whole beside the window's icon and its
    // three buttons, in the application's font made bold (as title bars draw it, or wider).
    static int TitleWidth(const QString& title);
};
