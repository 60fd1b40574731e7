#include <QApplication>
#include <QRegularExpression>
#include <QTreeView>
#include <QtTest>

#include "data/Clock.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "rentals/Receipt.h"
#include "rentals/gui/RentalWindow.h"
#include "support/DrivenWindow.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPrompt = u"提示信息："_s;

QString Missing(const QString& text, const QStringList& pieces) {
    return pieces.join(u" … "_s) + u" not on the slip:\n"_s + text;
}

#define VERIFY_LINE(text, ...)                                              \
    do {                                                                    \
        const QStringList pieces{__VA_ARGS__};                              \
        QVERIFY2(HasLine(text, pieces), qPrintable(Missing(text, pieces))); \
    } while (false)

// The head of every slip: the shop's name from the settings, the kind, the time, the operator and
// the member's number and name as stored.
void VerifyHead(TestShop& shop, const QString& text, const QString& kind, const QString& member) {
    const ResultSet stored = shop.db().Query(u"SELECT hyid, hyxm FROM hyk WHERE hyid = ?"_s, {member});
    VERIFY_LINE(text, ShopName(shop.settings()));
    VERIFY_LINE(text, kind + u"小票"_s);
    VERIFY_LINE(text, u"时间"_s, shop.clock().now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    VERIFY_LINE(text, u"操作员"_s, shop.context().currentOperator);
    VERIFY_LINE(text, u"会员"_s, stored.FieldText(1), stored.FieldText(2));
}

// A book taken back (or a debt paid) as stored: number and title, then date lent, days and rent.
void VerifyReturned(TestShop& shop, const QString& text, qint64 rental) {
    const ResultSet r = shop.db().Query(
        u"SELECT z.tsid, t.sm, z.jsrq, z.zjts, z.hjzj FROM zjk z JOIN tsk t ON t.tsid = z.tsid WHERE z.id = ?"_s,
        {rental});
    QVERIFY(!r.AtEnd());
    VERIFY_LINE(text, r.FieldText(1), r.FieldText(2));
    VERIFY_LINE(text, SqlDateText(r.ReadField(3).toDate()), r.FieldText(4), TwoDecimalText(r.Number(5)));
}

// The counter window with its driver, printing slips as the settings say.
class Counter : public DrivenWindow<RentalWindow> {
public:
    explicit Counter(TestShop& shop, const QString& member = QString())
        : DrivenWindow(shop, RentalWindow::Mode::Renting, member) {}
    void lend(const QString& member, const QString& book) {
        driver().typeAndEnter(u"会员编号"_s, member);
        driver().typeAndEnter(u"图书编号框"_s, book);
        press(u"租借按钮"_s);
    }
    // Ticks the rows of these books, chooses the way of paying and presses 结帐归还. The message is
    // the one of cash and 欠着先 unless another is given.
    void settle(const QStringList& books, const QString& payment, TestShop& shop,
                const QString& message = QString()) {
        const QAbstractItemModel* rows = window().findChild<QTreeView*>(u"超级列表框1"_s)->model();
        for (int r = 0; r < rows->rowCount(); ++r)
            if (books.contains(rows->index(r, 1).data().toString())) driver().tickRow(u"超级列表框1"_s, r);
        press(payment);
        shop.messages().expect(QMessageBox::Information,
                               !message.isEmpty() ? message
                                                  : u"退您"_s + text(u"押金标签"_s) + u" 元押金，请付"_s +
                                                        text(u"租金标签"_s) + u" 元租金！欢迎下次再来！"_s);
        press(u"归还按钮"_s);
    }
    void reprint() {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &window() ? focus : &window(), Qt::Key_P,
                        Qt::ControlModifier);
    }
};

qint64 RentalOf(TestShop& shop, const QString& book) {
    return qint64(shop.db().Query(u"SELECT max(id) FROM zjk WHERE tsid = ?"_s, {book}).Number());
}

double Deposit(TestShop& shop, qint64 rental) {
    return shop.db().Query(u"SELECT bsyj FROM zjk WHERE id = ?"_s, {rental}).Number();
}

}  // namespace

// The counter's slips: read back from the database after each rental and return, laid out for the
// paper chosen, printed when the settings say so and again with Ctrl+P.
class TestReceipts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void columnsOfText_data();
    void columnsOfText();
    void rollLinesStayWithinThePaper_data();
    void rollLinesStayWithinThePaper();
    void slipsShowTheStoredFiguresOfEveryTransaction();
    void printingOffPrintsNothingAndCtrlPReprints();
    void failedPrintLeavesTheTransactionDone();
    void slipsCarryTheRecordedTime();
};

void TestReceipts::initTestCase() {
    if (!HavePdfToText()) QSKIP("pdftotext (poppler-utils) is not installed");
}

void TestReceipts::columnsOfText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::newRow("digits") << u"B0012"_s << 5;
    QTest::newRow("Chinese") << u"三体"_s << 4;
    QTest::newRow("mixed") << u"第2部·上"_s << 8;
    QTest::newRow("full-width letters and punctuation") << u"ＡＢ，。"_s << 8;
    QTest::newRow("outside the basic plane") << u"\U00020000a"_s << 3;
    QTest::newRow("empty") << QString() << 0;
}

void TestReceipts::columnsOfText() {
    QFETCH(QString, text);
    QFETCH(int, columns);
    QCOMPARE(DisplayColumns(text), columns);
}

void TestReceipts::rollLinesStayWithinThePaper_data() {
    QTest::addColumn<int>("columns");
    QTest::newRow("58 mm") << 32;
    QTest::newRow("80 mm") << 48;
}

void TestReceipts::rollLinesStayWithinThePaper() {
    QFETCH(int, columns);
    const QString title = u"中华人民共和国名家散文精选集（第\U00020000卷）上下册合订本珍藏版"_s;
    Receipt receipt;
    receipt.kind = Receipt::Kind::Return;
    receipt.shopName = u"青岚阁书店城南路第二分店（靠近实验小学门口）"_s;
    receipt.when = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    receipt.operatorName = u"书店员工"_s;
    receipt.memberNumber = u"HY0000000001"_s;
    receipt.memberName = u"欧阳娜娜娜娜娜娜娜娜"_s;
    receipt.books = {{1, u"TS0000000001"_s, title, QDate(2025, 1, 1), 12345, 123456.75, 0, 0}};
    receipt.debts = {{2, u"TS2"_s, u"围城"_s, QDate(2026, 3, 1), 3, 1.5, 0, 0}};
    receipt.rentTotal = 123458.25;
    receipt.payment = PaymentChoice::Account;
    receipt.balanceAfter = 9.5;
    receipt.deposit = 5;

    const QStringList lines = ReceiptLines(receipt, columns);
    for (const QString& line : lines)
        QVERIFY2(DisplayColumns(line) <= columns,
                 qPrintable(u"%1 columns: "_s.arg(DisplayColumns(line)) + line));
    // Nothing is lost: the long title and name run on over the next lines, every figure is there in full.
    const QString all = lines.join(QString()).remove(u' ');
    QVERIFY2(all.contains(u"TS0000000001"_s + title), qPrintable(lines.join(u'\n')));
    for (const QString& figure : {u"2025-01-01"_s, u"12345"_s, u"123456.75"_s, u"123458.25"_s, u"9.50"_s,
                                  u"5.00"_s, u"欧阳娜娜娜娜娜娜娜娜"_s, u"帐户扣"_s})
        QVERIFY2(all.contains(figure), qPrintable(figure));
    // A character outside the basic plane is never cut in two.
    for (const QString& line : lines)
        QVERIFY(line.isEmpty() || (!line.back().isHighSurrogate() && !line.front().isLowSurrogate()));
}

void TestReceipts::slipsShowTheStoredFiguresOfEveryTransaction() {
    TestShop shop;
    shop.context().currentOperator = u"书店员工"_s;
    shop.settings().WriteSetting(SettingKeys::PrintSlips, u"1"_s);
    shop.settings().WriteSetting(SettingKeys::ShopName, u"书香小屋"_s);
    QVERIFY(shop.addMember(u"M001"_s, u"张三"_s, u"初级会员"_s, 20) > 0);
    const QStringList books{u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s};
    for (const QString& book : books) QVERIFY(shop.addBook(book, u"小说"_s + book, 0.5) > 0);
    ScriptedSlipPrinter& slips = shop.slips();

    // A rental on a 58 mm roll: the book's daily rent and deposit as stored.
    Counter counter(shop);
    counter.lend(u"M001"_s, u"B1"_s);
    QCOMPARE(slips.printed().size(), 1);
    QCOMPARE(slips.printed().last().slip.paper, SlipPaper::Roll58);
    QString text = slips.lastText();
    VerifyHead(shop, text, u"租书"_s, u"M001"_s);
    const ResultSet lent =
        shop.db().Query(u"SELECT jsrq, rzj, bsyj FROM zjk WHERE id = ?"_s, {RentalOf(shop, u"B1"_s)});
    VERIFY_LINE(text, u"B1"_s, u"小说B1"_s);
    VERIFY_LINE(text, SqlDateText(lent.ReadField(1).toDate()), TwoDecimalText(lent.Number(2)),
                TwoDecimalText(lent.Number(3)));
    VERIFY_LINE(text, u"收取押金"_s, TwoDecimalText(lent.Number(3)));
    for (const QString& book : books.mid(1)) counter.lend(u"M001"_s, book);
    QCOMPARE(slips.printed().size(), 4);

    // Three days on, one book back in cash on an 80 mm roll.
    shop.clock().advanceDays(3);
    shop.settings().WriteSetting(SettingKeys::SlipWidth, u"80"_s);
    Counter later(shop, u"M001"_s);
    const qint64 cash = RentalOf(shop, u"B1"_s);
    const double cashDeposit = Deposit(shop, cash);
    later.settle({u"B1"_s}, u"现金单选框"_s, shop);
    QCOMPARE(slips.printed().size(), 5);
    QCOMPARE(slips.printed().last().slip.paper, SlipPaper::Roll80);
    text = slips.lastText();
    VerifyHead(shop, text, u"还书结帐"_s, u"M001"_s);
    VerifyReturned(shop, text, cash);
    VERIFY_LINE(text, u"合计租金"_s,
                TwoDecimalText(shop.db().Query(u"SELECT hjzj FROM zjk WHERE id = ?"_s, {cash}).Number()));
    VERIFY_LINE(text, u"付款方式"_s, u"现金"_s);
    VERIFY_LINE(text, u"退还押金"_s, TwoDecimalText(cashDeposit));
    QVERIFY(!text.contains(u"帐户余额"_s));

    // Owed: the rent stays on the slate, the deposit still goes back.
    shop.settings().WriteSetting(SettingKeys::SlipWidth, u"58"_s);
    const qint64 owed = RentalOf(shop, u"B2"_s);
    const double owedDeposit = Deposit(shop, owed);
    later.settle({u"B2"_s}, u"欠帐单选框"_s, shop);
    text = slips.lastText();
    VerifyReturned(shop, text, owed);
    const QString owedRent =
        TwoDecimalText(shop.db().Query(u"SELECT hjzj FROM zjk WHERE id = ?"_s, {owed}).Number());
    VERIFY_LINE(text, u"付款方式"_s, u"欠着先"_s);
    VERIFY_LINE(text, u"欠租"_s, owedRent);
    VERIFY_LINE(text, u"退还押金"_s, TwoDecimalText(owedDeposit));
    QCOMPARE(shop.db().Query(u"SELECT qf FROM zjk WHERE id = ?"_s, {owed}).FieldText(1), u"未清"_s);

    // From the account on A4, two books and the debt together: the balance after as stored.
    shop.settings().WriteSetting(SettingKeys::SlipWidth, u"A4"_s);
    const qint64 b3 = RentalOf(shop, u"B3"_s), b4 = RentalOf(shop, u"B4"_s);
    const double deposits = Deposit(shop, b3) + Deposit(shop, b4);
    later.settle({u"B2"_s, u"B3"_s, u"B4"_s}, u"帐户单选框"_s, shop,
                 u"退您10.00 元押金，已从帐户扣 3.00 元租金，余额 17.00 元！欢迎下次再来！"_s);
    QCOMPARE(slips.printed().size(), 7);
    QCOMPARE(slips.printed().last().slip.paper, SlipPaper::A4);
    text = slips.lastText();
    VerifyHead(shop, text, u"还书结帐"_s, u"M001"_s);
    for (qint64 rental : {b3, b4, owed}) VerifyReturned(shop, text, rental);
    VERIFY_LINE(text, u"结清以前欠的租金："_s);
    const double total =
        shop.db().Query(u"SELECT sum(hjzj) FROM zjk WHERE id IN (?, ?, ?)"_s, {b3, b4, owed}).Number();
    VERIFY_LINE(text, u"合计租金"_s, TwoDecimalText(total));
    VERIFY_LINE(text, u"付款方式"_s, u"帐户扣"_s);
    const double balance = shop.db().Query(u"SELECT zfje FROM hyk WHERE hyid = 'M001'"_s).Number();
    QCOMPARE(balance, 20 - total);
    VERIFY_LINE(text, u"帐户余额"_s, TwoDecimalText(balance));
    VERIFY_LINE(text, u"退还押金"_s, TwoDecimalText(deposits));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestReceipts::printingOffPrintsNothingAndCtrlPReprints() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"李四"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    Counter counter(shop);
    // Nothing to reprint yet.
    shop.messages().expect(QMessageBox::Information, u"还没有可以重印的小票！"_s, QMessageBox::Ok, kPrompt);
    counter.reprint();
    QVERIFY(shop.slips().printed().isEmpty());
    QVERIFY(counter.driver().text(u"快捷键标签"_s).contains(u"Ctrl+P 重印小票"_s));

    // Off by default: the rental prints nothing, Ctrl+P prints its slip.
    counter.lend(u"M1"_s, u"B1"_s);
    QCOMPARE(shop.db().Query(u"SELECT count(*) FROM zjk"_s).Number(), 1.0);
    QVERIFY(shop.slips().printed().isEmpty());
    QVERIFY(counter.window().lastReceipt().has_value());
    counter.reprint();
    QCOMPARE(shop.slips().printed().size(), 1);
    const QString text = shop.slips().lastText();
    VERIFY_LINE(text, u"青岚阁书店"_s);  // no name set: the default
    VERIFY_LINE(text, u"租书小票"_s);
    VERIFY_LINE(text, u"B1"_s, u"围城"_s);
    // Again: the same slip.
    counter.reprint();
    QCOMPARE(shop.slips().printed().size(), 2);
    QCOMPARE(shop.slips().printed().at(1).slip.lines, shop.slips().printed().at(0).slip.lines);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestReceipts::failedPrintLeavesTheTransactionDone() {
    TestShop shop;
    shop.settings().WriteSetting(SettingKeys::PrintSlips, u"1"_s);
    QVERIFY(shop.addMember(u"M1"_s, u"李四"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    Counter counter(shop);
    shop.slips().failNext(u"打印机缺纸"_s);
    shop.messages().expect(
        QMessageBox::Warning,
        u"租借已经办好了，但是小票没有打印出来：打印机缺纸！检查好打印机以后可以按 Ctrl+P 重印。"_s,
        QMessageBox::Ok, kPrompt);
    counter.lend(u"M1"_s, u"B1"_s);
    QCOMPARE(shop.db().Query(u"SELECT cjh FROM tsk WHERE tsid = 'B1'"_s).FieldText(1), u"出借"_s);
    QCOMPARE(counter.window().listRows().size(), 1);
    counter.reprint();
    QCOMPARE(shop.slips().printed().size(), 2);
    VERIFY_LINE(shop.slips().lastText(), u"B1"_s, u"围城"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// A clock read at one moment and read again a second later: what a slip taken after the transaction
// would show if it asked the clock instead of the record.
class TickingClock final : public Clock {
public:
    explicit TickingClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override {
        const QDateTime now = m_now;
        m_now = m_now.addSecs(1);
        return now;
    }
    void advanceDays(int days) { m_now = m_now.addDays(days); }

private:
    mutable QDateTime m_now;
};

// Answers as the scripted message boxes do, noting how many slips had come out when each message came.
class SlipsAtEachMessage final : public MessageBoxes {
public:
    SlipsAtEachMessage(MessageBoxes& answers, const ScriptedSlipPrinter& slips)
        : m_answers(answers), m_slips(slips) {}
    Button show(QWidget* parent, Icon icon, const QString& title, const QString& text, Buttons buttons,
                Button defaultButton) override {
        slipsPrinted << m_slips.printed().size();
        return m_answers.show(parent, icon, title, text, buttons, defaultButton);
    }
    QList<int> slipsPrinted;

private:
    MessageBoxes& m_answers;
    const ScriptedSlipPrinter& m_slips;
};

// A slip shows the time the rental or the return was recorded (the till journal's), whenever it is
// printed or printed again, and it comes out before the message that ends the return.
void TestReceipts::slipsCarryTheRecordedTime() {
    TestShop shop;
    shop.settings().WriteSetting(SettingKeys::PrintSlips, u"1"_s);
    QVERIFY(shop.addMember(u"M1"_s, u"李四"_s, u"初级会员"_s, 20) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"围城"_s) > 0);
    TickingClock clock(QDateTime(shop.clock().today(), QTime(9, 30)));
    shop.context().clock = &clock;
    SlipsAtEachMessage messages(shop.messages(), shop.slips());
    shop.context().messages = &messages;
    auto recorded = [&](const QString& kind) {
        return shop.db()
            .Query(u"SELECT sj FROM syls WHERE lb = ? AND zjid = ?"_s, {kind, RentalOf(shop, u"B1"_s)})
            .FieldText(1);
    };

    Counter counter(shop);
    counter.lend(u"M1"_s, u"B1"_s);  // a deposit of 5.00 taken: the journal's 收押金
    const QString lentAt = recorded(u"收押金"_s);
    QVERIFY(!lentAt.isEmpty());
    VERIFY_LINE(shop.slips().lastText(), u"时间"_s, lentAt);
    clock.advanceDays(1);
    counter.reprint();
    VERIFY_LINE(shop.slips().lastText(), u"时间"_s, lentAt);

    counter.settle({u"B1"_s}, u"现金单选框"_s, shop);
    const QString returnedAt = recorded(u"现金租金"_s);
    QVERIFY(!returnedAt.isEmpty() && returnedAt != lentAt);
    QCOMPARE(shop.slips().printed().size(), 3);
    VERIFY_LINE(shop.slips().lastText(), u"时间"_s, returnedAt);
    QCOMPARE(messages.slipsPrinted, QList<int>{3});
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
