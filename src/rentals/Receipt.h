#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include "data/Failure.h"
#include "data/TextColumns.h"
#include "rentals/RentRules.h"

class Database;
class Settings;

// The slip of a transaction at the counter: what a rental or a return with its settlement did, read
// back from the database by the rentals it touched, so that the slip shows the figures as stored.

// One book on a slip.
struct ReceiptBook {
    qint64 rentalId = 0;
    QString bookNumber;
    QString title;
    QDate lent;
    long long days = 0;    // a return: the days charged
    double rent = 0;       // a return: the rent charged
    double dailyRent = 0;  // a rental: the member's daily rent for the book
    double deposit = 0;    // a rental: the deposit taken for the book
};

struct Receipt {
    enum class Kind { Rental, Return };

    Kind kind = Kind::Rental;
    QString shopName;
    QDateTime when;
    QString operatorName;
    QString memberNumber;
    QString memberName;
    QVector<ReceiptBook> books;  // lent, or taken back
    QVector<ReceiptBook> debts;  // a return: rentals returned earlier whose owed rent is paid now
    double rentTotal = 0;        // a return: the rent of every book and debt on the slip
    PaymentChoice payment = PaymentChoice::Cash;  // a return's way of paying
    double balanceAfter = 0;                      // paid from the account: the balance left (hyk.zfje)
    double deposit = 0;                           // taken (a rental) or handed back (a return)

    // "租书" or "还书结帐".
    QString kindText() const;
};

// Who, when and where, for the slip's head.
struct ReceiptHead {
    QString shopName;
    QDateTime when;
    QString operatorName;
};

// Why a slip could not be read (the failure's code).
enum class ReceiptCase {
    NoSuchRental = 1,  // not found: a rental of the slip has no record
    Statement,         // a statement failed; the kind says how
};

// The shop's name for the slips: 系统/店名, its default when missing or blank.
QString ShopName(const Settings& settings);

// The slip of one rental as stored (zjk with its book and member).
Result<Receipt> ReadRentalReceipt(Database& db, const ReceiptHead& head, qint64 rentalId);

// The slip of a return: the rentals taken back and the debts paid, as stored after the settlement, the
// way of paying, and the deposits handed back (the rentals no longer hold them). The member is the one
// of the rentals; with the account, the balance is the member's stored balance.
Result<Receipt> ReadReturnReceipt(Database& db, const ReceiptHead& head, const QVector<qint64>& returned,
                                  const QVector<qint64>& settled, PaymentChoice payment,
                                  double depositReturned);

// The lines of a roll of paper, each at most `columns` columns wide: what every slip printed on a roll is
// built with.
class RollLines {
public:
    explicit RollLines(int columns) : m_columns(columns) {}

    int columns() const { return m_columns; }
    QStringList lines() const { return m_lines; }
    // A line as it is; the caller keeps it within the columns.
    void add(const QString& line) { m_lines << line; }
    void rule(QChar c = QLatin1Char('-')) { m_lines << QString(m_columns, c); }
    void centred(const QString& text);
    void plain(const QString& text, int indent = 0);
    void right(const QString& text);
    // The label on the left, the value on the right; on two lines when they do not fit on one.
    void pair(const QString& label, const QString& value);
    // Texts in columns of these widths, each right-aligned in its column but the first, after an indent;
    // one per line when they are too long for their columns.
    void row(const QStringList& cells, const QVector<int>& widths, int indent);

private:
    int m_columns;
    QStringList m_lines;
};

// The slip as lines of at most `columns` columns for a roll of paper (32 for 58 mm, 48 for 80 mm):
// titles too long for a line go on over the next ones.
QStringList ReceiptLines(const Receipt& receipt, int columns);

// The slip as an HTML document for a sheet: the same content, the books in a table.
QString ReceiptHtml(const Receipt& receipt);
