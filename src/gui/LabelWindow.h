#pragma once

#include <QDialog>
#include <QStringList>
#include <QVector>
#include <memory>

#include "data/labels/LabelItem.h"
#include "data/labels/LabelLayouts.h"

struct AppContext;
struct LabelJob;
class QTreeWidget;

namespace Ui {
class LabelWindow;
}  // namespace Ui

// The window that prints barcode labels for books (打印标签) or members' cards (打印会员卡): the layout of
// the paper, where on a partly used sheet to start and the printer's drift to correct, the list of what
// to print (the copies or members it was opened for, or a range of numbers listed), each row ticked to
// be printed, and a small picture of the first page. Prints through the context's label printer; a
// print that went through remembers the layout and its offset for the next time.
class LabelWindow : public QDialog {
    Q_OBJECT

public:
    // `numbers`: the copies (books) or members (cards) to list at first, in their order; may be empty.
    LabelWindow(AppContext& context, LabelUse use, const QStringList& numbers, QWidget* parent = nullptr);
    ~LabelWindow() override;

    LabelUse use() const { return m_use; }
    // Whether labels or cards (not a test page) have been printed from this window.
    bool hasPrinted() const { return m_hasPrinted; }

    // What the window prints now: the layout chosen, the start and offset typed, the rows ticked.
    LabelJob currentJob(bool testPage = false) const;

    // `列 出`: lists every copy or member of the range typed, in place of the list before.
    void listRange();
    // `预 览`, `打 印`, `测试页`.
    void preview();
    void print();
    void printTestPage();

private:
    enum class Output { Preview, Print };
    void fillLayouts();
    void layoutChosen();
    void showItems(const QVector<LabelItem>& items);
    // The count line and the picture of the first page, after anything they show has changed.
    void showJob();
    void run(Output output, bool testPage);
    // False when the operator would rather not print numbers that get no barcode.
    bool acceptNumbersWithoutBars(const LabelJob& job);
    LabelLayout currentLayout() const;
    LabelPlacement placement() const;
    // "标签" or "会员卡", as the window's texts say what it prints.
    QString word() const;

    AppContext& m_context;
    const std::unique_ptr<Ui::LabelWindow> m_ui;
    const LabelUse m_use;
    QTreeWidget* m_list = nullptr;  // 标签列表
    QVector<LabelLayout> m_layouts;
    QVector<LabelItem> m_items;  // one per row of the list
    bool m_hasPrinted = false;
};
