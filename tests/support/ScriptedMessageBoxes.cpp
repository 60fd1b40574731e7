/*
 * Carries out the scripted message boxes: show() records every message, checks it against the next
 * queued expectation and answers with that expectation's button. Mismatches never stop the test.
 * They are gathered as problem strings, which problems() joins with the expectations left over.
 * clear() drops all three lists at once.
 */
#include "support/ScriptedMessageBoxes.h"

namespace {

// Names an icon for problem texts; NoIcon and any value outside the listed ones give "no icon".
QString iconName(QMessageBox::Icon icon) {
    switch (icon) {
        case QMessageBox::Information:
            return QStringLiteral("information");
        case QMessageBox::Warning:
            return QStringLiteral("warning");
        case QMessageBox::Critical:
            return QStringLiteral("critical");
        case QMessageBox::Question:
            return QStringLiteral("question");
        case QMessageBox::NoIcon:
            break;
    }
    return QStringLiteral("no icon");
}

}  // namespace

void ScriptedMessageBoxes::expect(Icon icon, const QString& text, Button answer, const QString& title) {
    // The arguments are stored in Expected's field order, which puts the text before the title.
    m_queue.append({icon, text, title, answer});
}

MessageBoxes::Button ScriptedMessageBoxes::show(QWidget*, Icon icon, const QString& title,
                                                const QString& text, Buttons buttons, Button defaultButton) {
    m_shown.append({icon, title, text, buttons});
    if (m_queue.isEmpty()) {
        m_problems << QStringLiteral("unexpected message [%1] %2").arg(title, text);
        // An unexpected message is answered with its default button, or with Ok when it has none.
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    }
    const Expected next = m_queue.takeFirst();
    // A null title in the expectation matches any title, but an empty non-null title must match
    // exactly.
    if (next.text != text || (!next.title.isNull() && next.title != title)) {
        m_problems
            << QStringLiteral("expected [%1] %2 but got [%3] %4").arg(next.title, next.text, title, text);
    }
    if (next.icon != icon) {
        m_problems << QStringLiteral("message %1 has the %2 icon, not the %3 icon")
                          .arg(text, iconName(icon), iconName(next.icon));
    }
    // The scripted answer is returned even when the message has no such button; the mismatch is
    // only noted.
    if (!buttons.testFlag(next.answer)) {
        m_problems << QStringLiteral("message %1 has no button to answer with").arg(text);
    }
    return next.answer;
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList result;
    for (const Shown& s : m_shown) result << s.text;
    return result;
}

QString ScriptedMessageBoxes::problems() const {
    QStringList all = m_problems;
    for (const Expected& e : m_queue)
        all << QStringLiteral("expected %1 message never came: %2").arg(iconName(e.icon), e.text);
    return all.join(QLatin1Char('\n'));
}

void ScriptedMessageBoxes::clear() {
    m_queue.clear();
    m_shown.clear();
    m_problems.clear();
}
