#include "accounts/DayTakings.h"

#include <QMap>

#include "data/Database.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Words.h"

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The rows of the journal and of the trail, by their kind.
const struct {
    QStringView kind;
    TakingsFigure figure;
} kKinds[] = {
    {Words::TillRentCash, TakingsFigure::RentCash},
    {Words::TillRentAccount, TakingsFigure::RentAccount},
    {Words::TillRentOwed, TakingsFigure::RentOwed},
    {Words::TillDebtCash, TakingsFigure::DebtCash},
    {Words::TillDebtAccount, TakingsFigure::DebtAccount},
    {Words::TillDepositTaken, TakingsFigure::DepositTaken},
    {Words::TillDepositReturned, TakingsFigure::DepositReturned},
    {Words::AccountToppedUp, TakingsFigure::TopUp},
    {Words::AccountOpened, TakingsFigure::Opening},
    {Words::AccountRefunded, TakingsFigure::Refund},
    {Words::AccountSetByHand, TakingsFigure::SetByHand},
};

// The figure of a kind; false for a kind the takings leave out (扣租: the journal has the rent itself).
bool FigureOf(const QString& kind, TakingsFigure* figure) {
    for (const auto& k : kKinds) {
        if (kind.compare(k.kind, Qt::CaseInsensitive) == 0) {
            *figure = k.figure;
            return true;
        }
    }
    return false;
}

// A row with no operator (written by hand, or by an older program) is shown under this name.
const QString kNoOperator = QStringLiteral("未记名");

}  // namespace

QString TakingsFigureCaption(TakingsFigure figure) {
    for (const auto& k : kKinds) {
        if (k.figure == figure) return k.kind.toString();
    }
    return {};
}

int TillSign(TakingsFigure figure) {
    switch (figure) {
        case TakingsFigure::RentCash:
        case TakingsFigure::DebtCash:
        case TakingsFigure::DepositTaken:
        case TakingsFigure::TopUp:
        case TakingsFigure::Opening:
            return 1;
        case TakingsFigure::DepositReturned:
        case TakingsFigure::Refund:
            return -1;
        case TakingsFigure::RentAccount:
        case TakingsFigure::RentOwed:
        case TakingsFigure::DebtAccount:
        case TakingsFigure::SetByHand:
            break;
    }
    return 0;
}

double TakingsColumn::till() const {
    double sum = 0;
    for (int f = 0; f < kTakingsFigureCount; ++f)
        sum = RoundToCent(sum + TillSign(TakingsFigure(f)) * cells[size_t(f)].amount);
    return sum;
}

Result<DayTakings> ReadDayTakings(Database& db, const QDate& day) {
    DayTakings takings;
    takings.day = day;
    if (!day.isValid())
        return Failure::Of(FailureKind::Refused, DayTakingsCase::NoDay, QStringLiteral("no day was chosen"));
    const QString doing = QStringLiteral("reading the takings of ") + day.toString(Qt::ISODate);
    const QString from = day.startOfDay().toString(kTimeFormat);
    const QString to = day.addDays(1).startOfDay().toString(kTimeFormat);

    QMap<QString, TakingsColumn> columns;
    auto add = [&](const ResultSet& row, double sign) {
        TakingsFigure figure;
        if (!FigureOf(row.FieldText(2), &figure)) return;
        const QString name = row.FieldText(1).isEmpty() ? kNoOperator : row.FieldText(1);
        TakingsColumn& column = columns[name];
        column.operatorName = name;
        const int count = row.ReadField(3).toInt();
        const double amount = RoundToCent(sign * row.Number(4));
        for (TakingsColumn* c : {&column, &takings.total}) {
            TakingsCell& cell = c->cells[size_t(figure)];
            cell.count += count;
            cell.amount = RoundToCent(cell.amount + amount);
        }
    };

    // The journal's amounts are all above 0. The trail's are what each change added to the balance: a
    // refund's is below 0 and shown as the sum handed back; an opening of 0 took no money.
    ResultSet journal = db.Query(QStringLiteral("SELECT czy, lb, COUNT(*), SUM(je) FROM syls "
                                                "WHERE sj >= ? AND sj < ? GROUP BY czy, lb"),
                                 {from, to});
    if (!journal.ok()) return db.failure(DayTakingsCase::NotRead, doing);
    ResultSet trail =
        db.Query(QStringLiteral("SELECT czy, lb, COUNT(*), SUM(je) FROM zhmx "
                                "WHERE sj >= ? AND sj < ? AND lb <> ? AND (lb <> ? OR je > 0) "
                                "GROUP BY czy, lb"),
                 {from, to, Words::text(Words::AccountRentTaken), Words::text(Words::AccountOpened)});
    if (!trail.ok()) return db.failure(DayTakingsCase::NotRead, doing);
    const ResultSet start = db.Query(QStringLiteral("SELECT MIN(sj) FROM syls"));
    if (!start.ok()) return db.failure(DayTakingsCase::NotRead, doing);
    for (; !journal.AtEnd(); journal.MoveNext()) add(journal, 1);
    for (; !trail.AtEnd(); trail.MoveNext()) {
        const bool refund = trail.FieldText(2).compare(Words::AccountRefunded, Qt::CaseInsensitive) == 0;
        add(trail, refund ? -1 : 1);
    }
    takings.operators = columns.values().toVector();

    takings.journalStart = DateFromSqlText(start.FieldText(1));
    if (!takings.journalStart.isValid() || day < takings.journalStart) {
        // Copies lent on or before the day without a journal row: their money is not in the figures.
        const ResultSet earlier = db.Query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM zjk WHERE jsrq <= ?) "
                                                          "OR EXISTS (SELECT 1 FROM zjkls WHERE jsrq <= ?)"),
                                           {day, day});
        if (!earlier.ok()) return db.failure(DayTakingsCase::NotRead, doing);
        takings.rentalsBeforeJournal = earlier.ReadField(1).toInt() != 0;
    }
    return takings;
}
