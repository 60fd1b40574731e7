#pragma once

#include <QObject>
#include <QString>

class MessageBoxes;
class QLineEdit;
class QPlainTextEdit;

// Text that cannot be stored whole: half of a character (a lone UTF-16 surrogate), as a damaged paste or
// an input method can leave in a box. Written to the database it would come back as "?". The guard
// watches every text box that takes the focus: when an edit leaves half a character in it, the half is
// taken out again at once and the operator is told, so nothing is changed behind the operator's back.
class TextGuard : public QObject {
    Q_OBJECT

public:
    explicit TextGuard(MessageBoxes& messages, QObject* parent = nullptr);

    // What the guard says when it takes half a character out.
    static const QString kMessage;
    // The text without its lone surrogates; a text without any comes back unchanged.
    static QString WithoutHalfCharacters(const QString& text);

    // Watches this box from now on (the guard does so itself for every box that takes the focus).
    void watch(QLineEdit* box);
    void watch(QPlainTextEdit* box);

private:
    void onFocus(QObject* focused);
    void tell(QWidget* box);

    MessageBoxes& m_messages;
};
