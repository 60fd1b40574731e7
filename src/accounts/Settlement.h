#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include "data/Failure.h"

class Database;

// The settlement of the books (帐簿清算): closes a period. The paid-up rentals (zjk.qf 已清) leave the
// rental table, the sum of their rents becomes the running balance zsx.ye (replacing what it held), and
// nothing is lost: the settlement is recorded in zbqs and the rentals it took out are kept in zjkls with
// its id. All of it happens in one transaction, or none of it.

// The step of a settlement that failed: the case of its failure, whose kind is what the database said
// (a full disk, a read-only file, a busy file …).
enum class SettlementStep {
    Begin = 1,  // the transaction could not start
    Sum,        // the rents could not be added up
    Balance,    // zsx.ye could not be written
    Record,     // the settlement could not be recorded
    Archive,    // the rentals could not be copied into the archive
    Remove,     // the rentals could not be removed from zjk
    Commit,     // the transaction could not be committed
};

// A settlement made.
struct AccountSettlement {
    qint64 id = -1;     // the new zbqs row
    double amount = 0;  // the settled amount, to the cent
    int rentals = 0;    // the rentals archived and removed
};

// The settlement, or the step that failed (SettlementStep) with nothing changed.
Result<AccountSettlement> SettleAccounts(Database& db, const QDateTime& when, const QString& operatorName);

// One recorded settlement.
struct AccountSettlementRecord {
    qint64 id = -1;
    QDateTime when;
    QString operatorName;
    double amount = 0;
    int rentals = 0;
};

// Why the recorded settlements could not be read: the query failed (its kind as the database said).
enum class SettlementListCase { NotRead = 1 };

// Every recorded settlement, newest first.
Result<QVector<AccountSettlementRecord>> ListAccountSettlements(Database& db);

// The sum of the amounts of the settlements, to the cent.
double SettledTotal(const QVector<AccountSettlementRecord>& settlements);
