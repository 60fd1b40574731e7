#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

struct AppContext;
class CompactButton;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStatusBar;

namespace Ui {
class BookWindow;
}  // namespace Ui

// The book window (图书登记窗口). In the add mode the operator registers a run of copies of a new book at
// once (0012-1, 0012-2, ...), and the window proposes the next book number. In the modify mode it shows
// one book to change, mark lost or delete.
class BookWindow : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Add, Modify };

    // Modify opens the book `bookNumber` for changing; Add opens the window to register new books.
    BookWindow(AppContext& context, Mode mode, const QString& bookNumber = QString(),
               QWidget* parent = nullptr);
    ~BookWindow() override;

    Mode mode() const { return m_mode; }
    // In the modify mode: whether the book was found and shown. When not, the window has said why and
    // should not be shown.
    bool hasBook() const { return m_hasBook; }

    // Reads the book types again into the type box, in display order. In the add mode the box then
    // shows the type named `keep` when it is still there, else the first type; in the modify mode it
    // keeps whatever text it holds.
    void FillBookTypeCombo(const QString& keep = QString());

    // `添加`: registers the run of copies (add mode) or saves the changes (modify mode).
    void addOrSave();
    // `删除` (modify mode).
    void deleteBook();
    // `打印标签` (add mode, once a run of copies is stored): the label window with the copies of the last
    // run listed.
    void printLabels();

    void done(int result) override;

Q_SIGNALS:
    // A book was changed, marked lost or deleted: lists that show it should read it again.
    void bookChanged();

protected:
    // Leaving the copy-range boxes checks them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Becoming active again (after another window) reads the book types anew.
    void changeEvent(QEvent* event) override;
    // Escape closes the window; with typed input not yet saved, after asking.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUpModifyMode(const QString& bookNumber);
    bool loadBook(const QString& bookNumber);
    void checkFirstCopy();
    void checkRange();
    void addCopies();
    void saveChanges();
    void openBookTypes();
    void pinyinEdited(const QString& text);
    // What the boxes hold, to tell typed input from what was loaded or last stored.
    QString formState() const;
    void markSaved();

    AppContext& m_context;
    const std::unique_ptr<Ui::BookWindow> m_ui;
    QLineEdit* m_firstCopyBox = nullptr;     // 变量框1
    QLineEdit* m_lastCopyBox = nullptr;      // 变量框2
    QComboBox* m_typeBox = nullptr;          // 组合框1
    QDateEdit* m_stockedPicker = nullptr;    // 日期框1
    QStatusBar* m_statusBar = nullptr;       // 状态条1
    QLabel* m_rangeDash = nullptr;           // 透明标签6
    CompactButton* m_typesButton = nullptr;  // 按钮1
    Mode m_mode = Mode::Add;
    bool m_hasBook = false;
    // Modify mode: the book's number, as the window was opened for it.
    QString m_bookNumber;
    // Modify mode: the type the book has in the database, as last read.
    QString m_storedType;
    // The pinyin box's text before the operator's last edit, to refuse typing past its limit.
    QString m_pinyinBefore;
    // formState() when the window opened or last stored a book.
    QString m_savedState;
    // Add mode: the copy numbers of the last run stored, in order.
    QStringList m_lastRun;
};
