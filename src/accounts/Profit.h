#pragma once

class Database;

// Where the shop's money stands: the four figures of the profit statistics and their total, each to the
// cent. A query that fails, a sum over no rows and a missing balance row all count as 0.
struct ProfitFigures {
    double earlier = 0;         // 以前收入: the running balance zsx.ye, the amount of the last settlement
    double current = 0;         // 本期收入: the rent of the paid-up rentals not yet settled
    double deposits = 0;        // 图书押金: the deposits of every rental record present
    double memberAccounts = 0;  // 客户帐户: the members' account balances

    double total() const;
};

ProfitFigures ReadProfitFigures(Database& db);
