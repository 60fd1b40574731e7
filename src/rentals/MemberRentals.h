#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class Database;
class Settings;

// The unpaid rentals of one member as the counter's list shows them: books still out first, then those
// returned and still owed; each group by the day they were lent, new books before old ones, then by
// record. A row still out carries the days and the rent it has run up by `today` under the billing
// period of its kind and day; a returned row carries the days and the rent stored at its return.
// Rentals whose book no longer exists are left out.
namespace MemberRentals {

struct Row {
    QString id;           // the rental's record number
    QString bookNumber;   // zjk.tsid
    QString title;        // the book's title
    QString rentalDate;   // display form of the day it was lent
    QString dailyRent;    // rzj as shown
    QString days;         // days so far (out) or the stored zjts (returned)
    QString rent;         // accrued rent (out) or the stored hjzj (returned)
    QString deposit;      // bsyj as shown
    QString returnState;  // zjk.hf
    bool old = false;     // an old book (xjs 旧); anything else counts as new
};

struct Outcome {
    bool ok = false;  // false: a statement failed, `error` says why; the rows are then empty
    QVector<Row> rows;
    QString error;
};

Outcome Load(Database& db, const Settings& settings, const QString& memberNumber, const QDate& today);

}  // namespace MemberRentals
