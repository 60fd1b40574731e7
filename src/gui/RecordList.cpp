/*
 * Turns each record of a result set into a top-level tree row, and FillRecordList swaps those rows
 * in for the list's old ones.
 */
#include "gui/RecordList.h"

#include <QTreeWidget>

#include "data/Database.h"

QList<QTreeWidgetItem*> RecordRows(ResultSet& records, int columns, const QIcon& image) {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(records.rowCount());
    // Field 1 is the id, so column c shows field c + 1: column 1 reads field 2. The loop leaves
    // the records at their end.
    for (records.MoveFirst(); !records.AtEnd(); records.MoveNext()) {
        auto* row = new QTreeWidgetItem;
        row->setText(0, QStringLiteral("  ") + records.FieldText(QStringLiteral("id")));
        row->setIcon(0, image);
        for (int c = 1; c < columns; ++c) row->setText(c, records.FieldText(c + 1));
        rows << row;
    }
    return rows;
}

void FillRecordList(QTreeWidget* list, ResultSet& records, const QIcon& image) {
    list->clear();
    list->addTopLevelItems(RecordRows(records, list->columnCount(), image));
}
