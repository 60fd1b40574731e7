/*
 * Keeps at most one open window per kind and record, in a hash of guarded pointers that become
 * null once a window deletes itself.
 */
#include "gui/WindowOpener.h"

#include <QWidget>

namespace {

void BringForward(QWidget* window) {
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

QWidget* ShowingWindowOpener::open(const QString& kind, const QString& record, const Make& make) {
    if (QWidget* window = openWindow(kind, record)) {
        BringForward(window);
        return window;
    }
    // Entries whose window is already deleted are dropped before a new one goes in. An entry for a
    // hidden window not yet deleted is replaced by the insert.
    m_open.removeIf([](decltype(m_open)::iterator entry) { return entry.value().isNull(); });
    QWidget* window = make();
    if (!window) return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::NonModal);
    m_open.insert({kind, record}, window);
    window->show();
    return window;
}

QWidget* ShowingWindowOpener::openWindow(const QString& kind, const QString& record) const {
    QWidget* window = m_open.value({kind, record});
    // A closed window is hidden at once and deleted a moment later: it is no longer open.
    return window && window->isVisible() ? window : nullptr;
}
