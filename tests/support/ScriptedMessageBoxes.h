#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "gui/MessageBoxes.h"

// The message-box seam for tests: records every message, answers from a queue that the test
// fills, and reports any message the test did not expect and any answer left unused.
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        Icon icon;
        QString title;
        QString text;
        Buttons buttons;
    };

    // The next message must have this icon and text (and this title, when given); it is answered with
    // `answer`.
    void expect(Icon icon, const QString& text, Button answer = QMessageBox::Ok,
                const QString& title = QString());

    Button show(QWidget* parent, Icon icon, const QString& title, const QString& text, Buttons buttons,
                Button defaultButton) override;

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    // True when every expected message came, in order, and nothing else did; `problems()` says what not.
    bool allAnswered() const { return m_problems.isEmpty() && m_queue.isEmpty(); }
    QString problems() const;
    void clear();

private:
    struct Expected {
        Icon icon;
        QString text;
        QString title;
        Button answer;
    };
    QList<Expected> m_queue;
    QList<Shown> m_shown;
    QStringList m_problems;
};
