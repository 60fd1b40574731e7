#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QTreeWidgetItem;

namespace Ui {
class BookTypeWindow;
}

// The list of book types (图书类型管理窗口), opened modally from the book window's "…" button: add a
// type, change the selected one (its new name carries into every book of the old name), delete one.
class BookTypeWindow : public QDialog {
    Q_OBJECT

public:
    explicit BookTypeWindow(AppContext& context, QWidget* parent = nullptr);
    ~BookTypeWindow() override;

    // Reads the types again into the list, in display order.
    void ReloadTypeList();

Q_SIGNALS:
    // A type was renamed, and its books with it.
    void typeRenamed(const QString& oldName, const QString& newName);

private:
    void addType();
    void changeType();
    void deleteType();
    void showSelected();

    AppContext& m_context;
    std::unique_ptr<Ui::BookTypeWindow> m_ui;
};
