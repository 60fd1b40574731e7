/*
 * Routes help requests. open hands help.chm from the program directory to the external opener and
 * falls back to the built-in manual. That manual lives in one HelpWindow, created on first use and
 * tracked by a QPointer. The event filter turns a plain F1 on any widget into openFor, which picks
 * the page from the widget's window.
 */
#include "gui/HelpDesk.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>

#include "gui/HelpPages.h"
#include "gui/HelpWindow.h"

HelpDesk::HelpDesk(const QString& programDir, OpenExternal openExternal, QObject* parent)
    : QObject(parent), m_programDir(programDir), m_openExternal(std::move(openExternal)) {
    // With no opener given, QDesktopServices::openUrl is used, so openChm can always call
    // m_openExternal.
    if (!m_openExternal) m_openExternal = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

HelpDesk::~HelpDesk() {
    // The window may be parented to a modal widget rather than the desk; the QPointer is null once
    // that widget has destroyed it, and deleting null does nothing.
    delete m_window.data();
}

HelpWindow* HelpDesk::window() const {
    return m_window;
}

void HelpDesk::open(const QString& page) {
    if (!openChm()) showManual(page);
}

void HelpDesk::openFor(const QWidget* widget) {
    open(HelpPages::PageFor(widget));
}

HelpWindow* HelpDesk::showManual(const QString& page) {
    // A modal window blocks every other window but its own children.
    QWidget* modal = QApplication::activeModalWidget();
    // While the help window is itself the active modal widget, it gets no parent rather than
    // itself.
    if (modal == m_window) modal = nullptr;
    if (!m_window) m_window = new HelpWindow(modal);
    if (m_window->parentWidget() != modal) {
        // Reparenting hides the window; the geometry kept here puts it back where it was.
        const QRect where = m_window->geometry();
        m_window->setParent(modal, Qt::Window);
        m_window->setGeometry(where);
    }
    m_window->showPage(page);
    if (m_window->isMinimized()) m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

bool HelpDesk::openChm() {
    const QString chm = m_programDir + QStringLiteral("/help.chm");
    // A missing file never reaches the opener; false from either step lets open fall back to the
    // manual.
    return QFileInfo::exists(chm) && m_openExternal(QUrl::fromLocalFile(chm));
}

bool HelpDesk::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only F1 without modifiers is taken; returning true keeps the key from the widget.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            openFor(static_cast<QWidget*>(watched));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
