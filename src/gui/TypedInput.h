#pragma once

#include <QString>
#include <initializer_list>

class MessageBoxes;
class QWidget;

// What the operator has typed or chosen in these controls, as one text: the text of line edits, plain-text
// edits and combo boxes, the date of date pickers, the tick of check boxes. Two states taken of the same
// controls differ exactly when something in them changed. Other kinds of control count as empty.
QString FormState(std::initializer_list<const QWidget*> controls);

// Escape in a window holding typed input that is not saved: asks whether to close the window and lose
// it (Yes/No, No preselected). True: close.
bool AskToCloseUnsaved(MessageBoxes& messages, QWidget* window);
