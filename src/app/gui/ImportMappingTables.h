#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/SheetImport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// The import window's mapping: a row for each field of the program with where its value comes from (不导入,
// 固定值 or a column of the sheet) and the fixed value, and for members the shop's own level words, each
// beside the level it stands for. The boxes are named after their field ("书名来源", "书名固定值") and their
// word ("等级：金卡").
class ImportMappingTables : public QObject {
    Q_OBJECT

public:
    // `fields` and `levels` are the window's two tables, `levelTitle` the caption over the level table.
    ImportMappingTables(QTableWidget* fields, QTableWidget* levels, QLabel* levelTitle, QObject* parent);

    // Shows the fields of `guessed.kind` as it gives them, with the columns of `table`; with no table, the
    // fields of the kind in boxes that cannot be used yet.
    void show(const ImportMapping& guessed, const std::optional<SheetTable>& table);
    // The first row holds the columns' names (or not): the columns are named again and the level words
    // read again.
    void setHeaderRow(bool headerRow);
    // The mapping as the boxes give it.
    ImportMapping mapping() const;

Q_SIGNALS:
    // The operator changed where a field comes from, a fixed value or a word's level: why the last check no
    // longer holds.
    void changed(const QString& why);

private:
    void fillFields();
    void retitleColumns();
    void fillLevelWords();
    // The words of the level column (or its fixed value) that are none of the four levels, each once.
    QStringList levelWordsInSheet() const;
    QComboBox* sourceBox(ImportField field) const;
    QLineEdit* fixedBox(ImportField field) const;

    QTableWidget* m_fields;
    QTableWidget* m_levels;
    QLabel* m_levelTitle;
    // The mapping shown last: its kind, its header row and the level words the level table does not show.
    ImportMapping m_guessed;
    std::optional<SheetTable> m_table;
    bool m_filling = false;  // the boxes are being filled, not changed by the operator
};
