#include "gui/TextGuard.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>

#include "gui/MessageBoxes.h"

namespace {

// Marks a box as watched, so that focusing it again connects nothing more.
const char* const kWatched = "qinglanTextGuard";

bool takeWatch(QObject* box) {
    if (box->property(kWatched).toBool()) return false;
    box->setProperty(kWatched, true);
    return true;
}

}  // namespace

const QString TextGuard::kMessage = QStringLiteral(
    "刚才输入（或粘贴）的文字里有半个字符，存不进数据库，已经把它去掉了。请检查一下框里的内容！");

TextGuard::TextGuard(MessageBoxes& messages, QObject* parent) : QObject(parent), m_messages(messages) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusObjectChanged, this, &TextGuard::onFocus);
}

QString TextGuard::WithoutHalfCharacters(const QString& text) {
    if (QStringView(text).isValidUtf16()) return text;
    QString whole;
    whole.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            whole += c;
            whole += text.at(++i);
        } else if (!c.isSurrogate()) {
            whole += c;
        }
    }
    return whole;
}

void TextGuard::onFocus(QObject* focused) {
    if (auto* box = qobject_cast<QLineEdit*>(focused))
        watch(box);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(focused))
        watch(text);
    else if (auto* combo = qobject_cast<QComboBox*>(focused); combo && combo->lineEdit())
        watch(combo->lineEdit());
}

void TextGuard::watch(QLineEdit* box) {
    if (!takeWatch(box)) return;
    // textEdited: the operator's typing, pasting and input method, never the program's own setText.
    // textEdited: the operator's typing, pasting and input method, never the program's own setText. The
    // box is put right once the edit has finished telling its own signals (textChanged comes after it).
    connect(box, &QLineEdit::textEdited, this, [this, box](const QString& text) {
        if (QStringView(text).isValidUtf16()) return;
        QMetaObject::invokeMethod(
            this,
            [this, box = QPointer<QLineEdit>(box)] {
                if (!box) return;
                const QString text = box->text();
                const QString whole = WithoutHalfCharacters(text);
                if (whole == text) return;
                const int cursor = box->cursorPosition();
                box->setText(whole);  // textChanged tells the window's own handlers
                box->setCursorPosition(qMin(cursor, int(whole.size())));
                Q_EMIT box->textEdited(whole);  // and so does textEdited, as for any edit
                tell(box);
            },
            Qt::QueuedConnection);
    });
}

void TextGuard::watch(QPlainTextEdit* box) {
    if (!takeWatch(box)) return;
    connect(box, &QPlainTextEdit::textChanged, this, [this, box] {
        const QString text = box->toPlainText();
        const QString whole = WithoutHalfCharacters(text);
        if (whole == text) return;
        box->setPlainText(whole);
        tell(box);
    });
}

void TextGuard::tell(QWidget* box) {
    m_messages.warning(box->window(), QStringLiteral("提示信息："), kMessage);
}
