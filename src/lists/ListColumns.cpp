/*
 * Reads the shown columns of one list kind from the window settings table, cleaning up width,
 * alignment and picture values that may hold anything.
 */
#include "lists/ListColumns.h"

#include <algorithm>

#include "data/Database.h"
#include "data/Numbers.h"

namespace {

// [显示否] holds 1 in the delivered rows; a hand-edited table may hold -1, "True" or "yes" as well.
bool IsShown(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return false;
    const QString text = value.toString().trimmed();
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
        text.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0)
        return true;
    // Any other text counts as shown when it reads as a nonzero number.
    return NumberFromText(text) != 0.0;
}

}  // namespace

QVector<ListColumn> ListColumns::Read(Database& db, ListKind kind) {
    ResultSet rows =
        db.Query(QStringLiteral("SELECT [标题], [列宽], [对齐], [图片索引], [显示否] FROM [窗口设置] "
                                "WHERE [类型] = ? ORDER BY [位置], rowid"),
                 {int(kind)});
    QVector<ListColumn> columns;
    int field = 0;
    for (rows.MoveFirst(); !rows.AtEnd(); rows.MoveNext()) {
        // Counted before the shown check, so field is the row's 1-based place among all rows of
        // the kind, hidden ones included.
        ++field;
        if (!IsShown(rows.ReadField(5))) continue;
        ListColumn column;
        column.title = rows.FieldText(1);
        const QString widthText = rows.FieldText(2).trimmed();
        const long long width = TruncateTowardZero(NumberFromText(widthText));
        // An empty or negative width gives the default width. Otherwise the whole part is kept,
        // capped at kMaxWidth: "120.9" gives 120.
        column.width =
            widthText.isEmpty() || width < 0 ? kDefaultWidth : int(qMin<long long>(width, kMaxWidth));
        const long long alignment = TruncateTowardZero(NumberFromText(rows.FieldText(3)));
        column.alignment = alignment >= 0 && alignment <= 2 ? int(alignment) : 0;
        const QString picture = rows.FieldText(4).trimmed();
        column.picture =
            picture.isEmpty() ? -1 : int(qBound(-1LL, TruncateTowardZero(NumberFromText(picture)), 1000LL));
        column.field = field;
        columns << column;
    }
    // Columns that are all 0 wide would leave nothing to see or click: they get the default width.
    if (std::all_of(columns.cbegin(), columns.cend(), [](const ListColumn& c) { return c.width == 0; })) {
        for (ListColumn& column : columns) column.width = kDefaultWidth;
    }
    return columns;
}
