#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

#include "data/Failure.h"

class Database;

// The day's takings (当日结算): what the counter took in and handed back on one day, per operator and in
// total, and what the till should hold. The rent and the deposits come from the till journal (syls), the
// top-ups, refunds and opening amounts from the account trail (zhmx): neither changes when the books are
// settled later.

enum class TakingsFigure {
    RentCash,         // 现金租金: the rent of copies returned, paid in cash
    RentAccount,      // 帐户租金: ... taken from the member's account
    RentOwed,         // 欠租: ... left owing
    DebtCash,         // 现金还欠: debts of earlier returns paid in cash
    DebtAccount,      // 帐户还欠: ... taken from the account
    DepositTaken,     // 收押金
    DepositReturned,  // 退押金
    TopUp,            // 充值
    Opening,          // 开户: the opening amount of a new member, above 0
    Refund,           // 退钱
    SetByHand,        // 修改: balances set by hand (the sum of the changes, not cash)
};
inline constexpr int kTakingsFigureCount = int(TakingsFigure::SetByHand) + 1;

// The figure's caption, as the journal and the trail name it (现金租金 ...).
QString TakingsFigureCaption(TakingsFigure figure);

// How the figure goes into the till: 1 taken in cash, -1 handed back in cash, 0 no cash.
int TillSign(TakingsFigure figure);

struct TakingsCell {
    int count = 0;
    double amount = 0;  // to the cent; above 0 but for 修改, which is the sum of the changes
};

struct TakingsColumn {
    QString operatorName;  // the total's is empty
    std::array<TakingsCell, kTakingsFigureCount> cells{};

    const TakingsCell& cell(TakingsFigure figure) const { return cells[size_t(figure)]; }
    // 现金租金 + 现金还欠 + 收押金 − 退押金 + 充值 + 开户 − 退钱, to the cent.
    double till() const;
};

struct DayTakings {
    QDate day;
    QVector<TakingsColumn> operators;  // by name, only those with a row on the day
    TakingsColumn total;
    // The day of the journal's first row; invalid while it has none.
    QDate journalStart;
    // True when the shop lent copies on or before the day while the journal was not yet kept (a shop
    // written by an earlier version): the rent and deposits of those days are not in the figures.
    bool rentalsBeforeJournal = false;
};

// Why the figures of a day could not be read: no day was given (NoDay, kind Refused), or a query failed
// (NotRead, the kind the database gave). A failure is never taken for an empty day.
enum class DayTakingsCase { NoDay = 1, NotRead };

// The figures of the day, read over the journal's and the trail's time indexes from the day's 00:00:00
// to the next day's. A day with nothing gives zeros.
Result<DayTakings> ReadDayTakings(Database& db, const QDate& day);
