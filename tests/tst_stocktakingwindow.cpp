#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "catalogue/StockTaking.h"
#include "catalogue/gui/StockTakingWindow.h"
#include "data/Database.h"
#include "data/sheets/SheetReader.h"
#include "gui/FailureMessages.h"
#include "rentals/gui/RentalWindow.h"
#include "support/DrivenWindow.h"
#include "support/StorageFaults.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(StorageFaults::Fault)

namespace {

const QString kPrompt = u"提示信息："_s;
const QString kOk = u":/scan-ok.wav"_s;
const QString kCheck = u":/scan-check.wav"_s;

// A small shop: shelf A-01 holds 0001-1, 0001-2 围城, 0002-1 边城 (lent to M001 张三 on 2026-03-01, who also
// owes for 0005-1 returned unpaid), 0003-1 红楼梦 (lost), 0005-1 家, 0010-1 子夜; 0004-1 呐喊 stands on B-02.
void FillShop(TestShop& shop) {
    shop.context().currentOperator = u"书店员工"_s;
    struct Book {
        QString number, title, shelf;
    };
    const Book books[] = {
        {u"0001-1"_s, u"围城"_s, u"A-01"_s}, {u"0001-2"_s, u"围城"_s, u"A-01"_s},
        {u"0002-1"_s, u"边城"_s, u"A-01"_s}, {u"0003-1"_s, u"红楼梦"_s, u"A-01"_s},
        {u"0004-1"_s, u"呐喊"_s, u"B-02"_s}, {u"0005-1"_s, u"家"_s, u"A-01"_s},
        {u"0010-1"_s, u"子夜"_s, u"A-01"_s},
    };
    Database& db = shop.db();
    for (const Book& b : books) {
        QVERIFY(shop.addBook(b.number, b.title) > 0);
        QVERIFY(db.Execute(u"UPDATE tsk SET wz = ? WHERE tsid = ?"_s, {b.shelf, b.number}));
    }
    QVERIFY(db.Execute(u"UPDATE tsk SET cjh = ? WHERE tsid = ?"_s, {u"丢失"_s, u"0003-1"_s}));
    QVERIFY(shop.addMember(u"M001"_s, u"张三"_s) > 0);
    QVERIFY(shop.addRental(u"M001"_s, u"0002-1"_s, QDate(2026, 3, 1)) > 0);
    QVERIFY(db.Execute(u"INSERT INTO zjk (hyid, tsid, jsrq, hsrq, hf, qf) VALUES (?, ?, ?, ?, ?, ?)"_s,
                       {u"M001"_s, u"0005-1"_s, u"2026-02-20"_s, u"2026-02-25"_s, u"已还"_s, u"未清"_s}));
}

QString State(Database& db, const QString& number) {
    return db.Query(u"SELECT cjh FROM tsk WHERE tsid = ?"_s, {number}).FieldText(1);
}

// The stock-taking window on the test shop, driven by the names of its controls.
class Counting : public DrivenWindow<StockTakingWindow> {
public:
    explicit Counting(TestShop& shop) : DrivenWindow(shop), m_shop(shop) {}

    QTreeWidget* list(const QString& name) { return find<QTreeWidget>(name); }
    // Starts a stock-taking of one shelf, as the operator chooses it.
    void startShelf(const QString& shelf) {
        find<QComboBox>(u"盘点书架框"_s)->setEditText(shelf);
        press(u"开始盘点按钮"_s);
    }
    // Scans as the scanner does: the number typed into the scan box, then Enter.
    void scan(const QString& number) { driver().typeAndEnter(u"扫描框"_s, number); }
    // Each row of a list as its cells joined by blanks (the first `columns` of them).
    QStringList rows(const QString& name, int columns) {
        QStringList all;
        QTreeWidget* l = list(name);
        for (int r = 0; r < l->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c) cells << l->topLevelItem(r)->text(c);
            all << cells.join(u' ');
        }
        return all;
    }
    void tickMissing(const QString& number) {
        QTreeWidget* l = list(u"缺书列表"_s);
        for (int r = 0; r < l->topLevelItemCount(); ++r)
            if (l->topLevelItem(r)->text(0) == number) return driver().tickRow(u"缺书列表"_s, r);
        QFAIL(qPrintable(u"no missing row "_s + number));
    }
    void showPage(const QString& page) {
        auto* tabs = find<QTabWidget>(u"盘点页框"_s);
        tabs->setCurrentWidget(find<QWidget>(page));
    }

private:
    TestShop& m_shop;
};

qint64 Count(Database& db, const QString& sql, const QVariantList& values = {}) {
    return qint64(db.Query(sql, values).Number());
}

}  // namespace

class TestStockTakingWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scansOfAShelfAnswerEachKind();
    void closedAndReopenedItContinues();
    void missingListMarksTheTickedLost();
    void markingLostThatFailsMarksNone_data();
    void markingLostThatFailsMarksNone();
    void finishedOneIsListedExportedAndPrinted();
    void menuEntryOpensOneWindowAndReturnsOpenTheCounter();
};

// A stock-taking of shelf A-01 started from the window, and one copy of each kind scanned into the scan
// box: the answer's word and line, the sound, the box emptied and still in focus, every scan stored.
void TestStockTakingWindow::scansOfAShelfAnswerEachKind() {
    TestShop shop;
    FillShop(shop);
    Counting w(shop);
    w.startShelf(u"A-01"_s);
    QVERIFY(w.window().currentId() > 0);
    QCOMPARE(w.text(u"盘点标签"_s).contains(u"书架：A-01"_s), true);
    QVERIFY(w.box(u"扫描框"_s)->hasFocus());
    QSignalSpy returns(&w.window(), &StockTakingWindow::returnRequested);

    struct Step {
        QString typed, word, line, sound;
    };
    const Step steps[] = {
        {u"0001-1"_s, u"在架"_s, u"0001-1《围城》"_s, kOk},
        {u"0002-1"_s, u"应在外"_s, u"0002-1《边城》：记录是 M001 张三 在 2026年3月1日 借走的，还书没有登记"_s,
         kCheck},
        {u"0004-1"_s, u"位置不对"_s, u"0004-1《呐喊》，不在此书架（在 B-02）"_s, kCheck},
        {u" 0001-1"_s, u"重复扫描"_s, u"0001-1《围城》：10:00:00 已经扫描过（在架）"_s, kCheck},
        {u"9999-9"_s, u"无此书"_s, u"9999-9：没有这个编号的书"_s, kCheck},
        {u"0003-1"_s, u"已丢失"_s, u"0003-1《红楼梦》：记录是丢失的，已放回在库"_s, kCheck},
    };
    for (const Step& step : steps) {
        shop.sounds().clear();
        if (step.word == u"已丢失"_s)
            shop.messages().expect(QMessageBox::Question,
                                   u"图书［0003-1］《红楼梦》记为丢失，现在找到了。\n要把它放回在库吗？"_s,
                                   QMessageBox::Yes);
        w.scan(step.typed);
        QCOMPARE(w.text(u"扫描结果标签"_s), step.word);
        QCOMPARE(w.text(u"扫描说明标签"_s), step.line);
        QCOMPARE(shop.sounds().played(), QStringList{step.sound});
        QCOMPARE(w.text(u"扫描框"_s), QString());
        QVERIFY(w.box(u"扫描框"_s)->hasFocus());
        // The latest scan on top of the list.
        QCOMPARE(w.list(u"扫描列表"_s)->topLevelItem(0)->text(3), step.word);
        // 还书 only while the latest answer is a copy recorded as lent.
        QCOMPARE(w.find<QPushButton>(u"还书按钮"_s)->isEnabled(), step.word == u"应在外"_s);
        if (step.word == u"应在外"_s) {
            w.press(u"还书按钮"_s);
            QCOMPARE(returns.size(), 1);
            QCOMPARE(returns.first(), (QVariantList{u"M001"_s, u"0002-1"_s}));
        }
        shop.clock().advanceSeconds(5);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    const qint64 id = w.window().currentId();
    QCOMPARE(Count(shop.db(), u"SELECT COUNT(*) FROM pdjl WHERE pdid = ?"_s, {id}), qint64(std::size(steps)));
    QCOMPARE(State(shop.db(), u"0003-1"_s), u"在库"_s);  // put back
    QCOMPARE(State(shop.db(), u"0002-1"_s), u"出借"_s);  // a scan changes no copy
    // The tally as the scans went: 0001-2, 0005-1 and 0010-1 of the shelf's copies in stock not scanned.
    QCOMPARE(
        w.text(u"计数标签"_s),
        u"已扫描 4 本：在架 1，应在外 1，找回 1，位置不对 1；重复扫描 1，无此书 1；还有 3 本在库的没有扫描到"_s);
    // A double-click on the 应在外 row asks for the return too.
    const QTreeWidgetItem* lentRow =
        w.list(u"扫描列表"_s)->findItems(u"应在外"_s, Qt::MatchExactly, 3).value(0);
    QVERIFY(lentRow);
    Q_EMIT w.list(u"扫描列表"_s)->itemDoubleClicked(const_cast<QTreeWidgetItem*>(lentRow), 0);
    QCOMPARE(returns.size(), 2);
}

// A stock-taking outlives its window: reopened, the open one is offered, and continued it shows every scan
// and counts on.
void TestStockTakingWindow::closedAndReopenedItContinues() {
    TestShop shop;
    FillShop(shop);
    qint64 id = -1;
    {
        Counting w(shop);
        QVERIFY(!w.box(u"扫描框"_s)->isEnabled());  // nothing to scan into yet
        w.startShelf(u"A-01"_s);
        id = w.window().currentId();
        w.scan(u"0001-1"_s);
        shop.clock().advanceSeconds(3);
        w.scan(u"0004-1"_s);
        w.window().close();
    }
    shop.clock().advanceDays(1);
    Counting again(shop);
    QCOMPARE(again.window().currentId(), qint64(-1));
    auto* open = again.find<QComboBox>(u"继续盘点框"_s);
    QCOMPARE(open->count(), 1);
    QCOMPARE(open->currentText().startsWith(u"书架：A-01"_s), true);
    again.press(u"继续盘点按钮"_s);
    QCOMPARE(again.window().currentId(), id);
    QCOMPARE(again.rows(u"扫描列表"_s, 4), (QStringList{u"2026-03-10 10:00:03 0004-1 呐喊 位置不对"_s,
                                                        u"2026-03-10 10:00:00 0001-1 围城 在架"_s}));
    QVERIFY(again.box(u"扫描框"_s)->hasFocus());
    again.scan(u"0010-1"_s);
    QCOMPARE(
        again.text(u"计数标签"_s),
        u"已扫描 3 本：在架 2，应在外 0，找回 0，位置不对 1；重复扫描 0，无此书 0；还有 2 本在库的没有扫描到"_s);
    QCOMPARE(Count(shop.db(), u"SELECT COUNT(*) FROM pdjl WHERE pdid = ?"_s, {id}), qint64(3));
}

// The page 缺书 lists exactly the copies in stock on the shelf not scanned, with their last rental; two
// ticked are marked lost after a question, and the list reads again.
void TestStockTakingWindow::missingListMarksTheTickedLost() {
    TestShop shop;
    FillShop(shop);
    Counting w(shop);
    w.startShelf(u"A-01"_s);
    w.scan(u"0001-1"_s);
    w.showPage(u"缺书页"_s);
    QCOMPARE(w.rows(u"缺书列表"_s, 6), (QStringList{u"0001-2 围城 小说 A-01 没借出过 "_s,
                                                    u"0005-1 家 小说 A-01 2026年2月20日 M001 张三"_s,
                                                    u"0010-1 子夜 小说 A-01 没借出过 "_s}));

    // Nothing ticked: said so, nothing asked.
    shop.messages().expect(QMessageBox::Information, u"请先勾选要记为丢失的图书。"_s);
    w.press(u"记为丢失按钮"_s);
    w.tickMissing(u"0001-2"_s);
    w.tickMissing(u"0010-1"_s);
    // Asked, and answered No: nothing marked.
    shop.messages().expect(QMessageBox::Question, u"把勾选的 2 本图书记为丢失吗？"_s, QMessageBox::No);
    w.press(u"记为丢失按钮"_s);
    QCOMPARE(State(shop.db(), u"0001-2"_s), u"在库"_s);
    shop.messages().expect(QMessageBox::Question, u"把勾选的 2 本图书记为丢失吗？"_s, QMessageBox::Yes);
    shop.messages().expect(QMessageBox::Information, u"已把 2 本图书记为丢失。"_s);
    w.press(u"记为丢失按钮"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(State(shop.db(), u"0001-2"_s), u"丢失"_s);
    QCOMPARE(State(shop.db(), u"0010-1"_s), u"丢失"_s);
    QCOMPARE(State(shop.db(), u"0005-1"_s), u"在库"_s);
    QCOMPARE(w.rows(u"缺书列表"_s, 1), QStringList{u"0005-1"_s});
    QCOMPARE(w.text(u"计数标签"_s).endsWith(u"还有 1 本在库的没有扫描到；记为丢失 2 本"_s), true);
}

void TestStockTakingWindow::markingLostThatFailsMarksNone_data() {
    QTest::addColumn<StorageFaults::Fault>("fault");
    QTest::addColumn<bool>("lentMeanwhile");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("message");
    QTest::newRow("刚借出去")
        << StorageFaults::Fault::None << true << QMessageBox::Warning
        << u"图书［0010-1］已经不在库了（借出、丢失、删除或刚扫描到），一本也没有记为丢失。"
           "请刷新缺书清单再记。"_s;
    for (FailureKind kind : {FailureKind::DiskFull, FailureKind::ReadOnly})
        QTest::addRow("%s", kind == FailureKind::DiskFull ? "磁盘已满" : "只读")
            << (kind == FailureKind::DiskFull ? StorageFaults::Fault::DiskFull
                                              : StorageFaults::Fault::ReadOnly)
            << false << FailureKindIcon(kind) << FailureKindText(kind);
}

// Marking lost is all or nothing: a copy lent meanwhile, or a disk that takes no write, says so and
// leaves every ticked copy in stock.
void TestStockTakingWindow::markingLostThatFailsMarksNone() {
    QFETCH(StorageFaults::Fault, fault);
    QFETCH(bool, lentMeanwhile);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, message);
    TestShop shop;
    FillShop(shop);
    Counting w(shop);
    w.startShelf(u"A-01"_s);
    w.showPage(u"缺书页"_s);
    w.tickMissing(u"0001-2"_s);
    w.tickMissing(u"0010-1"_s);
    if (lentMeanwhile) QVERIFY(shop.addRental(u"M001"_s, u"0010-1"_s, QDate(2026, 3, 10)) > 0);
    StorageFaults::Inject(shop.db(), fault);
    shop.messages().expect(QMessageBox::Question, u"把勾选的 2 本图书记为丢失吗？"_s, QMessageBox::Yes);
    shop.messages().expect(icon, message);
    w.press(u"记为丢失按钮"_s);
    StorageFaults::Inject(shop.db(), StorageFaults::Fault::None);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(State(shop.db(), u"0001-2"_s), u"在库"_s);
    QCOMPARE(Count(shop.db(), u"SELECT COUNT(*) FROM pdjl"_s), qint64(0));
}

// 结束盘点 after a question; the finished one heads 历次盘点 with its counts, exports every row with the
// copies not found (read back from the CSV file) and prints an A4 sheet of the counts and what needs seeing
// to.
void TestStockTakingWindow::finishedOneIsListedExportedAndPrinted() {
    TestShop shop;
    FillShop(shop);
    Counting w(shop);
    w.startShelf(u"A-01"_s);
    for (const QString& number : {u"0001-1"_s, u"0001-2"_s, u"0002-1"_s, u"0004-1"_s, u"8888-1"_s}) {
        w.scan(number);
        shop.clock().advanceSeconds(4);
    }
    w.showPage(u"缺书页"_s);
    w.tickMissing(u"0010-1"_s);
    shop.messages().expect(QMessageBox::Question, u"把勾选的 1 本图书记为丢失吗？"_s, QMessageBox::Yes);
    shop.messages().expect(QMessageBox::Information, u"已把 1 本图书记为丢失。"_s);
    w.press(u"记为丢失按钮"_s);
    shop.messages().expect(
        QMessageBox::Question,
        u"还有 1 本在库的书没有扫描到，结束后记为未找到。\n结束这次盘点吗？结束以后不能再扫描。"_s,
        QMessageBox::Yes);
    shop.messages().expect(QMessageBox::Information, u"盘点已结束，结果在“历次盘点”里，可以导出或打印。"_s);
    w.press(u"结束盘点按钮"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(w.window().currentId(), qint64(-1));
    QVERIFY(!w.box(u"扫描框"_s)->isEnabled());
    QCOMPARE(w.find<QComboBox>(u"继续盘点框"_s)->count(), 0);
    QCOMPARE(w.find<QTabWidget>(u"盘点页框"_s)->currentWidget(), w.find<QWidget>(u"历次盘点页"_s));
    // 开始 结束 范围 操作员 扫描 在架 应在外 找回 位置不对 无此书 未找到 记丢失
    QCOMPARE(w.rows(u"历次盘点列表"_s, 12),
             QStringList{u"2026-03-10 10:00 2026-03-10 10:00 书架：A-01 书店员工 4 2 1 0 1 1 1 1"_s});

    const QString csv = shop.dir() + u"/盘点.csv"_s;
    shop.fileDialogs().expectExport(csv);
    shop.messages().expect(QMessageBox::Information,
                           u"已导出 7 行到 %1。"_s.arg(QDir::toNativeSeparators(csv)));
    w.press(u"导出按钮"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(shop.fileDialogs().calls().last().proposedName, u"盘点结果-2026-03-10.csv"_s);
    const Result<SheetTable> sheet = ReadSheet(csv);
    QVERIFY(sheet.ok());
    QStringList lines;
    for (qsizetype row = 0; row < sheet->rows.size(); ++row) {
        QStringList cells;
        for (int c = 0; c < 6; ++c) cells << sheet->cell(row, c).text;
        lines << cells.join(u'|');
    }
    QCOMPARE(lines, (QStringList{
                        u"图书编号|书名|图书类型|书架位置|结果|说明"_s,
                        u"0001-1|围城|小说|A-01|在架|"_s,
                        u"0001-2|围城|小说|A-01|在架|"_s,
                        u"0002-1|边城|小说|A-01|应在外|M001 张三 2026-03-01借出"_s,
                        u"0004-1|呐喊|小说|B-02|位置不对|不在此书架"_s,
                        u"8888-1||||无此书|"_s,
                        u"0010-1|子夜|小说|A-01|记丢失|"_s,
                        u"0005-1|家|小说|A-01|未找到|最后借出：2026年2月20日 M001 张三"_s,
                    }));

    if (!HavePdfToText()) QSKIP("pdftotext (poppler-utils) is needed to read the printed sheet back");
    w.press(u"打印按钮"_s);
    QCOMPARE(shop.slips().printed().size(), 1);
    QCOMPARE(shop.slips().printed().first().slip.paper, SlipPaper::A4);
    const QString text = shop.slips().lastText();
    QVERIFY2(text.contains(u"图书盘点结果"_s), qPrintable(text));
    QVERIFY2(HasLine(text, {u"盘点范围：书架：A-01"_s}), qPrintable(text));
    QVERIFY(HasLine(text, {u"0004-1"_s, u"呐喊"_s, u"B-02"_s, u"位置不对"_s}));
    QVERIFY(HasLine(text, {u"0005-1"_s, u"家"_s, u"A-01"_s, u"2026年2月20日"_s, u"M001 张三"_s}));
    QVERIFY(!text.contains(u"0001-2"_s));  // 在架: nothing to see to
}

// 数据管理 → 图书盘点: one window, not modal (asked again, it comes forward); its 还书 opens the member's
// rentals at the counter.
void TestStockTakingWindow::menuEntryOpensOneWindowAndReturnsOpenTheCounter() {
    TestShop shop;
    FillShop(shop);
    MainWindow main(shop.context());
    main.show();
    QAction* entry = main.commands()->menuEntry(u"图书盘点(&P)"_s);
    QVERIFY(entry);
    QVERIFY(!entry->icon().isNull());
    entry->trigger();
    auto* window = shop.windows().last<StockTakingWindow>();
    QVERIFY(window);
    QVERIFY(window->isVisible() && !window->isModal());
    entry->trigger();
    QCOMPARE(shop.windows().opened().size(), 2);
    QCOMPARE(shop.windows().opened().last().made, false);

    Q_EMIT window->returnRequested(u"M001"_s, u"0002-1"_s);
    QCOMPARE(shop.windows().opened().last().kind, u"RentalWindow"_s);
    QCOMPARE(shop.windows().opened().last().record, u"M001"_s);
    QVERIFY(shop.windows().last<RentalWindow>());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

QTEST_MAIN(TestStockTakingWindow)
#include "tst_stocktakingwindow.moc"
