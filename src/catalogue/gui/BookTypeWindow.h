#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QKeyEvent;
class QTreeWidgetItem;

class QStatusBar;
class QTreeWidget;

namespace Ui {
class BookTypeWindow;
}  // namespace Ui

// The list of book types (图书类型管理窗口), opened modally from the book window's "…" button: add a
// type, change the selected one (its new name carries into every book of the old name), delete one.
// Escape closes it; with a number or name typed and neither added nor stored, after asking.
class BookTypeWindow : public QDialog {
    Q_OBJECT

public:
    explicit BookTypeWindow(AppContext& context, QWidget* parent = nullptr);
    ~BookTypeWindow() override;

    // Reads the types again into the list, in display order.
    void reloadTypeList();

Q_SIGNALS:
    // A type was renamed, and its books with it.
    void typeRenamed(const QString& oldName, const QString& newName);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addType();
    void changeType();
    void deleteType();
    void showSelected();
    // What the two boxes hold, to tell typed input from what a row showed or the window stored.
    QString formState() const;
    void markSaved();

    AppContext& m_context;
    std::unique_ptr<Ui::BookTypeWindow> m_ui;
    QTreeWidget* m_typeList = nullptr;  // 超级列表框1
    QStatusBar* m_statusBar = nullptr;  // 状态条1
    // formState() when the window opened, a row was chosen, or a type was added or changed.
    QString m_savedState;
};
