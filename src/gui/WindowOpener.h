#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

class QWidget;

// Every window of the program that stays open beside the others (not modal) is opened through here.
// Each open window is known by its kind and its record ("RentalWindow" and a member number; the
// record may be empty): asked for a window that is already open, the opener brings that one forward
// instead of opening a second. `make` is called only when a new window is needed, so whatever the
// caller wires to the window is wired once. Returns the window shown, new or already open (nullptr
// when `make` made none).
class WindowOpener {
public:
    using Make = std::function<QWidget*()>;

    virtual ~WindowOpener() = default;
    virtual QWidget* open(const QString& kind, const QString& record, const Make& make) = 0;
};

// The real thing: the window lives on the heap, is shown not modal and deletes itself when closed;
// a closed window is forgotten.
class ShowingWindowOpener final : public WindowOpener {
public:
    QWidget* open(const QString& kind, const QString& record, const Make& make) override;

    // The window of this kind and record that is open now, or nullptr.
    QWidget* openWindow(const QString& kind, const QString& record) const;

private:
    using Key = std::pair<QString, QString>;
    QHash<Key, QPointer<QWidget>> m_open;
};
