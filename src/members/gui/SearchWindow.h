#pragma once

#include <QDialog>
#include <QString>
#include <QVector>
#include <memory>

#include "data/CsvWriter.h"

struct AppContext;
class QTreeWidget;
class QTreeWidgetItem;

class QComboBox;
class QLineEdit;
class QStatusBar;

namespace Ui {
class SearchWindow;
}  // namespace Ui

// The search window (查找窗口), always modal: finds members, or books in stock, by a part of their name
// or of its pinyin initials, for an operator who does not have the number at hand. A double-click on a
// result (or Enter on the chosen row) picks that row's number and closes the window accepted; the
// window that opened it then looks the number up as if it had been typed. 导出… (Ctrl+E) writes every row
// the last search found to a CSV file. 退出 and the close box end it rejected, with nothing picked.
class SearchWindow : public QDialog {
    Q_OBJECT

public:
    // Who opened the window for what: the counter for its member or its book, the member window for the
    // member to top up. CounterBook searches books in stock, the others members.
    enum class Mode { CounterMember, TopUpMember, CounterBook };

    SearchWindow(AppContext& context, Mode mode, QWidget* parent = nullptr);
    ~SearchWindow() override;

    Mode mode() const { return m_mode; }
    bool searchesBooks() const { return m_mode == Mode::CounterBook; }
    // The number (member or book, column 1 of the row) picked; empty until a row is picked.
    const QString& pickedNumber() const { return m_pickedNumber; }

protected:
    // Enter on the chosen row of the result list picks it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpList(QTreeWidget* list, const QStringList& longestTexts);
    QTreeWidget* resultList() const;
    void search();
    void pick(const QTreeWidgetItem* row);
    void exportRows();

    AppContext& m_context;
    const std::unique_ptr<Ui::SearchWindow> m_ui;
    QLineEdit* m_searchBox = nullptr;    // 编辑框1
    QComboBox* m_searchByBox = nullptr;  // 组合框1
    QStatusBar* m_statusBar = nullptr;   // 状态条1
    const Mode m_mode;
    QString m_pickedNumber;
    // The rows of the last search as stored, for the export.
    QVector<CsvWriter::Row> m_rows;
};
