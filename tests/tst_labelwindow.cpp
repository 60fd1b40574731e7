#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include "app/gui/CommandEntries.h"
#include "app/gui/MainWindow.h"
#include "catalogue/gui/BookWindow.h"
#include "data/Database.h"
#include "gui/LabelPainter.h"
#include "gui/LabelPrinter.h"
#include "gui/LabelWindow.h"
#include "lists/gui/ListModes.h"
#include "lists/gui/MainList.h"
#include "members/gui/MemberWindow.h"
#include "rentals/gui/RentalWindow.h"
#include "support/DrivenWindow.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPrompt = u"提示信息："_s;

// The label window on the test shop, shown and driven by the names of its controls.
class Labels : public DrivenWindow<LabelWindow> {
public:
    Labels(TestShop& shop, LabelUse use, const QStringList& numbers = {})
        : DrivenWindow(shop, use, numbers) {}

    QTreeWidget* list() { return find<QTreeWidget>(u"标签列表"_s); }
    QComboBox* layouts() { return find<QComboBox>(u"版式框"_s); }
    QSpinBox* spin(const QString& name) { return find<QSpinBox>(name); }
    QDoubleSpinBox* offset(const QString& name) { return find<QDoubleSpinBox>(name); }
    // Each row as "number title detail", without the blanks of an empty detail, and whether it is ticked.
    QStringList rows() {
        QStringList all;
        for (int r = 0; r < list()->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* row = list()->topLevelItem(r);
            QStringList cells;
            for (int c = 0; c < list()->columnCount(); ++c) cells << row->text(c);
            all << cells.join(u' ').trimmed() + (row->checkState(0) == Qt::Checked ? u""_s : u" (不打)"_s);
        }
        return all;
    }
    void chooseLayout(const QString& name) {
        const int at = layouts()->findText(name);
        if (at < 0) qFatal("no layout %s", qPrintable(name));
        layouts()->setCurrentIndex(at);
    }
    void listRange(const QString& first, const QString& last) {
        fill(u"起始编号框"_s, first);
        fill(u"结束编号框"_s, last);
        press(u"列出按钮"_s);
    }
};

QStringList Numbers(const QVector<LabelItem>& items) {
    QStringList numbers;
    for (const LabelItem& item : items) numbers << item.number;
    return numbers;
}

QString LayoutNamed(LabelUse use, bool roll) {
    for (const LabelLayout& layout : ShippedLabelLayouts()) {
        if (layout.use == use && layout.roll == roll) return layout.name;
    }
    qFatal("no shipped layout of that kind");
}

// A shop of two books (three copies of 0098, one of 0099, 0100-1 out on loan) and three members.
void AddBooksAndMembers(TestShop& shop) {
    for (const QString& copy : {u"0098-1"_s, u"0098-2"_s, u"0098-3"_s})
        QVERIFY(shop.addBook(copy, u"天龙八部"_s) > 0);
    QVERIFY(shop.addBook(u"0099-1"_s, u"射雕英雄传"_s) > 0);
    QVERIFY(shop.addBook(u"0100-1"_s, u"围城"_s) > 0);
    QVERIFY(shop.addMember(u"HY00007"_s, u"张三"_s, u"中级会员"_s) > 0);
    QVERIFY(shop.addMember(u"HY00008"_s, u"李四"_s) > 0);
    QVERIFY(shop.addMember(u"HY00009"_s, u"王五"_s, u"VIP会员"_s) > 0);
}

}  // namespace

class TestLabelWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithWhatItWasAskedFor();
    void listsARange_data();
    void listsARange();
    void printsTheRowsTickedAndRemembersTheLayout();
    void aPrintThatFailsOrIsCancelled();
    void warnsOfNumbersWithoutBars();
    void noPrinterOffersAPdfFile();
    void registeredCopiesAreLabelledScannedAndRented();
    void memberWindowPrintsTheCardsOfItsMembers();
    void menuEntriesOpenWithTheSelectedRows();
};

void TestLabelWindow::opensWithWhatItWasAskedFor() {
    TestShop shop;
    AddBooksAndMembers(shop);
    {
        // The copies asked for, in the order asked; a number that names no copy is left out.
        Labels books(shop, LabelUse::Books, {u"0099-1"_s, u"0098-2"_s, u"0098-9"_s});
        QCOMPARE(books.window().windowTitle(), u"打印标签"_s);
        QCOMPARE(books.rows(), (QStringList{u"0099-1 射雕英雄传"_s, u"0098-2 天龙八部"_s}));
        QCOMPARE(books.text(u"张数标签"_s), u"共 2 张标签，1 页"_s);
        QVERIFY(books.find<QLabel>(u"预览图"_s)->pixmap().width() > 0);
        // The layouts of books, the last used chosen; a sheet starts anywhere on it, a roll at its label.
        QCOMPARE(books.layouts()->currentText(), LastLabelLayout(shop.settings(), LabelUse::Books).name);
        QCOMPARE(books.layouts()->count(), LabelLayouts(shop.settings(), LabelUse::Books).size());
        const LabelLayout sheet = LastLabelLayout(shop.settings(), LabelUse::Books);
        QVERIFY(!sheet.roll);
        QCOMPARE(books.spin(u"起始行框"_s)->maximum(), sheet.rows);
        QCOMPARE(books.spin(u"起始列框"_s)->maximum(), sheet.columns);
        QVERIFY(books.spin(u"起始行框"_s)->isEnabled());
        books.spin(u"起始行框"_s)->setValue(sheet.rows);
        QCOMPARE(books.text(u"张数标签"_s), u"共 2 张标签，%1 页"_s.arg(sheet.columns > 1 ? 1 : 2));
        books.chooseLayout(LayoutNamed(LabelUse::Books, true));
        QVERIFY(!books.spin(u"起始行框"_s)->isEnabled());
        QVERIFY(!books.spin(u"起始列框"_s)->isEnabled());
        QCOMPARE(books.spin(u"起始行框"_s)->value(), 1);
        QCOMPARE(books.text(u"张数标签"_s), u"共 2 张标签，2 页"_s);
        QDoubleSpinBox* right = books.offset(u"水平偏移框"_s);
        QCOMPARE(right->decimals(), 1);
        QCOMPARE(right->singleStep(), 0.1);
        QCOMPARE(right->minimum(), -20.0);
        QCOMPARE(right->maximum(), 20.0);
        // Every caption, button and box on show is as wide as it asks to be.
        for (QWidget* widget : books.window().findChildren<QWidget*>()) {
            if (!widget->isVisible()) continue;
            if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
                !qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget))
                continue;
            QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), qPrintable(widget->objectName()));
        }
    }
    Labels cards(shop, LabelUse::Cards, {u"HY00009"_s, u"HY00007"_s});
    QCOMPARE(cards.window().windowTitle(), u"打印会员卡"_s);
    QCOMPARE(cards.rows(), (QStringList{u"HY00009 王五 VIP会员"_s, u"HY00007 张三 中级会员"_s}));
    QCOMPARE(cards.text(u"张数标签"_s), u"共 2 张会员卡，1 页"_s);
    QCOMPARE(cards.layouts()->count(), LabelLayouts(shop.settings(), LabelUse::Cards).size());
    QCOMPARE(cards.layouts()->currentText(), LastLabelLayout(shop.settings(), LabelUse::Cards).name);

    // Opened for nothing: an empty list, and the range to type.
    Labels empty(shop, LabelUse::Books);
    QCOMPARE(empty.rows(), QStringList());
    QCOMPARE(empty.text(u"张数标签"_s), u"没有勾上要打印的标签"_s);
    QCOMPARE(QApplication::focusWidget(), empty.find(u"起始编号框"_s));
    empty.driver().expectMessage(QMessageBox::Information, u"没有要打印的标签：请先列出，再勾上要打印的！"_s);
    empty.press(u"打印按钮"_s);
    QVERIFY(shop.labels().printed().isEmpty());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestLabelWindow::listsARange_data() {
    QTest::addColumn<bool>("cards");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("listed");  // the list afterwards
    QTest::addColumn<QString>("message");     // the information shown instead; empty for none

    const QStringList before{u"0100-1 围城"_s};  // what the window was opened with
    const QString badRange = u"请填好起始编号和结束编号，结束编号不能比起始编号小！"_s;
    QTest::newRow("两本书") << false << u"98"_s << u"0099"_s
                            << QStringList{u"0098-1 天龙八部"_s, u"0098-2 天龙八部"_s, u"0098-3 天龙八部"_s,
                                           u"0099-1 射雕英雄传"_s}
                            << QString();
    QTest::newRow("一本书") << false << u"0099"_s << u"0099"_s << QStringList{u"0099-1 射雕英雄传"_s}
                            << QString();
    QTest::newRow("倒过来") << false << u"0099"_s << u"0098"_s << before << badRange;
    QTest::newRow("没填完") << false << u"0098"_s << QString() << before << badRange;
    QTest::newRow("范围里没有书") << false << u"5000"_s << u"6000"_s << before << u"这个范围里没有图书！"_s;
    // Book 0010 has 10,001 copies (made by the test).
    QTest::newRow("太多了") << false << u"0010"_s << u"0010"_s << before
                            << u"这个范围里有10001本书，一次最多打印10000张标签，请把范围分小一些！"_s;
    QTest::newRow("会员") << true << u"HY00008"_s << u"HY00009"_s
                          << QStringList{u"HY00008 李四 初级会员"_s, u"HY00009 王五 VIP会员"_s} << QString();
    QTest::newRow("倒过来的会员") << true << u"HY00009"_s << u"HY00007"_s
                                  << QStringList{u"HY00007 张三 中级会员"_s} << badRange;
    QTest::newRow("范围里没有会员") << true << u"HY10000"_s << u"HY20000"_s
                                    << QStringList{u"HY00007 张三 中级会员"_s} << u"这个范围里没有会员！"_s;
}

// `列 出` replaces the list with every copy or member of the range, ticked; a range refused says why
// and leaves the list as it was.
void TestLabelWindow::listsARange() {
    QFETCH(bool, cards);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);
    TestShop shop;
    AddBooksAndMembers(shop);
    if (QString::fromUtf8(QTest::currentDataTag()) == u"太多了"_s) {
        // More copies of one book than one print takes.
        QVERIFY(shop.db().Execute(
            u"INSERT INTO tsk (tsid, sm, smpy, rkrq, lx, zj, dj) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10001) "
            "SELECT '0010-' || i, ?, 'ZS', ?, '小说', 0.5, 20 FROM n"_s,
            {u"字书"_s, QDate(2026, 1, 1)}));
        QCOMPARE(shop.db().Query(u"SELECT count(*) FROM tsk WHERE tsid LIKE '0010-%'"_s).Number(), 10001.0);
    }
    Labels labels(shop, cards ? LabelUse::Cards : LabelUse::Books, {cards ? u"HY00007"_s : u"0100-1"_s});
    if (!message.isEmpty())
        labels.driver().expectMessage(QMessageBox::Information, message, QMessageBox::Ok, kPrompt);
    labels.listRange(first, last);
    QCOMPARE(labels.rows(), listed);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestLabelWindow::printsTheRowsTickedAndRemembersTheLayout() {
    TestShop shop;
    AddBooksAndMembers(shop);
    const QString sheet = LabelLayouts(shop.settings(), LabelUse::Books).value(1).name;
    QVERIFY(sheet != LastLabelLayout(shop.settings(), LabelUse::Books).name);
    {
        Labels labels(shop, LabelUse::Books, {u"0098-1"_s, u"0098-2"_s, u"0098-3"_s});
        labels.chooseLayout(sheet);
        labels.spin(u"起始行框"_s)->setValue(2);
        labels.spin(u"起始列框"_s)->setValue(2);
        labels.offset(u"水平偏移框"_s)->setValue(1.5);
        labels.offset(u"垂直偏移框"_s)->setValue(-0.7);
        // The operator leaves the second copy out.
        labels.driver().tickRow(u"标签列表"_s, 1, false);
        QVERIFY(labels.text(u"张数标签"_s).startsWith(u"共 2 张标签，"_s));
        labels.press(u"打印按钮"_s);
        QVERIFY(labels.window().hasPrinted());
    }
    QCOMPARE(shop.labels().printed().size(), 1);
    const ScriptedLabelPrinter::Printed& printed = shop.labels().printed().first();
    QCOMPARE(Numbers(printed.job.items), (QStringList{u"0098-1"_s, u"0098-3"_s}));
    QCOMPARE(printed.job.layout.name, sheet);
    QCOMPARE(printed.job.placement.startRow, 2);
    QCOMPARE(printed.job.placement.startColumn, 2);
    QCOMPARE(printed.job.placement.offsetX, 1.5);
    QCOMPARE(printed.job.placement.offsetY, -0.7);
    QVERIFY(!printed.job.testPage);
    QCOMPARE(printed.job.shopName, u"青岚阁书店"_s);
    QVERIFY(QFileInfo(printed.pdfPath).size() > 0);
    if (HaveBarcodeReader()) {
        QStringList read = PdfBarcodes(printed.pdfPath);
        read.sort();
        QCOMPARE(read, (QStringList{u"0098-1"_s, u"0098-3"_s}));
    }

    // The next time the layout and its offset come back; the start is the sheet's first label again.
    Labels again(shop, LabelUse::Books);
    QCOMPARE(again.layouts()->currentText(), sheet);
    QCOMPARE(again.offset(u"水平偏移框"_s)->value(), 1.5);
    QCOMPARE(again.offset(u"垂直偏移框"_s)->value(), -0.7);
    QCOMPARE(again.spin(u"起始行框"_s)->value(), 1);
    QCOMPARE(again.spin(u"起始列框"_s)->value(), 1);
    // Another layout has an offset of its own.
    again.chooseLayout(LabelLayouts(shop.settings(), LabelUse::Books).value(0).name);
    QCOMPARE(again.offset(u"水平偏移框"_s)->value(), 0.0);

    // A test page: the frames of one sheet, with no labels, at the offset typed, which is then kept.
    again.offset(u"水平偏移框"_s)->setValue(-2.5);
    again.press(u"测试页按钮"_s);
    QCOMPARE(shop.labels().printed().size(), 2);
    const LabelJob test = shop.labels().printed().last().job;
    QVERIFY(test.testPage);
    QVERIFY(test.items.isEmpty());
    QCOMPARE(test.placement.offsetX, -2.5);
    QVERIFY(!again.window().hasPrinted());
    QCOMPARE(LastLabelPlacement(shop.settings(), test.layout).offsetX, -2.5);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Printed from the preview, the job prints and is remembered; a preview closed, or a print the printer
// did not take, is not. Only the printer's failure is said.
void TestLabelWindow::aPrintThatFailsOrIsCancelled() {
    TestShop shop;
    AddBooksAndMembers(shop);
    const LabelLayout card = LastLabelLayout(shop.settings(), LabelUse::Cards);
    Labels labels(shop, LabelUse::Cards, {u"HY00008"_s});
    labels.offset(u"水平偏移框"_s)->setValue(3.0);

    labels.press(u"预览按钮"_s);
    QCOMPARE(shop.labels().previews().size(), 1);
    QCOMPARE(Numbers(shop.labels().previews().first().items), QStringList{u"HY00008"_s});
    QVERIFY(shop.labels().printed().isEmpty());

    shop.labels().failNext(u"打印机缺纸"_s);
    labels.driver().expectMessage(QMessageBox::Warning, u"会员卡没有打印出来：打印机缺纸"_s, QMessageBox::Ok,
                                  u"出错信息："_s);
    labels.press(u"打印按钮"_s);
    QVERIFY(!labels.window().hasPrinted());
    QCOMPARE(LastLabelPlacement(shop.settings(), card).offsetX, 0.0);

    shop.labels().printFromNextPreview();
    labels.press(u"预览按钮"_s);
    QCOMPARE(shop.labels().previews().size(), 2);
    QCOMPARE(shop.labels().printed().size(), 2);
    QVERIFY(!shop.labels().printed().last().pdfPath.isEmpty());
    QVERIFY(labels.window().hasPrinted());
    QCOMPARE(LastLabelPlacement(shop.settings(), card).offsetX, 3.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// A number with a character Code 128 cannot carry prints as text: the operator is told which before.
void TestLabelWindow::warnsOfNumbersWithoutBars() {
    TestShop shop;
    AddBooksAndMembers(shop);
    QVERIFY(shop.addBook(u"甲乙-1"_s, u"无名书"_s) > 0);
    Labels labels(shop, LabelUse::Books, {u"0098-1"_s, u"甲乙-1"_s});
    const QString warning =
        u"这些编号里有条码装不下的字（如汉字），打印出来没有条码，只有文字：\n甲乙-1\n还要打印吗？"_s;
    labels.driver().expectMessage(QMessageBox::Warning, warning, QMessageBox::No, kPrompt);
    labels.press(u"打印按钮"_s);
    QVERIFY(shop.labels().printed().isEmpty());
    labels.driver().expectMessage(QMessageBox::Warning, warning, QMessageBox::Yes, kPrompt);
    labels.press(u"打印按钮"_s);
    QCOMPARE(shop.labels().printed().size(), 1);
    QCOMPARE(Numbers(shop.labels().printed().first().job.items), (QStringList{u"0098-1"_s, u"甲乙-1"_s}));
    // Left out, it is not named.
    labels.driver().tickRow(u"标签列表"_s, 1, false);
    labels.press(u"打印按钮"_s);
    QCOMPARE(shop.labels().printed().size(), 2);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The real printer on a machine without one: a print, or a print from the preview, asks whether to save
// a PDF file and names it through the file dialogs.
void TestLabelWindow::noPrinterOffersAPdfFile() {
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a printer");
    TestShop shop;
    AddBooksAndMembers(shop);
    SystemLabelPrinter printer(shop.messages(), shop.fileDialogs(), shop.modals(), shop.dir());
    LabelJob job;
    job.layout = LastLabelLayout(shop.settings(), LabelUse::Books);
    job.items = {{u"0098-1"_s, u"天龙八部"_s, QString()}, {u"0099-1"_s, u"射雕英雄传"_s, QString()}};
    job.shopName = u"青岚阁书店"_s;
    job.name = u"图书标签-1"_s;
    const QString question = u"没有找到打印机，标签没有打印出来。要把标签存成 PDF 文件吗？"_s;

    shop.messages().expect(QMessageBox::Question, question, QMessageBox::Yes);
    shop.fileDialogs().expectPdf(shop.dir() + u"/存的标签"_s);
    QVERIFY(printer.print(nullptr, job).ok());
    QCOMPARE(shop.fileDialogs().calls().value(0).proposedName, u"图书标签-1"_s);
    QCOMPARE(shop.fileDialogs().calls().value(0).startDir, shop.dir());
    QVERIFY(QFileInfo(shop.dir() + u"/存的标签.pdf"_s).size() > 0);
    if (HaveBarcodeReader()) {
        QStringList read = PdfBarcodes(shop.dir() + u"/存的标签.pdf"_s);
        read.sort();
        QCOMPARE(read, (QStringList{u"0098-1"_s, u"0099-1"_s}));
    }

    // No, or no name: cancelled, nothing written.
    shop.messages().expect(QMessageBox::Question, question, QMessageBox::No);
    QVERIFY(printer.print(nullptr, job).failedWith(LabelPrinter::Case::Cancelled));
    shop.messages().expect(QMessageBox::Question, question, QMessageBox::Yes);
    shop.fileDialogs().expectPdf(QString());
    QVERIFY(printer.print(nullptr, job).failedWith(LabelPrinter::Case::Cancelled));

    // The preview's print button asks the same, then closes the preview; closed without it, cancelled.
    shop.modals().expect([&](QDialog* dialog) {
        QVERIFY(qobject_cast<QPrintPreviewDialog*>(dialog));
        QAction* print = nullptr;
        for (QAction* action : dialog->findChildren<QAction*>()) {
            if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print")) print = action;
            if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Page setup"))
                QVERIFY(!action->isVisible());
        }
        QVERIFY(print);
        shop.messages().expect(QMessageBox::Question, question, QMessageBox::Yes);
        shop.fileDialogs().expectPdf(shop.dir() + u"/预览里印的"_s);
        print->trigger();
        QVERIFY(!dialog->isVisible());
    });
    QVERIFY(printer.preview(nullptr, job).ok());
    QVERIFY(QFileInfo(shop.dir() + u"/预览里印的.pdf"_s).size() > 0);
    shop.modals().expect([](QDialog* dialog) { dialog->reject(); });
    QVERIFY(printer.preview(nullptr, job).failedWith(LabelPrinter::Case::Cancelled));
    QCOMPARE(QDir(shop.dir()).entryList({u"*.pdf"_s}), (QStringList{u"存的标签.pdf"_s, u"预览里印的.pdf"_s}));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// At the counter: three copies of book 0098 are registered, their labels printed from the book window,
// and the barcode read back from the paper rents copy 2 to a member who already has books out and owes
// for one, as the scanner types it.
void TestLabelWindow::registeredCopiesAreLabelledScannedAndRented() {
    if (!HaveBarcodeReader()) QSKIP("pdftoppm (poppler-utils) and zbarimg (zbar-tools) are needed");
    TestShop shop;
    shop.context().currentOperator = u"书店员工"_s;
    QStringList decoded;
    {
        DrivenWindow<BookWindow> books(shop, BookWindow::Mode::Add, QString());
        QVERIFY(!books.find(u"打印标签按钮"_s)->isEnabled());
        books.fill(u"图书编号框"_s, u"0098"_s);
        books.fill(u"变量框1"_s, u"1"_s);
        books.fill(u"变量框2"_s, u"3"_s);
        books.fill(u"书名框"_s, u"天龙八部"_s);
        books.driver().expectMessage(QMessageBox::Information, u"图书添加成功！恭喜！恭喜！"_s);
        books.press(u"添加"_s);
        QVERIFY(books.find(u"打印标签按钮"_s)->isEnabled());
        shop.modals().expect([&](QDialog* dialog) {
            auto* labels = qobject_cast<LabelWindow*>(dialog);
            QVERIFY(labels);
            QCOMPARE(labels->use(), LabelUse::Books);
            QCOMPARE(Numbers(labels->currentJob().items),
                     (QStringList{u"0098-1"_s, u"0098-2"_s, u"0098-3"_s}));
            labels->findChild<QPushButton*>(u"打印按钮"_s)->click();
            labels->findChild<QPushButton*>(u"退出按钮"_s)->click();
        });
        books.press(u"打印标签按钮"_s);
        QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    }
    QCOMPARE(shop.labels().printed().size(), 1);
    decoded = PdfBarcodes(shop.labels().printed().first().pdfPath);
    decoded.sort();
    QCOMPARE(decoded, (QStringList{u"0098-1"_s, u"0098-2"_s, u"0098-3"_s}));

    // The member has two books out and owes the rent of a third, brought back.
    QVERIFY(shop.addMember(u"HY001"_s, u"张三"_s, u"初级会员"_s, 10) > 0);
    for (const QString& book : {u"HB01"_s, u"HB02"_s, u"HB03"_s})
        QVERIFY(shop.addBook(book, u"书"_s + book) > 0);
    const QDate lent = shop.clock().today().addDays(-3);
    QVERIFY(shop.addRental(u"HY001"_s, u"HB01"_s, lent) > 0);
    QVERIFY(shop.addRental(u"HY001"_s, u"HB02"_s, lent) > 0);
    const qint64 owed = shop.addRental(u"HY001"_s, u"HB03"_s, lent.addDays(-7));
    QVERIFY(shop.db().Execute(u"UPDATE zjk SET hf = '已还', zjts = 7, hjzj = 3.5 WHERE id = ?"_s, {owed}));
    QVERIFY(shop.db().Execute(u"UPDATE tsk SET cjh = '在库' WHERE tsid = 'HB03'"_s));

    DrivenWindow<RentalWindow> counter(shop, RentalWindow::Mode::Renting, QString());
    counter.driver().typeAndEnter(u"会员编号"_s, u"HY001"_s);
    QCOMPARE(counter.text(u"姓名框"_s), u"张三"_s);
    // The scanner types the label's number into the book box and presses Enter.
    QLineEdit* bookBox = counter.box(u"图书编号框"_s);
    QCOMPARE(QApplication::focusWidget(), bookBox);
    bookBox->setText(decoded.at(1));
    QTest::keyClick(bookBox, Qt::Key_Return);
    QCOMPARE(counter.text(u"书名框"_s), u"天龙八部"_s);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"租借按钮"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(
        shop.db()
            .Query(u"SELECT count(*) FROM zjk WHERE hyid = 'HY001' AND tsid = '0098-2' AND hf = '未还'"_s)
            .Number(),
        1.0);
    QCOMPARE(shop.db().Query(u"SELECT cjh FROM tsk WHERE tsid = '0098-2'"_s).FieldText(1), u"出借"_s);
    QCOMPARE(
        shop.db().Query(u"SELECT count(*) FROM tsk WHERE cjh = '出借' AND tsid LIKE '0098-%'"_s).Number(),
        1.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// 打印会员卡 lists the members added in the window whose cards have not been printed from it, in the
// order added; once printed, the next member starts a new set.
void TestLabelWindow::memberWindowPrintsTheCardsOfItsMembers() {
    TestShop shop;
    DrivenWindow<MemberWindow> members(shop, MemberWindow::Mode::Add, QString());
    QVERIFY(!members.find(u"打印会员卡按钮"_s)->isEnabled());
    auto add = [&](const QString& number, const QString& name) {
        members.fill(u"会员编号框"_s, number);
        members.fill(u"姓名框"_s, name);
        members.driver().expectMessage(QMessageBox::Information, u"会员添加成功"_s);
        members.press(u"添加"_s);
    };
    auto printCards = [&](const QStringList& expected, bool print) {
        shop.modals().expect([&, expected, print](QDialog* dialog) {
            auto* cards = qobject_cast<LabelWindow*>(dialog);
            QVERIFY(cards);
            QCOMPARE(cards->use(), LabelUse::Cards);
            QCOMPARE(Numbers(cards->currentJob().items), expected);
            if (print) cards->print();
            cards->reject();
        });
        members.press(u"打印会员卡按钮"_s);
    };
    add(u"HY00001"_s, u"张三"_s);
    QVERIFY(members.find(u"打印会员卡按钮"_s)->isEnabled());
    add(u"HY00002"_s, u"李四"_s);
    printCards({u"HY00001"_s, u"HY00002"_s}, false);
    printCards({u"HY00001"_s, u"HY00002"_s}, true);
    printCards({u"HY00001"_s, u"HY00002"_s}, false);  // printed again, as after a jam
    add(u"HY00003"_s, u"王五"_s);
    printCards({u"HY00003"_s}, true);
    QCOMPARE(shop.labels().printed().size(), 2);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    DrivenWindow<MemberWindow> modify(shop, MemberWindow::Mode::Modify, u"HY00001"_s);
    QVERIFY(!modify.find(u"打印会员卡按钮"_s)->isVisible());
    DrivenWindow<BookWindow> book(shop, BookWindow::Mode::Add, QString());
    QVERIFY(book.find(u"打印标签按钮"_s)->isVisible());
}

// 数据管理 → 打印标签… and 打印会员卡…: the rows selected in the book or member list come listed; from
// another list, or with nothing selected, the window opens empty.
void TestLabelWindow::menuEntriesOpenWithTheSelectedRows() {
    TestShop shop;
    AddBooksAndMembers(shop);
    MainWindow window(shop.context());
    window.show();
    window.resize(1000, 700);
    QAction* labels = window.commands()->menuEntry(u"打印标签…(&B)"_s);
    QAction* cards = window.commands()->menuEntry(u"打印会员卡…(&K)"_s);
    QVERIFY(labels && cards);
    QVERIFY(!labels->icon().isNull() && !cards->icon().isNull());
    auto opens = [&](QAction* entry, LabelUse use, const QStringList& listed) {
        shop.modals().expect([&, use, listed](QDialog* dialog) {
            auto* w = qobject_cast<LabelWindow*>(dialog);
            QVERIFY(w);
            QCOMPARE(w->use(), use);
            QCOMPARE(Numbers(w->currentJob().items), listed);
            w->reject();
        });
        entry->trigger();
        QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    };
    // Selected with Ctrl: several rows, in the list's order.
    window.lists()->ShowBookList();
    MainList* list = window.mainList();
    auto rowOf = [list](const QString& key) -> QTreeWidgetItem* {
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            if (MainList::rowKey(list->topLevelItem(r)) == key) return list->topLevelItem(r);
        qFatal("no row %s", qPrintable(key));
    };
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    for (const QString& key : {u"0099-1"_s, u"0098-2"_s}) {
        QTreeWidgetItem* row = rowOf(key);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(row).center());
    }
    QCOMPARE(list->selectedItems().size(), 2);
    const QStringList selected =
        list->indexOfTopLevelItem(rowOf(u"0098-2"_s)) < list->indexOfTopLevelItem(rowOf(u"0099-1"_s))
            ? QStringList{u"0098-2"_s, u"0099-1"_s}
            : QStringList{u"0099-1"_s, u"0098-2"_s};
    opens(labels, LabelUse::Books, selected);
    opens(cards, LabelUse::Cards, {});  // the book list's rows are no members

    window.lists()->ShowMemberList();
    list->clearSelection();
    opens(cards, LabelUse::Cards, {});
    rowOf(u"HY00008"_s)->setSelected(true);
    opens(cards, LabelUse::Cards, {u"HY00008"_s});
}

QTEST_MAIN(TestLabelWindow)
#include "tst_labelwindow.moc"
