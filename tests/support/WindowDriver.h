#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

class QLineEdit;
class ScriptedMessageBoxes;

// Drives a window the way the operator does, finding each control by its objectName: typing into
// boxes and leaving them, pressing Enter and buttons, ticking, and answering the messages that follow.
class WindowDriver {
public:
    // `messages` answers the window's messages; it is needed only by expectMessage().
    explicit WindowDriver(QWidget* window, ScriptedMessageBoxes* messages = nullptr);

    QWidget* window() const { return m_window; }

    // Shows the window and makes it the active one, as at the counter: laid out, so that clicks land on
    // the controls, and with the focus moving between boxes as the operator's clicks move it.
    void showActive();

    // The control of this name and class; a missing one ends the test run at once.
    template <typename T = QWidget>
    T* find(const QString& name) const {
        T* control = m_window->findChild<T*>(name);
        if (!control) missing(name, T::staticMetaObject.className());
        return control;
    }
    // What a label, box, button or drop-down shows.
    QString text(const QString& name) const;

    // Puts the focus into a box and sets its text (QTest::keyClicks cannot type Chinese), staying there.
    void fill(const QString& box, const QString& text);
    // Types into a box and leaves it with Tab, so that whatever leaving the box does runs.
    void typeAndLeave(const QString& box, const QString& text);
    // Types into a box and presses Enter in it.
    void typeAndEnter(const QString& box, const QString& text);
    // Puts the focus into a box and leaves it again with Tab, without typing.
    void leave(const QString& box);
    // A left click on a button.
    void press(const QString& button);
    // Clicks a check box or radio button when it is not already as asked.
    void tick(const QString& button, bool on = true);
    // Ticks or unticks a row's check box in a list, the focus taken into the list first as a click does.
    void tickRow(const QString& list, int row, bool on = true);

    // The next message must be this one, answered with `answer` (see ScriptedMessageBoxes::expect).
    void expectMessage(QMessageBox::Icon icon, const QString& text,
                       QMessageBox::StandardButton answer = QMessageBox::Ok,
                       const QString& title = QString());

private:
    [[noreturn]] void missing(const QString& name, const char* className) const;
    // Focus moves between boxes only in the active window: makes this one active.
    void activate();
    QLineEdit* focusBox(const QString& box);

    QWidget* m_window;
    ScriptedMessageBoxes* m_messages;
};
