#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "accounts/DayTakings.h"

// The day's takings on paper: on a roll, the total's figures and then each operator's, one figure a
// line; on a sheet, a table like the window's.

// Where, when and by whom the figures were printed, for the head.
struct DayTakingsPrintHead {
    QString shopName;
    QDateTime printedAt;
    QString operatorName;
};

// A figure's caption with the way it goes into the till, as the window's rows show it: "＋ 现金租金",
// "－ 退押金", "　 帐户租金（不计现金）".
QString TakingsRowCaption(TakingsFigure figure);

// The note above the figures: that the rent and deposits of the day were not yet journalled; empty when
// there is nothing to say.
QString DayTakingsNote(const DayTakings& takings);

// The figures as lines of at most `columns` columns for a roll (32 on 58 mm, 48 on 80 mm): the head, then
// for the total and each operator every figure with its count and amount, and the cash the till should
// hold.
QStringList DayTakingsLines(const DayTakings& takings, const DayTakingsPrintHead& head, int columns);

// The figures as an HTML document for a sheet: a table of the figures by operator and in total.
QString DayTakingsHtml(const DayTakings& takings, const DayTakingsPrintHead& head);
