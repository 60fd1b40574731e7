#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class HelpWindow;
class QWidget;

// Where 帮助 and F1 lead. A help.chm in the program directory goes first to the system's viewer, as it
// always did; without one (or without a viewer) the manual built into the program opens in the help
// window, at the page for the window F1 was pressed in. Installed as an event filter on the
// application, it takes F1 in every window.
class HelpDesk : public QObject {
    Q_OBJECT

public:
    // Hands a file to the system's viewer; true when the viewer took it.
    using OpenExternal = std::function<bool(const QUrl&)>;

    // `openExternal` defaults to QDesktopServices::openUrl.
    explicit HelpDesk(const QString& programDir, OpenExternal openExternal = {}, QObject* parent = nullptr);
    ~HelpDesk() override;

    // help.chm when the system's viewer takes it, otherwise the manual at this page.
    void open(const QString& page);
    // The same at the page for the window `widget` belongs to.
    void openFor(const QWidget* widget);
    // The manual at this page, whatever help.chm there is. The help window is kept for the next time;
    // over a modal window it belongs to that window, so that it can be used while the modal one waits.
    HelpWindow* showManual(const QString& page);
    // The help window while it is open.
    HelpWindow* window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool openChm();

    QString m_programDir;
    OpenExternal m_openExternal;
    QPointer<HelpWindow> m_window;
};
