#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

#include "accounts/DayTakings.h"
#include "accounts/DayTakingsSlip.h"
#include "accounts/Settlement.h"
#include "accounts/gui/DayTakingsWindow.h"
#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "data/Numbers.h"
#include "members/Accounts.h"
#include "rentals/Receipt.h"
#include "rentals/RentalCounter.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

// What a failed read says, for the test's message.
template <typename T>
QString Why(const Result<T>& result) {
    return result.ok() ? QString() : result.failure().describe();
}

const QString kOwner = u"书店老板"_s;
const QString kEmployee = u"书店员工"_s;
const QDate kDay(2026, 3, 10);

QDateTime at(const QDate& day, int hour, int minute = 0, int second = 0) {
    return QDateTime(day, QTime(hour, minute, second));
}

// Every figure of a column that is not zero, as "caption count amount", in the figures' order.
QString Described(const TakingsColumn& column) {
    QStringList parts;
    for (int f = 0; f < kTakingsFigureCount; ++f) {
        const TakingsCell& cell = column.cells[size_t(f)];
        if (cell.count != 0 || cell.amount != 0)
            parts << u"%1 %2 %3"_s.arg(TakingsFigureCaption(TakingsFigure(f)))
                         .arg(cell.count)
                         .arg(TwoDecimalText(cell.amount));
    }
    return parts.join(u", "_s);
}

// The day of a shop as the counter lives it, through the services the windows call, by two operators. It
// keeps the cash each step puts into the till or takes out of it, apart from how the takings count it.
class CounterDay {
public:
    explicit CounterDay(TestShop& shop) : m_shop(shop) {}

    double till = 0;  // the cash the steps of kDay moved

    void lend(const QString& member, const QString& book, const QString& deposit, const QString& by,
              const QDateTime& when) {
        m_shop.addBook(book, book);
        const Result<RentalCounter::RentedOut> rented = RentalCounter::RentOut(
            m_shop.db(), m_shop.settings(),
            {member, book, u"0.5"_s, deposit, QDate(2026, 1, 1), when.date(), by, when});
        QVERIFY2(rented.ok(), qPrintable(rented ? QString() : rented.failure().describe()));
        m_rentals[book] = rented->rentalId;
        if (when.date() == kDay) till += NumberFromText(deposit);
    }

    // Takes back the copies (each "book:rent") and settles the debts (each "book:rent") in one payment.
    void settle(const QString& member, PaymentChoice payment, const QStringList& returning,
                const QStringList& debts, const QString& by, const QDateTime& when) {
        RentalCounter::SettlementRequest request;
        request.memberNumber = member;
        request.payment = payment;
        request.today = when.date();
        request.operatorName = by;
        request.when = when;
        // The deposits held on the copies are handed back.
        double deposits = 0;
        for (const auto& [rows, part] :
             {std::pair{&returning, &request.returning}, {&debts, &request.debts}}) {
            for (const QString& row : *rows) {
                const QStringList fields = row.split(u':');
                const qint64 id = m_rentals.value(fields[0]);
                *part << RentalCounter::SettlementRow{id, fields[0], 3, Money::FromText(fields[1])};
                deposits += m_shop.db().Query(u"SELECT bsyj FROM zjk WHERE id = ?"_s, {id}).Number();
            }
        }
        const Result<RentalCounter::Settlement> settled =
            RentalCounter::ReturnAndSettle(m_shop.db(), request);
        QVERIFY2(settled.ok(), qPrintable(settled ? QString() : settled.failure().describe()));
        if (when.date() != kDay) return;
        till -= deposits;
        if (payment == PaymentChoice::Cash) till += settled->rentTotal.toDouble();
    }

    void topUp(const QString& member, const QString& amount, const QString& by, const QDateTime& when) {
        QVERIFY(Members::TopUp(m_shop.db(), member, amount, by, when).ok());
        if (when.date() == kDay) till += NumberFromText(amount);
    }

    void refund(const QString& member, const QString& amount, const QString& by, const QDateTime& when) {
        QVERIFY(Members::Refund(m_shop.db(), member, amount, by, when).ok());
        if (when.date() == kDay) till -= NumberFromText(amount);
    }

    // A new member paying `opening` into the account, as the member window registers one.
    void registerMember(const QString& member, double opening, const QString& by, const QDateTime& when) {
        TransactionGuard transaction(m_shop.db());
        QVERIFY(m_shop.addMember(member, member, u"初级会员"_s, opening) > 0);
        QVERIFY(Members::RecordOpeningBalance(m_shop.db(), member, by, when).ok());
        QVERIFY(transaction.commit());
        if (when.date() == kDay) till += opening;
    }

    // A balance set by hand: no cash moves.
    void setBalance(const QString& member, double balance, const QString& by, const QDateTime& when) {
        TransactionGuard transaction(m_shop.db());
        QVERIFY(Members::SetBalanceByHand(m_shop.db(), member, balance, by, when).ok());
        QVERIFY(transaction.commit());
    }

private:
    TestShop& m_shop;
    QHash<QString, qint64> m_rentals;
};

// The scripted day: activity the day before (lendings, debts, a top-up) and the day after, and on kDay
// every kind of row by both operators. Returns the cash kDay moved.
double RunCounterDay(TestShop& shop) {
    CounterDay day(shop);
    const QDate before = kDay.addDays(-1), after = kDay.addDays(1);
    day.registerMember(u"M1"_s, 100, kEmployee, at(before, 9));
    day.registerMember(u"M2"_s, 0, kEmployee, at(before, 9, 5));
    day.lend(u"M1"_s, u"B1"_s, u"20"_s, kEmployee, at(before, 10));
    day.lend(u"M2"_s, u"B2"_s, u"0"_s, kEmployee, at(before, 10, 5));
    day.lend(u"M2"_s, u"B3"_s, u"10"_s, kOwner, at(before, 11));
    day.lend(u"M1"_s, u"B4"_s, u"0"_s, kOwner, at(before, 11, 5));
    day.settle(u"M2"_s, PaymentChoice::Owe, {u"B3:3"_s}, {}, kOwner, at(before, 17));
    day.settle(u"M1"_s, PaymentChoice::Owe, {u"B4:2"_s}, {}, kOwner, at(before, 17, 5));
    day.topUp(u"M1"_s, u"50"_s, kOwner, at(before, 23, 59, 59));

    day.registerMember(u"M3"_s, 30, kOwner, at(kDay, 0));
    day.registerMember(u"M4"_s, 0, kOwner, at(kDay, 8, 5));  // an opening of 0 takes no money
    day.topUp(u"M1"_s, u"40"_s, kEmployee, at(kDay, 9));
    day.lend(u"M3"_s, u"B5"_s, u"15"_s, kOwner, at(kDay, 9, 30));
    day.lend(u"M1"_s, u"B6"_s, u"25"_s, kEmployee, at(kDay, 10));
    day.lend(u"M3"_s, u"B7"_s, u"0"_s, kEmployee, at(kDay, 10, 10));  // no deposit, no row
    day.settle(u"M1"_s, PaymentChoice::Cash, {u"B1:1.5"_s}, {}, kEmployee, at(kDay, 11));
    day.settle(u"M1"_s, PaymentChoice::Account, {u"B6:0.5"_s}, {u"B4:2"_s}, kOwner, at(kDay, 12));
    day.settle(u"M2"_s, PaymentChoice::Owe, {u"B2:4"_s}, {}, kEmployee, at(kDay, 13));
    day.settle(u"M2"_s, PaymentChoice::Cash, {}, {u"B3:3"_s}, kOwner, at(kDay, 14));
    day.refund(u"M1"_s, u"10"_s, kOwner, at(kDay, 15));
    day.setBalance(u"M3"_s, 50, kEmployee, at(kDay, 16));
    day.topUp(u"M3"_s, u"5.25"_s, kEmployee, at(kDay, 23, 59, 59));

    day.topUp(u"M1"_s, u"7"_s, kOwner, at(after, 0));
    day.lend(u"M1"_s, u"B8"_s, u"30"_s, kOwner, at(after, 9));
    day.settle(u"M3"_s, PaymentChoice::Cash, {u"B5:1"_s}, {}, kEmployee, at(after, 10));
    return day.till;
}

// The part of a roll's text under the heading `name`, up to the next rule of "=".
QString RollSection(const QString& text, const QString& name) {
    const QStringList lines = text.split(u'\n');
    QStringList section;
    bool in = false;
    for (const QString& line : lines) {
        if (!in) {
            in = line.trimmed() == name;
        } else {
            if (line.trimmed().startsWith(u"===="_s)) break;
            section << line;
        }
    }
    return section.join(u'\n');
}

QString CountText(const TakingsCell& cell) {
    return u"%1笔"_s.arg(cell.count);
}

// A word of a PDF as pdftotext finds it, with where it ends on the page (in points).
struct PdfWord {
    QString text;
    double right = 0;
};

// The words of a PDF, line by line from the top (words on the same baseline, left to right).
QList<QList<PdfWord>> PdfLines(const QString& path) {
    QProcess process;
    process.start(u"pdftotext"_s, {u"-bbox"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QMap<qint64, QList<std::pair<double, PdfWord>>> byBaseline;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        byBaseline[qRound64(m.captured(3).toDouble() * 4)].append(
            {m.captured(1).toDouble(), {m.captured(4), m.captured(2).toDouble()}});
    }
    QList<QList<PdfWord>> lines;
    for (auto& words : byBaseline) {
        std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<PdfWord>& line = lines.emplace_back();
        for (const auto& [left, w] : words) line << w;
    }
    return lines;
}

}  // namespace

class TestDayTakings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scriptedDayAddsUpToTheTill();
    void dayWithNothingGivesZeros_data();
    void dayWithNothingGivesZeros();
    void windowShowsTheChosenDayAndExports();
    void printsTheChosenDay_data();
    void printsTheChosenDay();
    void rollLinesStayWithinThePaper_data();
    void rollLinesStayWithinThePaper();
    void rollColumnsLineUp_data();
    void rollColumnsLineUp();
    void tillLabelKeepsClearOfTheTable();
    void printingSaysWhyItFailed();
    void unreadableDayIsNoZeros();
};

void TestDayTakings::scriptedDayAddsUpToTheTill() {
    TestShop shop(kDay);
    const double cash = RunCounterDay(shop);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(cash, 64.75);

    const Result<DayTakings> read = ReadDayTakings(shop.db(), kDay);
    QVERIFY2(read.ok(), qPrintable(Why(read)));
    const DayTakings takings = read.value();
    QCOMPARE(takings.operators.size(), 2);
    QCOMPARE(takings.operators[0].operatorName, kEmployee);  // 书店员工 sorts before 书店老板
    QCOMPARE(Described(takings.operators[0]),
             u"现金租金 1 1.50, 欠租 1 4.00, 收押金 1 25.00, 退押金 1 20.00, 充值 2 45.25, 修改 1 20.00"_s);
    QCOMPARE(takings.operators[1].operatorName, kOwner);
    QCOMPARE(
        Described(takings.operators[1]),
        u"帐户租金 1 0.50, 现金还欠 1 3.00, 帐户还欠 1 2.00, 收押金 1 15.00, 退押金 1 25.00, 开户 1 30.00, "
        "退钱 1 10.00"_s);
    QCOMPARE(
        Described(takings.total),
        u"现金租金 1 1.50, 帐户租金 1 0.50, 欠租 1 4.00, 现金还欠 1 3.00, 帐户还欠 1 2.00, 收押金 2 40.00, "
        "退押金 2 45.00, 充值 2 45.25, 开户 1 30.00, 退钱 1 10.00, 修改 1 20.00"_s);
    QCOMPARE(takings.operators[0].till(), 51.75);
    QCOMPARE(takings.operators[1].till(), 13.0);
    QCOMPARE(takings.total.till(), cash);
    QCOMPARE(takings.journalStart, kDay.addDays(-1));
    QVERIFY(!takings.rentalsBeforeJournal);

    // The settlement of the books takes the paid rentals out of the rental table; the day stays as it was.
    QVERIFY(SettleAccounts(shop.db(), at(kDay.addDays(2), 9), kOwner).ok());
    QCOMPARE(shop.db().Query(u"SELECT COUNT(*) FROM zjk WHERE qf = '已清'"_s).Number(), 0.0);
    const DayTakings after = ReadDayTakings(shop.db(), kDay).value();
    QCOMPARE(Described(after.total), Described(takings.total));
    QCOMPARE(Described(after.operators[0]), Described(takings.operators[0]));
    QCOMPARE(after.total.till(), cash);
}

void TestDayTakings::dayWithNothingGivesZeros_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("rentalsBeforeJournal");
    QTest::newRow("流水开始以后的空日") << kDay.addDays(5) << false;
    QTest::newRow("流水开始以前、有租借的日子") << kDay.addDays(-5) << true;
    QTest::newRow("最早租借以前") << kDay.addDays(-30) << false;
}

void TestDayTakings::dayWithNothingGivesZeros() {
    QFETCH(QDate, day);
    QFETCH(bool, rentalsBeforeJournal);
    TestShop shop(kDay);
    // A rental written before the journal was kept, and the journal starting on kDay.
    QVERIFY(shop.addMember(u"M1"_s, u"甲"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"书"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, kDay.addDays(-10), 0.5, 20) > 0);
    QVERIFY(shop.addBook(u"B2"_s, u"书二"_s) > 0);
    QVERIFY(RentalCounter::RentOut(shop.db(), shop.settings(),
                                   {u"M1"_s, u"B2"_s, u"0.5"_s, u"10"_s, {}, kDay, kOwner, at(kDay, 9)})
                .ok());

    const Result<DayTakings> read = ReadDayTakings(shop.db(), day);
    QVERIFY2(read.ok(), qPrintable(Why(read)));
    const DayTakings takings = read.value();
    QVERIFY(takings.operators.isEmpty());
    QCOMPARE(Described(takings.total), QString());
    QCOMPARE(takings.total.till(), 0.0);
    QCOMPARE(takings.journalStart, kDay);
    QCOMPARE(takings.rentalsBeforeJournal, rentalsBeforeJournal);
}

void TestDayTakings::windowShowsTheChosenDayAndExports() {
    TestShop shop(kDay);
    shop.clock().setNow(at(kDay.addDays(1), 18));
    const double cash = RunCounterDay(shop);
    if (QTest::currentTestFailed()) return;

    MainWindow main(shop.context());
    shop.context().currentOperator = kEmployee;
    const QString file = shop.dir() + u"/日结"_s;
    shop.modals().expect([&](QDialog* dialog) {
        QCOMPARE(dialog->objectName(), u"DayTakingsWindow"_s);
        QCOMPARE(dialog->windowTitle(), u"当日结算"_s);
        WindowDriver driver(dialog, &shop.messages());
        auto* window = static_cast<DayTakingsWindow*>(dialog);
        auto* table = driver.find<QTableWidget>(u"结算表"_s);
        // Opened on the clock's today: only the top-up at midnight and the day's activity after it.
        QCOMPARE(driver.find<QDateEdit>(u"日期框"_s)->date(), kDay.addDays(1));
        QCOMPARE(window->takings().day, kDay.addDays(1));

        driver.find<QDateEdit>(u"日期框"_s)->setDate(kDay);
        QCOMPARE(window->takings().day, kDay);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), kEmployee);
        QCOMPARE(table->horizontalHeaderItem(2)->text(), u"合计"_s);
        QCOMPARE(table->verticalHeaderItem(0)->text(), u"＋ 现金租金"_s);
        QCOMPARE(table->item(0, 0)->text(), u"1 笔  1.50"_s);
        QCOMPARE(table->item(int(TakingsFigure::DepositReturned), 2)->text(), u"2 笔  45.00"_s);
        QCOMPARE(table->item(kTakingsFigureCount, 2)->text(), TwoDecimalText(cash));
        QCOMPARE(driver.text(u"应有现金标签"_s), u"钱箱应有现金：64.75 元"_s);
        QVERIFY(driver.find<QLabel>(u"说明标签"_s)->isHidden());

        shop.fileDialogs().expectExport(file);
        driver.expectMessage(QMessageBox::Information,
                             u"已导出 36 行到 %1。"_s.arg(QDir::toNativeSeparators(file + u".csv"_s)),
                             QMessageBox::Ok, u"提示信息："_s);
        driver.press(u"导出按钮"_s);
        driver.press(u"关闭按钮"_s);
    });
    QAction* entry = main.commands()->menuEntry(u"当日结算(&J)"_s);
    QVERIFY(!entry->icon().isNull());
    entry->trigger();
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    // The chosen day's name, dated as every export is with the day it was made.
    QCOMPARE(shop.fileDialogs().calls().first().proposedName, u"当日结算-2026-03-10-2026-03-11.csv"_s);

    QFile csv(file + u".csv"_s);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 37);
    QCOMPARE(lines[0], u"\"日期\",\"操作员\",\"项目\",\"笔数\",\"金额\""_s);
    QCOMPARE(lines[1], u"\"2026-03-10\",\"书店员工\",\"现金租金\",\"1\",\"1.5\""_s);
    QVERIFY(lines.contains(u"\"2026-03-10\",\"书店老板\",\"退钱\",\"1\",\"10\""_s));
    QCOMPARE(lines.last(), u"\"2026-03-10\",\"合计\",\"应有现金\",\"\",\"64.75\""_s);
}

void TestDayTakings::printsTheChosenDay_data() {
    QTest::addColumn<QString>("paper");
    QTest::newRow("58 mm") << u"58"_s;
    QTest::newRow("80 mm") << u"80"_s;
    QTest::newRow("A4") << u"A4"_s;
}

// Printed through the slip printer on the paper of the settings and read back from the PDF: the head, and
// every figure of the total and of an operator with the till, as ReadDayTakings gives them.
void TestDayTakings::printsTheChosenDay() {
    QFETCH(QString, paper);
    if (!HavePdfToText()) QSKIP("pdftotext (poppler-utils) is not installed");
    TestShop shop(kDay);
    RunCounterDay(shop);
    if (QTest::currentTestFailed()) return;
    const QDateTime printedAt = at(kDay.addDays(1), 18, 30, 5);
    shop.clock().setNow(printedAt);
    shop.context().currentOperator = kOwner;
    shop.settings().WriteSetting(SettingKeys::ShopName, u"书香小屋"_s);
    shop.settings().WriteSetting(SettingKeys::SlipWidth, paper);

    DayTakingsWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    driver.find<QDateEdit>(u"日期框"_s)->setDate(kDay);
    driver.press(u"打印按钮"_s);
    QCOMPARE(shop.slips().printed().size(), 1);
    const Slip& slip = shop.slips().printed().first().slip;
    QCOMPARE(slip.paper, SlipPaperFromText(paper));
    QCOMPARE(slip.name, u"当日结算-2026-03-10"_s);
    for (const QString& line : slip.lines)
        QVERIFY2(DisplayColumns(line) <= SlipColumns(slip.paper), qPrintable(line));

    const QString text = shop.slips().lastText();
    QVERIFY2(HasLine(text, {u"书香小屋"_s}), qPrintable(text));
    QVERIFY2(HasLine(text, {u"当日结算"_s, u"2026-03-10"_s}), qPrintable(text));
    QVERIFY2(HasLine(text, {u"打印时间"_s, printedAt.toString(u"yyyy-MM-dd HH:mm:ss"_s)}), qPrintable(text));
    QVERIFY2(HasLine(text, {u"操作员"_s, kOwner}), qPrintable(text));

    const Result<DayTakings> read = ReadDayTakings(shop.db(), kDay);
    QVERIFY2(read.ok(), qPrintable(Why(read)));
    const DayTakings takings = read.value();
    QCOMPARE(takings.operators.size(), 2);
    const TakingsColumn& employee = takings.operators[0];
    QCOMPARE(employee.operatorName, kEmployee);
    if (slip.paper == SlipPaper::A4) {
        // One row a figure: the caption, then each operator's count and amount, then the total's.
        for (int f = 0; f < kTakingsFigureCount; ++f) {
            QStringList row{TakingsRowCaption(TakingsFigure(f)).mid(2)};
            for (const TakingsColumn* column : {&takings.operators[0], &takings.operators[1], &takings.total})
                row << CountText(column->cells[size_t(f)]) << TwoDecimalText(column->cells[size_t(f)].amount);
            QVERIFY2(HasLine(text, row), qPrintable(row.join(u' ') + u"\n"_s + text));
        }
        QVERIFY2(HasLine(text,
                         {u"应有现金"_s, TwoDecimalText(employee.till()),
                          TwoDecimalText(takings.operators[1].till()), TwoDecimalText(takings.total.till())}),
                 qPrintable(text));
        return;
    }
    for (const auto& [name, column] : {std::pair{u"合计"_s, &takings.total}, {kEmployee, &employee}}) {
        const QString section = RollSection(text, name);
        QVERIFY2(!section.isEmpty(), qPrintable(name + u" missing:\n"_s + text));
        for (int f = 0; f < kTakingsFigureCount; ++f) {
            const TakingsCell& cell = column->cells[size_t(f)];
            const QStringList row{TakingsFigureCaption(TakingsFigure(f)), CountText(cell),
                                  TwoDecimalText(cell.amount)};
            QVERIFY2(HasLine(section, row), qPrintable(row.join(u' ') + u"\n"_s + section));
        }
        QVERIFY2(HasLine(section, {u"应有现金"_s, TwoDecimalText(column->till())}), qPrintable(section));
    }
}

void TestDayTakings::rollLinesStayWithinThePaper_data() {
    QTest::addColumn<int>("columns");
    QTest::newRow("58 mm") << 32;
    QTest::newRow("80 mm") << 48;
}

// Long names, a note and figures too wide for their columns still fit the roll, and nothing is cut off.
void TestDayTakings::rollLinesStayWithinThePaper() {
    QFETCH(int, columns);
    DayTakings takings;
    takings.day = kDay;
    takings.rentalsBeforeJournal = true;
    takings.journalStart = kDay;
    TakingsColumn column;
    column.operatorName = u"欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜"_s;
    column.cells[size_t(TakingsFigure::RentCash)] = {123456, 98765432109.75};
    column.cells[size_t(TakingsFigure::SetByHand)] = {2, -12.5};
    takings.operators << column;
    takings.total = column;
    const DayTakingsPrintHead head{u"青岚阁书店城南路第二分店（靠近实验小学门口的那一家）"_s, at(kDay, 20),
                                   column.operatorName};

    const QStringList lines = DayTakingsLines(takings, head, columns);
    for (const QString& line : lines)
        QVERIFY2(DisplayColumns(line) <= columns,
                 qPrintable(u"%1 columns: "_s.arg(DisplayColumns(line)) + line));
    const QString all = lines.join(QString()).remove(u' ');
    for (const QString& piece : {head.shopName, column.operatorName, u"123456笔"_s, u"98765432109.75"_s,
                                 u"-12.50"_s, u"收银流水从2026-03-10开始记录"_s})
        QVERIFY2(all.contains(piece), qPrintable(piece + u"\n"_s + lines.join(u'\n')));
}

void TestDayTakings::rollColumnsLineUp_data() {
    QTest::addColumn<QString>("paper");
    QTest::newRow("58 mm") << u"58"_s;
    QTest::newRow("80 mm") << u"80"_s;
}

// Captions of two to four characters, counts of one to three digits, amounts of every length: on every
// figure line the count ends in the same column and the amount in the same column, the till's too; and
// so they do on the paper, where a Chinese character of the roll's font is not two digits wide.
void TestDayTakings::rollColumnsLineUp() {
    QFETCH(QString, paper);
    TestShop shop(kDay);
    RunCounterDay(shop);
    if (QTest::currentTestFailed()) return;
    const Result<DayTakings> read = ReadDayTakings(shop.db(), kDay);
    QVERIFY2(read.ok(), qPrintable(Why(read)));
    DayTakings takings = read.value();
    takings.total.cells[size_t(TakingsFigure::RentOwed)] = {123, 4567.5};
    takings.total.cells[size_t(TakingsFigure::DepositTaken)] = {45, 12345.75};
    Slip slip;
    slip.paper = SlipPaperFromText(paper);
    slip.lines = DayTakingsLines(takings, {u"书香小屋"_s, at(kDay, 20), kOwner}, SlipColumns(slip.paper));
    slip.name = u"当日结算"_s;

    // A figure line: the sign, the caption, the count, the amount; the till's: its caption and amount.
    const QRegularExpression figure(u"^[-+ ] \\S+ +\\d+笔 +-?[\\d,]+\\.\\d\\d$"_s);
    const QRegularExpression count(u"^\\d+笔$"_s);
    const QRegularExpression amount(u"^-?[\\d,]+\\.\\d\\d$"_s);
    QSet<int> countEnds, amountEnds;
    int figureLines = 0;
    for (const QString& line : slip.lines) {
        if (line.contains(u"应有现金"_s)) amountEnds << DisplayColumns(line);
        if (!figure.match(line).hasMatch()) continue;
        ++figureLines;
        countEnds << DisplayColumns(line.left(line.lastIndexOf(u"笔"_s) + 1));
        amountEnds << DisplayColumns(line);
    }
    QCOMPARE(figureLines, 3 * kTakingsFigureCount);  // the total and both operators, each figure on one line
    QVERIFY2(countEnds.size() == 1 && amountEnds.size() == 1, qPrintable(slip.lines.join(u'\n')));
    QCOMPARE(*amountEnds.begin(), SlipColumns(slip.paper));

    if (!HavePdfToText()) QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(shop.slips().print(nullptr, slip).ok());
    QList<double> countRight, amountRight;
    figureLines = 0;
    for (const QList<PdfWord>& words : PdfLines(shop.slips().printed().last().pdfPath)) {
        if (words.size() < 2 || !amount.match(words.last().text).hasMatch()) continue;
        const bool till = words[words.size() - 2].text == u"应有现金"_s;
        if (!till && !count.match(words[words.size() - 2].text).hasMatch()) continue;
        if (!till) {
            ++figureLines;
            countRight << words[words.size() - 2].right;
        }
        amountRight << words.last().right;
    }
    QCOMPARE(figureLines, 3 * kTakingsFigureCount);
    for (const QList<double>* ends : {&countRight, &amountRight}) {
        const auto [least, most] = std::minmax_element(ends->begin(), ends->end());
        QVERIFY2(*most - *least < 0.5,
                 qPrintable(u"columns end between %1 and %2 pt"_s.arg(*least).arg(*most)));
    }
}

// The big till figure below the table stays clear of it, with or without the note above the table.
void TestDayTakings::tillLabelKeepsClearOfTheTable() {
    TestShop shop(kDay);
    // The journal begins the day before kDay; a member took a book a month before that: days before the
    // journal's start show the note, in two lines or more.
    RunCounterDay(shop);
    if (QTest::currentTestFailed()) return;
    QVERIFY(shop.addMember(u"M9"_s, u"张三"_s) > 0);
    QVERIFY(shop.addBook(u"B9"_s, u"红楼梦"_s) > 0);
    QVERIFY(shop.addRental(u"M9"_s, u"B9"_s, kDay.addMonths(-1), 0.5, 5) > 0);
    DayTakingsWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    driver.showActive();
    auto* note = driver.find<QLabel>(u"说明标签"_s);
    auto* table = driver.find<QTableWidget>(u"结算表"_s);
    auto* till = driver.find<QLabel>(u"应有现金标签"_s);
    const QDate beforeJournal = kDay.addDays(-5);
    const int wide = window.width();
    const int narrow = window.minimumWidth();  // the note takes more lines
    QVERIFY(narrow < wide - 100);
    const std::pair<QDate, int> looks[] = {
        {kDay, wide}, {beforeJournal, wide}, {beforeJournal, narrow}, {kDay, narrow}, {beforeJournal, wide}};
    for (const auto& [day, width] : looks) {
        driver.find<QDateEdit>(u"日期框"_s)->setDate(day);
        window.resize(width, window.height());
        QCoreApplication::processEvents();
        QCOMPARE(window.width(), width);
        QCOMPARE(note->isVisible(), day == beforeJournal);
        const QRect tableRect = table->geometry();
        const QRect tillRect = till->geometry();
        // Room for the whole text in its large font, below the table and inside the window.
        const QFontMetrics metrics(till->font());
        QVERIFY(tillRect.height() >= metrics.height());
        QVERIFY(tillRect.width() >= metrics.horizontalAdvance(till->text()));
        QVERIFY2(
            tillRect.top() > tableRect.bottom(),
            qPrintable(
                u"table ends at %1, till label begins at %2"_s.arg(tableRect.bottom()).arg(tillRect.top())));
        QVERIFY(window.rect().contains(tillRect));
        if (note->isVisible()) {
            QVERIFY(note->geometry().bottom() < tableRect.top());
            QVERIFY(note->height() >= note->heightForWidth(note->width()));
        }
        // Every row of the table shows.
        QVERIFY(table->viewport()->height() >=
                table->rowViewportPosition(table->rowCount() - 1) + table->rowHeight(table->rowCount() - 1));
    }
}

// Ctrl+P prints from beside 导出…; a printer's failure is told with its reason and leaves the window open.
void TestDayTakings::printingSaysWhyItFailed() {
    TestShop shop(kDay);
    DayTakingsWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    driver.showActive();
    auto* print = driver.find<QPushButton>(u"打印按钮"_s);
    QCOMPARE(print->text(), u"打印…"_s);
    QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(driver.find<QWidget>(u"导出按钮"_s)->nextInFocusChain(), print);
    QCOMPARE(print->nextInFocusChain(), driver.find<QWidget>(u"关闭按钮"_s));

    shop.slips().failNext(u"打印机缺纸"_s);
    driver.expectMessage(QMessageBox::Warning, u"当日结算没有打印出来：打印机缺纸！"_s, QMessageBox::Ok,
                         u"提示信息："_s);
    QTest::keyClick(window.focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(shop.slips().printed().size(), 1);  // a button's shortcut clicks it a moment later
    QVERIFY(window.isVisible());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Figures that cannot be read are said (the reason in the log), the note says so instead of a note about
// the journal, and they are neither printed nor exported as zeros; the next day that reads shows again.
void TestDayTakings::unreadableDayIsNoZeros() {
    TestShop shop(kDay);
    RunCounterDay(shop);
    if (QTest::currentTestFailed()) return;
    bool failing = true;
    shop.db().setStatementGate(
        [&failing](const QString& sql) { return failing && sql.contains(u"FROM syls"_s) ? 11 : 0; });
    const QString damaged = u"数据库文件已损坏，这次什么也没有改动！请用“数据还原”恢复最近的备份。"_s;
    shop.messages().expect(QMessageBox::Critical, damaged, QMessageBox::Ok, u"提示信息："_s);
    DayTakingsWindow window(shop.context());
    WindowDriver driver(&window, &shop.messages());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QVERIFY(window.readFailure().has_value());
    QCOMPARE(window.readFailure()->kind, FailureKind::Damaged);
    QCOMPARE(driver.text(u"说明标签"_s), u"读取收银流水时出错！"_s);

    driver.expectMessage(QMessageBox::Warning, u"当日结算没有打印出来：读取收银流水时出错！"_s);
    driver.press(u"打印按钮"_s);
    driver.expectMessage(QMessageBox::Warning, u"导出失败，文件没有写入：读取收银流水时出错"_s);
    driver.press(u"导出按钮"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QVERIFY(shop.slips().printed().isEmpty());
    QVERIFY(shop.fileDialogs().calls().isEmpty());

    failing = false;
    driver.find<QDateEdit>(u"日期框"_s)->setDate(kDay.addDays(-1));
    QVERIFY(!window.readFailure().has_value());
    QCOMPARE(window.takings().day, kDay.addDays(-1));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

QTEST_MAIN(TestDayTakings)
#include "tst_daytakings.moc"
