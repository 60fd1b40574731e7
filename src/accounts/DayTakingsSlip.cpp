/*
 * Renders one day's DayTakings for printing, as fixed-width lines for a receipt roll or as an HTML
 * table for a sheet. Both forms take their columns from Columns, which puts the total first and
 * then each operator. The roll keeps that order, while the HTML moves the total to the last
 * column. Both also share the note from DayTakingsNote, the signed captions built from TillSign,
 * and each column's till() as the cash the till should hold.
 */
#include "accounts/DayTakingsSlip.h"

#include "data/Numbers.h"
#include "data/TextColumns.h"
#include "rentals/Receipt.h"

namespace {

const QString kTotal = QStringLiteral("合计");
const QString kTill = QStringLiteral("应有现金");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString Title(const DayTakings& takings) {
    return QStringLiteral("当日结算 ") + takings.day.toString(Qt::ISODate);
}

QString Count(int count) {
    return QStringLiteral("%1笔").arg(count);
}

// The total first, then each operator by name.
QVector<std::pair<QString, const TakingsColumn*>> Columns(const DayTakings& takings) {
    QVector<std::pair<QString, const TakingsColumn*>> columns{{kTotal, &takings.total}};
    for (const TakingsColumn& column : takings.operators) columns.append({column.operatorName, &column});
    return columns;
}

// A figure: its caption, the count in the next third of what is left and the amount at the right edge;
// the count and amount under the caption when the amount is too long for the line.
void FigureLine(RollLines& out, const QString& caption, const QString& count, const QString& amount) {
    // The caption is padded to at least 10 columns, so the counts and amounts of short captions
    // line up with each other.
    const int captionWidth = qMax(10, DisplayColumns(caption));
    // For example, with 32 columns and a 10-column caption, the count gets (32 − 10) / 3 = 7
    // columns and the amount gets the remaining 15, each right-aligned in its share.
    const int countWidth = (out.columns() - captionWidth) / 3;
    const int amountWidth = out.columns() - captionWidth - countWidth;
    const int countPad = countWidth - DisplayColumns(count);
    const int amountPad = amountWidth - DisplayColumns(amount);
    // Each pad must be at least 1 so a space always separates caption, count and amount. A caption
    // that takes nearly the whole width leaves too small a share for the count, so a pad goes
    // below 1 and the figure falls back to two lines.
    if (countPad >= 1 && amountPad >= 1) {
        out.add(caption + QString(captionWidth - DisplayColumns(caption), QLatin1Char(' ')) +
                QString(countPad, QLatin1Char(' ')) + count + QString(amountPad, QLatin1Char(' ')) + amount);
        return;
    }
    out.plain(caption);
    out.pair(QStringLiteral("  ") + count, amount);
}

// The roll's short caption: the sign in one column, then the figure's own caption.
QString RollCaption(TakingsFigure figure) {
    const int sign = TillSign(figure);
    return QString(sign > 0   ? QLatin1Char('+')
                   : sign < 0 ? QLatin1Char('-')
                              : QLatin1Char(' ')) +
           QLatin1Char(' ') + TakingsFigureCaption(figure);
}

}  // namespace

// The signs are full-width and the no-sign case starts with an ideographic space, so every window
// caption starts with the same width. Figures with sign 0 also carry the not-counted-as-cash
// suffix.
QString TakingsRowCaption(TakingsFigure figure) {
    const QString caption = TakingsFigureCaption(figure);
    switch (TillSign(figure)) {
        case 1:
            return QStringLiteral("＋ ") + caption;
        case -1:
            return QStringLiteral("－ ") + caption;
        default:
            return QStringLiteral("　 ") + caption + QStringLiteral("（不计现金）");
    }
}

QString DayTakingsNote(const DayTakings& takings) {
    // A false rentalsBeforeJournal gives an empty note, which both printers then leave out.
    if (!takings.rentalsBeforeJournal) return {};
    // An invalid journalStart means the journal has no rows yet, so the note cannot name a start
    // day.
    return takings.journalStart.isValid()
               ? QStringLiteral(
                     "收银流水从 %1 开始记录，此前的租金和押金不在统计里；充值、退钱和开户照常统计。")
                     .arg(takings.journalStart.toString(Qt::ISODate))
               : QStringLiteral("收银流水还没有记录，租金和押金不在统计里；充值、退钱和开户照常统计。");
}

QStringList DayTakingsLines(const DayTakings& takings, const DayTakingsPrintHead& head, int columns) {
    RollLines out(columns);
    out.centred(head.shopName);
    out.centred(Title(takings));
    out.rule(QLatin1Char('-'));
    out.pair(QStringLiteral("打印时间"), head.printedAt.toString(kTimeFormat));
    out.pair(QStringLiteral("操作员"), head.operatorName);
    const QString note = DayTakingsNote(takings);
    if (!note.isEmpty()) out.plain(note);
    out.plain(QStringLiteral("+收进 -付出 无记号的不计现金"));
    // Every figure is printed for every column, zero ones included, so all blocks have the same
    // lines in the same order.
    for (const auto& [name, column] : Columns(takings)) {
        out.rule(QLatin1Char('='));
        out.plain(name);
        out.rule(QLatin1Char('-'));
        for (int f = 0; f < kTakingsFigureCount; ++f) {
            const TakingsCell& cell = column->cell(TakingsFigure(f));
            FigureLine(out, RollCaption(TakingsFigure(f)), Count(cell.count), TwoDecimalText(cell.amount));
        }
        // The till line is the signed sum from TakingsColumn::till. Figures with sign 0 are
        // printed but add nothing to it.
        out.pair(QStringLiteral("= ") + kTill, TwoDecimalText(column->till()));
    }
    // Each block opens with a '=' rule, so this last one closes the final block.
    out.rule(QLatin1Char('='));
    return out.lines();
}

QString DayTakingsHtml(const DayTakings& takings, const DayTakingsPrintHead& head) {
    // The shop name, operator names, note and captions are escaped before going into the markup.
    auto e = [](const QString& text) { return text.toHtmlEscaped(); };
    const auto columns = Columns(takings);
    // The window's order: each operator, then the total.
    QVector<std::pair<QString, const TakingsColumn*>> shown = columns.mid(1);
    shown << columns.first();

    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2 align=\"center\">") + e(head.shopName) + QStringLiteral("</h2>");
    html += QStringLiteral("<h3 align=\"center\">") + e(Title(takings)) + QStringLiteral("</h3>");
    html += QStringLiteral("<p>打印时间：") + e(head.printedAt.toString(kTimeFormat)) +
            QStringLiteral("&nbsp;&nbsp;&nbsp;操作员：") + e(head.operatorName) + QStringLiteral("</p>");
    const QString note = DayTakingsNote(takings);
    if (!note.isEmpty()) html += QStringLiteral("<p>") + e(note) + QStringLiteral("</p>");
    html += QStringLiteral(
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><th>项目</th>");
    for (const auto& [name, column] : shown)
        html += QStringLiteral("<th>") + e(name) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (int f = 0; f < kTakingsFigureCount; ++f) {
        html += QStringLiteral("<tr><td>") + e(TakingsRowCaption(TakingsFigure(f))) + QStringLiteral("</td>");
        for (const auto& [name, column] : shown) {
            const TakingsCell& cell = column->cell(TakingsFigure(f));
            // Count and amount share one cell, kept apart by two non-breaking spaces.
            html += QStringLiteral("<td align=\"right\">") + e(Count(cell.count)) +
                    QStringLiteral("&nbsp;&nbsp;") + TwoDecimalText(cell.amount) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    // The till row uses header cells so it stands apart from the figure rows.
    html += QStringLiteral("<tr><th align=\"left\">＝ ") + kTill + QStringLiteral("</th>");
    for (const auto& [name, column] : shown)
        html +=
            QStringLiteral("<th align=\"right\">") + TwoDecimalText(column->till()) + QStringLiteral("</th>");
    html += QStringLiteral("</tr></table></body></html>");
    return html;
}
