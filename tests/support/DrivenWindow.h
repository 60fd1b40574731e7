#pragma once

#include <QLineEdit>
#include <QString>
#include <utility>

#include "support/TestShop.h"
#include "support/WindowDriver.h"

// One window of class W on the test shop, shown and active, and the driver that works its controls by
// name, answering its messages from the shop's scripted message boxes. The window tests build their
// own steps on these.
template <typename W>
class DrivenWindow {
public:
    // The window is made from the shop's context and `args` (its mode word, record and so on).
    template <typename... Args>
    explicit DrivenWindow(TestShop& shop, Args&&... args)
        : m_window(shop.context(), std::forward<Args>(args)...), m_driver(&m_window, &shop.messages()) {
        m_driver.showActive();
    }
    DrivenWindow(const DrivenWindow&) = delete;
    DrivenWindow& operator=(const DrivenWindow&) = delete;

    W& window() { return m_window; }
    WindowDriver& driver() { return m_driver; }
    template <typename T = QWidget>
    T* find(const QString& name) {
        return m_driver.find<T>(name);
    }
    QLineEdit* box(const QString& name) { return find<QLineEdit>(name); }
    QString text(const QString& name) { return m_driver.text(name); }
    // Types over a box, staying in it.
    void fill(const QString& name, const QString& text) { m_driver.fill(name, text); }
    void press(const QString& name) { m_driver.press(name); }

private:
    W m_window;
    WindowDriver m_driver;
};
