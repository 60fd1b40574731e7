/*
 * Small helpers the windows share: the database-trouble message, a number-only validator, and
 * widths measured with the current font and style.
 */
#include "gui/BoxFormats.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

const QString kDatabaseTrouble =
    QStringLiteral("数据库被其它程序所占用或是已损坏，可能是您电脑有病毒！请重启！如果还不行请找作者处理！");

void AcceptDecimals(QLineEdit* box) {
    // The pattern allows an optional minus, digits, at most one point, and digits. An empty box, a
    // lone "-" or a lone "." also match. The validator is parented to the box, so it goes with it.
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(-?[0-9]*\.?[0-9]*)")), box));
}

void FitDigits(QLineEdit* box, int digits) {
    // The width is the advance of `digits` zeros plus 12 pixels; eight zeros of 7 pixels each give
    // 68.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 12);
}

int CellWidth(const QTreeWidget* list, const QString& text, bool withIcon) {
    QStyleOptionViewItem cell;
    cell.initFrom(list);
    cell.font = list->font();
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.text = text;
    cell.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (withIcon) {
        const int side = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
        cell.features |= QStyleOptionViewItem::HasDecoration;
        cell.decorationSize = QSize(side, side);
    }
    // The style measures the cell, padding included, with a small-icon-sized decoration when
    // asked.
    return list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), list).width();
}
