#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

#include "data/labels/LabelLayouts.h"

class MessageBoxes;

namespace Ui {
class LabelLayoutDialog;
}  // namespace Ui

// One sheet or roll of labels as the owner measures it (标签纸版式): its name, what it is for (books'
// labels or members' cards), the paper (an A4 sheet of rows × columns, or a roll of one label a page), the
// label's size, the margins to the first label and the gaps between labels, in millimetres. 确 定 checks
// it: a name of its own, sizes above zero, every label on the page.
class LabelLayoutDialog : public QDialog {
    Q_OBJECT

public:
    // `start`: the values the form opens with; `taken`: the names the layout may not have (the shipped
    // layouts' and the owner's others').
    LabelLayoutDialog(MessageBoxes& messages, const LabelLayout& start, QStringList taken,
                      QWidget* parent = nullptr);
    ~LabelLayoutDialog() override;

    // What the form holds.
    LabelLayout layout() const;

    void accept() override;

private:
    void showLayout(const LabelLayout& layout);
    void paperChosen();
    void describe();

    MessageBoxes& m_messages;
    const std::unique_ptr<Ui::LabelLayoutDialog> m_ui;
    QStringList m_taken;
};
