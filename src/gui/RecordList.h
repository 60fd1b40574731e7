#pragma once

#include <QIcon>
#include <QList>

class QTreeWidget;
class QTreeWidgetItem;
class ResultSet;

// Fills a fixed-column list from a result set whose first field is `id` and whose further fields
// match the list's columns 1, 2, … in order. Each row's caption is two spaces and the id; its icon
// is `image`. Empty dates show as empty cells, numbers in their plain form. The result set is read
// from its first record to its end.
void FillRecordList(QTreeWidget* list, ResultSet& records, const QIcon& image = QIcon());

// The rows FillRecordList would put into a list of `columns` columns, not yet in any list (the caller
// owns them until it adds them).
QList<QTreeWidgetItem*> RecordRows(ResultSet& records, int columns, const QIcon& image = QIcon());
