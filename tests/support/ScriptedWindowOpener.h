#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "gui/WindowOpener.h"

// The window-opener seam for tests: opens each window as the program does (shown, not modal; an
// open window of the same kind and record is brought forward instead of a second one) and hands it
// to the test, which drives it. Every request is recorded, whether it made a window or brought one
// forward; the windows still open when the opener goes are deleted with it.
class ScriptedWindowOpener final : public WindowOpener {
public:
    struct Opened {
        QString kind;
        QString record;
        QString objectName;
        bool made = false;  // false: a window already open was brought forward
        QPointer<QWidget> window;
    };

    ~ScriptedWindowOpener() override {
        for (const Opened& o : m_opened) delete o.window.data();
    }

    QWidget* open(const QString& kind, const QString& record, const Make& make) override {
        bool made = false;
        QWidget* window = m_windows.open(kind, record, [&] {
            made = true;
            return make();
        });
        m_opened.append({kind, record, window ? window->objectName() : QString(), made, window});
        return window;
    }

    // Each request in order.
    const QList<Opened>& opened() const { return m_opened; }
    // The window of the last request (nullptr when there was none, or it is gone or of another class).
    template <typename T = QWidget>
    T* last() const {
        return m_opened.isEmpty() ? nullptr : qobject_cast<T*>(m_opened.constLast().window.data());
    }
    // The window of this kind and record that is open now, or nullptr.
    QWidget* openWindow(const QString& kind, const QString& record) const {
        return m_windows.openWindow(kind, record);
    }

private:
    ShowingWindowOpener m_windows;
    QList<Opened> m_opened;
};
