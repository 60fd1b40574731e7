/*
 * Builds a made-up shop from one seed and writes it into the tslx, tsk, hyk and zjk tables. Fill
 * checks the sizes and the existing rows, enlarges SQLite's page cache, and calls FillShop.
 * FillShop plans every copy, member and rental in memory, then inserts them in three batches
 * inside one transaction. Rentals are planned per copy with LayOut and only then handed to
 * members, so each copy's and member's rental count is known before its row is written. All
 * randomness comes from one QRandomGenerator shared with DemoShopNames, so the order of the draws
 * decides which shop a seed yields.
 */
#include "demo-shop/DemoShop.h"

#include <QRandomGenerator>
#include <QVariantList>
#include <QVector>
#include <algorithm>
#include <cmath>

#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Pinyin.h"
#include "demo-shop/DemoShopNames.h"

namespace {

// Every stocking date and every rental falls within this many days before today; members may
// register up to 60 days earlier than that.
constexpr int kSpanDays = 3 * 365;  // the shop's history
// A fresh copy is stocked within this many days, and a rental that begins within this many days of
// stocking is marked 新.
constexpr int kNewBookDays = 7;
const QString kBookPrefix = QStringLiteral("TS");
const QString kMemberPrefix = QStringLiteral("HY");

// One copy as planned in memory; rentals is the number LayOut gives it, and it is written to the
// copy's row.
struct Book {
    QString tsid;
    QString title;
    QDate stocked;
    QString type;
    double dailyRent = 0.5;
    QString state;  // 在库, 出借, 丢失
    int rentals = 0;
};

struct Member {
    QString hyid;
    QString level;
    QDate registered;
    int rentals = 0;
};

// book and member are indexes into FillShop's books and members vectors; member stays -1 from
// LayOut until FillShop assigns it.
struct Rental {
    int book;
    int member;
    qint64 lent;      // julian day
    qint64 returned;  // julian day, or -1 while out
};

// Stores the message only when the caller passed a place for it, and returns false so callers can
// write return Fail(...).
bool Fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// The first free number after the highest "<prefix><digits>" of a table's key column.
qint64 NextNumber(Database& db, const QString& table, const QString& column, const QString& prefix) {
    // With prefix "TS" the SUBSTR starts at position 3, so TS000041 reads as 41 and the result is
    // 42. On a table with no matching key, MAX yields NULL, which reads as 0, so numbering starts
    // at 1.
    const ResultSet top =
        db.Query(QStringLiteral("SELECT MAX(CAST(SUBSTR(%1, %2) AS INTEGER)) FROM %3 WHERE %1 LIKE ?")
                     .arg(column)
                     .arg(prefix.size() + 1)
                     .arg(table),
                 {prefix + QLatin1Char('%')});
    return top.ReadField(1).toLongLong() + 1;
}

// Picks an index with probability proportional to its weight, from running totals of the weights.
int Pick(const QVector<double>& totals, QRandomGenerator& random) {
    // x lies in [0, total), and upper_bound finds the first running total above x. With totals 1,
    // 1.6 and 2.0 and x = 1.3, the pick is index 1, so each index wins with the chance
    // weight/total. totals must not be empty.
    const double x = random.generateDouble() * totals.last();
    return int(std::upper_bound(totals.begin(), totals.end(), x) - totals.begin());
}

// Popularity falling off with rank, the ranks shuffled over the records.
QVector<double> PopularityTotals(int count, QRandomGenerator& random) {
    QVector<double> weights(count);
    // Rank i gets 1/(i+1)^0.7, about 1, 0.62 and 0.46 for the first three, so a few records draw
    // many picks and the long tail draws few.
    for (int i = 0; i < count; ++i) weights[i] = 1.0 / std::pow(i + 1.0, 0.7);
    // The shuffle spreads the popular records through the list instead of leaving them at the
    // lowest indexes.
    std::shuffle(weights.begin(), weights.end(), random);
    // Turns the weights into running totals in place, which is the form Pick searches.
    for (int i = 1; i < count; ++i) weights[i] += weights[i - 1];
    return weights;
}

QString Level(QRandomGenerator& random) {
    // The four levels come out in shares of 55, 25, 13 and 7 percent, in the order tested.
    const int x = int(random.bounded(100));
    if (x < 55) return QStringLiteral("初级会员");
    if (x < 80) return QStringLiteral("中级会员");
    if (x < 93) return QStringLiteral("高级会员");
    return QStringLiteral("VIP会员");
}

// The daily rent and deposit of a rental under the shop's default rules.
double RentFor(const Member& member, const Book& book) {
    // VIP members pay a flat 0.5 a day. 高级会员 pay 80% of the copy's rent, rounded to the cent, so
    // 0.7 becomes 0.56. Everyone else pays the copy's own rent.
    if (member.level == QStringLiteral("VIP会员")) return 0.5;
    if (member.level == QStringLiteral("高级会员")) return RoundToCent(book.dailyRent * 0.8);
    return book.dailyRent;
}
double DepositFor(const Member& member) {
    // Only 初级会员 leave a deposit, and FillShop writes it only on rentals still out.
    return member.level == QStringLiteral("初级会员") ? 5.0 : 0.0;
}

// Lays `count` rentals of one copy out between two days, one after another; the last one stays out
// when `lastOut`.
void LayOut(int book, int count, qint64 first, qint64 today, bool lastOut, QVector<Rental>& rentals,
            QRandomGenerator& random) {
    qint64 end = today;
    // The rental still out began up to 44 days before today, but never before first; the other
    // rentals share the span that ends on that day.
    const qint64 outSince = lastOut ? qMax(first, today - qint64(random.bounded(45))) : -1;
    if (lastOut) {
        end = outSince;
        --count;
    }
    // The span is split into equal slots, one per returned rental, so the rentals of one copy
    // never overlap. Example: first 1000, outSince 1080, three rentals with lastOut. That gives
    // two 40-day slots, 1000–1039 and 1040–1079, and the third rental is out since 1080.
    const double slot = count > 0 ? double(end - first) / count : 0.0;
    for (int i = 0; i < count; ++i) {
        const qint64 slotStart = first + qint64(std::floor(i * slot));
        const qint64 slotEnd = qMax(slotStart, first + qint64(std::floor((i + 1) * slot)) - 1);
        // The loan starts in the first half of its slot; qMax keeps the bound at 1 or more, as
        // bounded needs. In the slot 1000–1039 the start falls in 1000–1019.
        const qint64 lent =
            slotStart + qint64(random.bounded(int(qMax<qint64>(1, (slotEnd - slotStart) / 2 + 1))));
        // The copy is kept 1 to 14 days, cut at the slot's end so the next slot's rental begins
        // later. The next line also clamps the return to today and never before the loan.
        const qint64 returned = qMin(slotEnd, lent + 1 + qint64(random.bounded(14)));
        rentals.append({book, -1, lent, qMax(lent, qMin(returned, today))});
    }
    if (lastOut) rentals.append({book, -1, outSince, -1});
}

bool FillShop(Database& db, const DemoShopSize& size, const QDate& today, quint32 seed, QString* error);

}  // namespace

// Nothing is written until these checks pass: no negative size, and rentals only when there are
// copies and members to give them to, which Pick relies on.
bool DemoShop::Fill(Database& db, const DemoShopSize& size, const QDate& today, quint32 seed, bool add,
                    QString* error) {
    if (size.books < 0 || size.members < 0 || size.rentals < 0)
        return Fail(error, QStringLiteral("negative size"));
    if (size.rentals > 0 && (size.books == 0 || size.members == 0))
        return Fail(error, QStringLiteral("rentals need books and members"));
    // Copies and members are counted together; without add, any row in tsk or hyk refuses the
    // fill.
    if (!add) {
        const qint64 held =
            db.Query(QStringLiteral("SELECT (SELECT COUNT(*) FROM tsk) + (SELECT COUNT(*) FROM hyk)"))
                .ReadField(1)
                .toLongLong();
        if (held > 0) return Fail(error, QStringLiteral("the shop already holds books or members"));
    }
    // A large fill keeps its pages in memory until the commit instead of spilling them to the file.
    const QVariant cacheSize = db.Query(QStringLiteral("PRAGMA cache_size")).ReadField(1);
    // SQLite reads a negative cache_size as kibibytes rather than pages.
    db.Execute(QStringLiteral("PRAGMA cache_size = -262144"));
    const bool filled = FillShop(db, size, today, seed, error);
    // The old size is restored whether or not the fill succeeded, because FillShop's result is
    // only returned afterwards.
    db.Execute(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize.toLongLong()));
    return filled;
}

namespace {

bool FillShop(Database& db, const DemoShopSize& size, const QDate& today, quint32 seed, QString* error) {
    // Every failure below returns before commit(), so nothing is committed unless all three
    // batches and the index rebuild succeed.
    TransactionGuard transaction(db);
    if (!transaction.started()) return Fail(error, db.lastError());

    QRandomGenerator random(seed);
    // names draws from the same generator, so reordering any random draw below changes the shop a
    // given seed makes.
    DemoShopNames names(random);
    // Rental days are handled as julian day numbers, counted against this one.
    const qint64 day0 = today.toJulianDay();

    // Book types the shop does not have yet.
    const QStringList types = DemoShopNames::bookTypes();
    for (const QString& type : types) {
        const qint64 known = db.Query(QStringLiteral("SELECT COUNT(*) FROM tslx WHERE mc = ?"), {type})
                                 .ReadField(1)
                                 .toLongLong();
        // A new type's code is the number of types so far plus one, padded to two digits: with
        // three types present the next code is "04".
        const qint64 order =
            db.Query(QStringLiteral("SELECT COUNT(*) FROM tslx")).ReadField(1).toLongLong() + 1;
        if (known == 0 && !db.Execute(QStringLiteral("INSERT INTO tslx (bh, mc) VALUES (?, ?)"),
                                      {QStringLiteral("%1").arg(order, 2, 10, QLatin1Char('0')), type}))
            return Fail(error, db.lastError());
    }

    // Copies: titles of one to three copies, series of several volumes.
    QVector<Book> books;
    books.reserve(size.books);
    const qint64 firstBook = NextNumber(db, QStringLiteral("tsk"), QStringLiteral("tsid"), kBookPrefix);
    while (books.size() < size.books) {
        int volumes = 1;
        const QString title = names.title(&volumes);
        const QString type = types[int(random.bounded(types.size()))];
        // The daily rent is one of nine values, 0.2 to 1.0 in steps of 0.1.
        const double rent = 0.2 + 0.1 * random.bounded(9);
        // One title in thirty is fresh and stocked within the last seven days; the rest are
        // stocked anywhere in the three-year span.
        const bool fresh = random.bounded(30) == 0;
        const QDate stocked = today.addDays(
            -(fresh ? qint64(random.bounded(kNewBookDays)) : qint64(random.bounded(kSpanDays))));
        // Every volume of a title gets the same number of copies. The inner loops stop once
        // size.books is reached, so the last series may be cut short.
        const int copies = 1 + int(random.bounded(3));
        for (int v = 1; v <= volumes && books.size() < size.books; ++v) {
            for (int c = 0; c < copies && books.size() < size.books; ++c) {
                Book book;
                // Numbers run on from the highest existing one, padded to six digits: with
                // firstBook 1 the first copy is TS000001.
                book.tsid =
                    kBookPrefix + QStringLiteral("%1").arg(firstBook + books.size(), 6, 10, QLatin1Char('0'));
                book.title = volumes > 1 ? QStringLiteral("%1（第%2卷）").arg(title).arg(v) : title;
                book.stocked = stocked;
                book.type = type;
                book.dailyRent = RoundToCent(rent);
                // One copy in fifty starts as 丢失, and such copies are never chosen to be out.
                book.state = random.bounded(50) == 0 ? QStringLiteral("丢失") : QStringLiteral("在库");
                books << book;
            }
        }
    }

    QVector<Member> members(size.members);
    const qint64 firstMember = NextNumber(db, QStringLiteral("hyk"), QStringLiteral("hyid"), kMemberPrefix);
    for (int i = 0; i < size.members; ++i) {
        // Member numbers are padded to five digits, so with firstMember 1 the first is HY00001.
        members[i].hyid = kMemberPrefix + QStringLiteral("%1").arg(firstMember + i, 5, 10, QLatin1Char('0'));
        members[i].level = Level(random);
        // Registration may fall up to 60 days before the span begins, and is moved earlier below
        // if the member's first rental comes sooner.
        members[i].registered = today.addDays(-qint64(random.bounded(kSpanDays + 60)));
    }

    // Rentals: how many each copy had, laid out over the copy's time in the shop, then given members.
    QVector<Rental> rentals;
    rentals.reserve(size.rentals);
    if (size.rentals > 0) {
        const QVector<double> bookTotals = PopularityTotals(books.size(), random);
        // Each of the size.rentals picks adds one rental to a copy, weighted by popularity, so the
        // copies' counts sum to size.rentals.
        for (qint64 i = 0; i < size.rentals; ++i) ++books[Pick(bookTotals, random)].rentals;
        int outBooks = 0;
        for (int b = 0; b < books.size(); ++b) {
            Book& book = books[b];
            if (book.rentals == 0) continue;
            // The first rented copy that is not lost is always out, so a shop with rentals has at
            // least one rental still out. Each later rented copy is out with a chance of one in
            // four.
            const bool out =
                book.state != QStringLiteral("丢失") && (outBooks == 0 || random.bounded(4) == 0);
            if (out) {
                book.state = QStringLiteral("出借");
                ++outBooks;
            }
            // A copy's rentals start no earlier than its stocking day and not before the span.
            LayOut(b, book.rentals, qMax(book.stocked.toJulianDay(), day0 - kSpanDays), day0, out, rentals,
                   random);
        }
        const QVector<double> memberTotals = PopularityTotals(members.size(), random);
        for (Rental& rental : rentals) {
            // Members are picked by their own popularity, whichever copy the rental is for.
            rental.member = Pick(memberTotals, random);
            Member& member = members[rental.member];
            ++member.rentals;
            // Keeps each member registered no later than the day of their first rental.
            member.registered = qMin(member.registered, QDate::fromJulianDay(rental.lent));
        }
        // Rentals are inserted in order of lending day; the stable sort keeps LayOut's per-copy
        // order on equal days.
        std::stable_sort(rentals.begin(), rentals.end(),
                         [](const Rental& a, const Rental& b) { return a.lent < b.lent; });
    }

    // Pinyin initials are worked out once per distinct text.
    QHash<QString, QString> pinyin;
    // Copies of one title and repeated names reuse the cached initials instead of running
    // PinyinInitials again.
    auto initials = [&pinyin](const QString& text) {
        auto it = pinyin.find(text);
        if (it == pinyin.end()) it = pinyin.insert(text, PinyinInitials(text));
        return it.value();
    };

    // next is shared by the three batch callbacks and reset before each one; a callback returning
    // false ends its batch.
    qsizetype next = 0;
    if (!db.ExecuteBatch(
            QStringLiteral("INSERT INTO tsk (tsid, sm, smpy, rkrq, bb, lx, zj, dj, bjcs, zz, wz, bz, cjh) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            [&](QVariantList& values) {
                if (next >= books.size()) return false;
                const Book& b = books[next++];
                // The values must follow the column order of the INSERT. The names and random
                // calls here draw from the shared generator row by row; the eighth column is 8
                // plus up to 60, rounded.
                values << b.tsid << b.title << initials(b.title) << b.stocked << names.edition() << b.type
                       << b.dailyRent << RoundToCent(8 + random.bounded(60.0)) << b.rentals
                       << names.personName() << names.shelf() << names.remark() << b.state;
                return true;
            }))
        return Fail(error, db.lastError());

    next = 0;
    if (!db.ExecuteBatch(
            QStringLiteral(
                "INSERT INTO hyk (hyid, hyxm, xmpy, hyxb, hylx, zfje, jsbs, djrq, lxhm, yxzj, lxdz) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            [&](QVariantList& values) {
                if (next >= members.size()) return false;
                const Member& m = members[next++];
                const QString name = names.personName();
                // Two members in five have a balance of 0; the rest have from 5 up to just under
                // 300.
                const double balance = random.bounded(5) < 2 ? 0.0 : RoundToCent(5 + random.bounded(295.0));
                values << m.hyid << name << initials(name)
                       << (random.bounded(2) ? QStringLiteral("男") : QStringLiteral("女")) << m.level
                       << balance << m.rentals << m.registered << names.phone() << names.document()
                       << names.address();
                return true;
            }))
        return Fail(error, db.lastError());

    // The rentals' indexes are built again once the rows are in: sorting them once is much quicker
    // than keeping them in order through a million insertions.
    QStringList rentalIndexes;
    // With 10000 rentals or fewer, the indexes are kept in place during the inserts.
    if (rentals.size() > 10000) {
        // Indexes with NULL sql are the ones SQLite creates itself for constraints; they cannot be
        // dropped, so the query leaves them out.
        ResultSet indexes =
            db.Query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                    "'zjk' AND sql IS NOT NULL"));
        for (indexes.MoveFirst(); !indexes.AtEnd(); indexes.MoveNext()) {
            if (!db.Execute(QStringLiteral("DROP INDEX \"%1\"").arg(indexes.FieldText(1))))
                return Fail(error, db.lastError());
            // The CREATE statement is kept so the index can be built again after the rentals are
            // in.
            rentalIndexes << indexes.FieldText(2);
        }
    }

    next = 0;
    qint64 returnedCount = 0;
    const QString out = QStringLiteral("未还"), back = QStringLiteral("已还");
    const QString unpaid = QStringLiteral("未清"), paid = QStringLiteral("已清");
    const QString newBook = QStringLiteral("新"), oldBook = QStringLiteral("旧");
    if (!db.ExecuteBatch(
            QStringLiteral("INSERT INTO zjk (hyid, tsid, rzj, jsrq, hsrq, zjts, hjzj, bsyj, hf, qf, xjs) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            [&](QVariantList& values) {
                if (next >= rentals.size()) return false;
                const Rental& r = rentals[next++];
                const Book& book = books[r.book];
                const Member& member = members[r.member];
                const double rent = RentFor(member, book);
                const QDate lent = QDate::fromJulianDay(r.lent);
                values << member.hyid << book.tsid << rent << lent;
                if (r.returned < 0) {
                    // A rental still out has no return date, day count or total, carries the
                    // member's deposit, and is written as both 未还 and 未清.
                    values << QDate() << QVariant() << QVariant() << DepositFor(member) << out << unpaid;
                } else {
                    // At least one day is charged: a copy returned on the day it was lent counts
                    // as one day, so at a rent of 0.56 the total is 0.56.
                    const qint64 days = qMax<qint64>(1, r.returned - r.lent);
                    // One returned rental in seven is still owed.
                    const bool owed = returnedCount++ % 7 == 3;
                    values << QDate::fromJulianDay(r.returned) << days << RoundToCent(days * rent) << 0.0
                           << back << (owed ? unpaid : paid);
                }
                // A rental that begins within seven days of stocking is marked 新, otherwise 旧.
                values << (book.stocked.daysTo(lent) < kNewBookDays ? newBook : oldBook);
                return true;
            }))
        return Fail(error, db.lastError());

    // The saved indexes are rebuilt inside the same transaction, before the commit.
    for (const QString& index : rentalIndexes) {
        if (!db.Execute(index)) return Fail(error, db.lastError());
    }
    if (!transaction.commit()) return Fail(error, db.lastError());
    return true;
}

}  // namespace
