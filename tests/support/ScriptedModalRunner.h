#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "gui/ModalRunner.h"

// The modal-window seam for tests: each window that would be run modally is shown without
// blocking and handed to the next handler the test queued, which drives it (fills boxes, clicks
// buttons); the runner returns the result the window ended with. A window with no handler waiting
// is recorded as unexpected and closed.
class ScriptedModalRunner final : public ModalRunner {
public:
    using Handler = std::function<void(QDialog*)>;

    void expect(Handler handler) { m_handlers.append(std::move(handler)); }

    int run(QDialog* dialog) override {
        m_opened << dialog->objectName();
        dialog->show();
        if (m_handlers.isEmpty()) {
            m_problems << QStringLiteral("unexpected modal window %1").arg(dialog->objectName());
            dialog->reject();
            return dialog->result();
        }
        const Handler handler = m_handlers.takeFirst();
        handler(dialog);
        if (dialog->isVisible()) dialog->hide();
        return dialog->result();
    }

    const QStringList& opened() const { return m_opened; }
    bool allUsed() const { return m_handlers.isEmpty() && m_problems.isEmpty(); }
    QString problems() const {
        QStringList all = m_problems;
        if (!m_handlers.isEmpty())
            all << QStringLiteral("%1 modal window(s) never opened").arg(m_handlers.size());
        return all.join(QLatin1Char('\n'));
    }

private:
    QList<Handler> m_handlers;
    QStringList m_opened;
    QStringList m_problems;
};
