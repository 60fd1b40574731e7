#pragma once

#include <QString>
#include <QtGlobal>

#include "data/Money.h"
#include "data/Numbers.h"
#include "data/Words.h"

// One rental of the counter's list: what MemberRentals reads from the database, parsed once there, and
// whether the operator has ticked it. Totals and the settlement are computed from these values; the
// cells only show them.
struct RentalListRow {
    qint64 id = 0;        // zjk.id
    QString bookNumber;   // zjk.tsid
    QString title;        // the book's title
    bool titled = false;  // the title has been read (MemberRentals::ReadTitles)
    QString rentalDate;   // display form of the day it was lent
    qint64 days = 0;      // days so far (out) or the stored zjts (returned)
    // The daily rent as stored. A rate rather than an amount: the VIP flat rent, or one typed at the
    // counter, may be finer than a cent; the rent it runs up is rounded to the cent.
    double dailyRent = 0;
    Money rent;           // accrued rent (out) or the stored hjzj (returned)
    Money deposit;        // bsyj
    QString returnState;  // zjk.hf as stored: "未还", "已还"
    bool old = false;     // an old book (xjs 旧); anything else counts as new
    bool ticked = false;
    // Figures the record holds no value for (NULL, as in a record written by hand): they count as 0 and
    // their cells stay empty.
    struct Missing {
        bool dailyRent = false;
        bool days = false;
        bool rent = false;
        bool deposit = false;
    } missing;

    // Still out: anything but "未还" counts as returned and owed.
    bool isOut() const { return returnState == Words::NotReturned; }

    // The cells' texts.
    QString recordText() const { return QStringLiteral("  ") + QString::number(id); }
    QString daysText() const { return missing.days ? QString() : QString::number(days); }
    QString dailyRentText() const { return missing.dailyRent ? QString() : PlainNumberText(dailyRent); }
    QString rentText() const { return missing.rent ? QString() : rent.plainText(); }
    QString depositText() const { return missing.deposit ? QString() : deposit.plainText(); }
};
