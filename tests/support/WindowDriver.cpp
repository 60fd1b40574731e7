/*
 * Drives a window through helpers that look up each control by objectName among the window's
 * children and end the whole run with qFatal when one is missing or unsuitable. Every typing
 * helper goes through focusBox, which makes the top-level window active before it moves the focus,
 * because focus changes between boxes only land in the active window. Message expectations are
 * passed on to the ScriptedMessageBoxes given at construction.
 */
#include "support/WindowDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include "support/ScriptedMessageBoxes.h"

WindowDriver::WindowDriver(QWidget* window, ScriptedMessageBoxes* messages)
    : m_window(window), m_messages(messages) {}

// qFatal ends the process, so find() never returns a null control to a test.
void WindowDriver::missing(const QString& name, const char* className) const {
    qFatal("%s has no %s named %s", qPrintable(m_window->objectName()), className, qPrintable(name));
}

// Tries label, line edit, button and drop-down in that order; any other control, such as a list,
// ends the run.
QString WindowDriver::text(const QString& name) const {
    QWidget* control = find(name);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* box = qobject_cast<QLineEdit*>(control)) return box->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* choice = qobject_cast<QComboBox*>(control)) return choice->currentText();
    qFatal("%s shows no text of its own", qPrintable(name));
}

void WindowDriver::showActive() {
    m_window->show();
    activate();
}

// Works on the top-level window, so m_window may also be a widget inside it; an already active
// window returns at once without waiting.
void WindowDriver::activate() {
    if (m_window->window()->isActiveWindow()) return;
    m_window->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window->window()))
        qFatal("%s did not become active", qPrintable(m_window->objectName()));
}

// The box is looked up before activating, so a wrong name fails before the window is touched.
QLineEdit* WindowDriver::focusBox(const QString& box) {
    QLineEdit* edit = find<QLineEdit>(box);
    activate();
    edit->setFocus(Qt::MouseFocusReason);
    return edit;
}

void WindowDriver::fill(const QString& box, const QString& text) {
    focusBox(box)->setText(text);
}

void WindowDriver::typeAndLeave(const QString& box, const QString& text) {
    fill(box, text);
    leave(box);
}

void WindowDriver::typeAndEnter(const QString& box, const QString& text) {
    QLineEdit* edit = focusBox(box);
    edit->setText(text);
    // Return goes to the box itself, so whatever the box does on Enter runs without the focus
    // moving.
    QTest::keyClick(edit, Qt::Key_Return);
}

void WindowDriver::leave(const QString& box) {
    QLineEdit* edit = focusBox(box);
    QTest::keyClick(edit, Qt::Key_Tab);
    if (edit->hasFocus()) edit->clearFocus();  // the only place to go: leaving takes the focus anyway
}

void WindowDriver::press(const QString& button) {
    QTest::mouseClick(find<QAbstractButton>(button), Qt::LeftButton);
}

void WindowDriver::tick(const QString& button, bool on) {
    auto* box = find<QAbstractButton>(button);
    // Clicks only on a mismatch, so calling it twice with the same state clicks at most once.
    if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton);
}

void WindowDriver::tickRow(const QString& list, int row, bool on) {
    auto* view = find<QAbstractItemView>(list);
    activate();
    // Leaving a box may look it up again and fill the list anew: the row is taken only afterwards.
    view->setFocus(Qt::MouseFocusReason);
    // A row outside the model, including a negative one, gives an invalid index and ends the run.
    const QModelIndex cell = view->model()->index(row, 0);
    if (!cell.isValid()) qFatal("%s has no row %d", qPrintable(list), row);
    // As the check box does when clicked: the list's model is told the new state.
    view->model()->setData(cell, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void WindowDriver::expectMessage(QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButton answer, const QString& title) {
    // Without scripted boxes no message could be answered, so the run stops here.
    if (!m_messages) qFatal("no message boxes to answer %s with", qPrintable(text));
    m_messages->expect(icon, text, answer, title);
}
