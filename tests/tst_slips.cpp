/*
 * Tests the slip-printing code by printing slips to PDF files and reading them back. PrintToPdf
 * prints a Slip through PrintSlip, PdfInfo reads the page count and first page size with pdfinfo,
 * and PdfText reads the text. The roll and A4 cases check the paper size, page count and text of
 * those files. The last case drives SystemSlipPrinter through scripted message boxes and file
 * dialogs when no printer is present, covering saved, declined and unwritable outcomes.
 */
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "gui/SlipPrinter.h"
#include "support/ScriptedSlipPrinter.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

namespace {

// A count of 0 and an empty size mean pdfinfo gave nothing readable, so the size checks fail
// instead of passing by default.
struct PdfPages {
    int count = 0;
    QSizeF sizeMm;  // of the first page
};

// The page count and first page size of a PDF, as pdfinfo reads them.
PdfPages PdfInfo(const QString& path) {
    QProcess process;
    process.start(u"pdfinfo"_s, {path});
    process.waitForFinished(30000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    PdfPages pages;
    const QRegularExpressionMatch count = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info);
    if (count.hasMatch()) pages.count = count.captured(1).toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s).match(info);
    // Points are 1/72 inch and an inch is 25.4 mm, so 595.28 x 841.89 pts becomes about 210 x 297
    // mm, which is A4.
    if (size.hasMatch())
        pages.sizeMm = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()) * 25.4 / 72;
    return pages;
}

QString PrintToPdf(const QString& dir, const Slip& slip, QString* error = nullptr) {
    const QString path = dir + u"/out.pdf"_s;
    // Each test prints to the same out.pdf several times, so the old file is removed first to keep
    // it from being read as the new one.
    QFile::remove(path);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const Result<> printed = PrintSlip(printer, slip);
    // The path is returned even when printing fails; the reason is logged and, if asked for,
    // passed back, so the later PDF checks fail on a missing or stale file.
    const QString why = printed.ok() ? QString() : printed.failure().reason;
    if (!printed.ok()) qWarning("%s", qPrintable(why));
    if (error) *error = why;
    return path;
}

}  // namespace

// The printing seam: the paper of a setting, a roll slip as wide as its paper and as long as its lines,
// an A4 slip over as many sheets as it needs, and the PDF file offered when there is no printer.
class TestSlips : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void paperOfASetting_data();
    void paperOfASetting();
    void rollIsAsWideAsItsPaperAndAsLongAsItsLines_data();
    void rollIsAsWideAsItsPaperAndAsLongAsItsLines();
    void sheetSpreadsOverPages();
    void withoutAPrinterTheSlipCanBeSavedAsPdf();
};

void TestSlips::initTestCase() {
    // Skips every case here, because each one reads slip text back through PdfText.
    if (!HavePdfToText()) QSKIP("pdftotext (poppler-utils) is not installed");
}

void TestSlips::paperOfASetting_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<SlipPaper>("paper");
    QTest::addColumn<int>("columns");
    // Blanks around the stored text are ignored and A4 matches in either case; a missing or
    // unknown width such as 76 falls back to the 58 mm roll with 32 columns, while A4 has no
    // column count (0).
    QTest::newRow("58") << u"58"_s << SlipPaper::Roll58 << 32;
    QTest::newRow("80 with blanks") << u" 80 "_s << SlipPaper::Roll80 << 48;
    QTest::newRow("A4") << u"A4"_s << SlipPaper::A4 << 0;
    QTest::newRow("a4") << u"a4"_s << SlipPaper::A4 << 0;
    QTest::newRow("missing") << QString() << SlipPaper::Roll58 << 32;
    QTest::newRow("other width") << u"76"_s << SlipPaper::Roll58 << 32;
}

void TestSlips::paperOfASetting() {
    QFETCH(QString, stored);
    QFETCH(SlipPaper, paper);
    QFETCH(int, columns);
    QCOMPARE(SlipPaperFromText(stored), paper);
    QCOMPARE(SlipColumns(paper), columns);
    // Writing a paper to text and reading it back must give the same paper.
    QCOMPARE(SlipPaperFromText(SlipPaperText(paper)), paper);
}

void TestSlips::rollIsAsWideAsItsPaperAndAsLongAsItsLines_data() {
    QTest::addColumn<SlipPaper>("paper");
    QTest::addColumn<double>("widthMm");
    QTest::newRow("58 mm") << SlipPaper::Roll58 << 58.0;
    QTest::newRow("80 mm") << SlipPaper::Roll80 << 80.0;
}

void TestSlips::rollIsAsWideAsItsPaperAndAsLongAsItsLines() {
    QFETCH(SlipPaper, paper);
    QFETCH(double, widthMm);
    QTemporaryDir dir;
    const int columns = SlipColumns(paper);
    // A full line of digits and one of Chinese characters (two columns each) print whole.
    QString digits;
    // Cycles through the digits from 1 to 0, so 32 columns give 12345678901234567890123456789012.
    for (int c = 0; c < columns; ++c) digits += QChar(u'0' + (c + 1) % 10);
    // Each Chinese character takes two columns, so columns/2 characters fill the line exactly: 15
    // copies of 书 plus 止 for 32 columns; the different last character shows the line was not cut
    // short.
    const QString chinese = QString(columns / 2 - 1, u'书') + u"止"_s;
    Slip slip{paper, {u"青岚阁书店"_s, digits, chinese}, QString(), u"小票"_s};
    const PdfPages shortSlip = PdfInfo(PrintToPdf(dir.path(), slip));
    QCOMPARE(shortSlip.count, 1);
    QVERIFY2(qAbs(shortSlip.sizeMm.width() - widthMm) < 0.5,
             qPrintable(QString::number(shortSlip.sizeMm.width())));
    const QString text = PdfText(dir.path() + u"/out.pdf"_s);
    QVERIFY2(text.contains(digits), qPrintable(text));
    QVERIFY2(text.contains(chinese), qPrintable(text));

    // Forty lines more: one page still, longer by about forty lines.
    for (int i = 0; i < 40; ++i) slip.lines << u"行%1"_s.arg(i);
    const PdfPages longSlip = PdfInfo(PrintToPdf(dir.path(), slip));
    QCOMPARE(longSlip.count, 1);
    // The paper grows with the lines, so the extra height divided by the 40 added lines gives the
    // height of one printed line, which must be between 2 and 6 mm.
    const double lineMm = (longSlip.sizeMm.height() - shortSlip.sizeMm.height()) / 40;
    QVERIFY2(lineMm > 2 && lineMm < 6, qPrintable(QString::number(lineMm)));
    QVERIFY(PdfText(dir.path() + u"/out.pdf"_s).contains(u"行39"_s));
}

void TestSlips::sheetSpreadsOverPages() {
    QTemporaryDir dir;
    QString html = u"<h2>青岚阁书店</h2><table>"_s;
    // 150 table rows are far more than one A4 sheet holds; the total 5662.5 is 0.5 times the sum
    // of 1 through 150.
    for (int r = 1; r <= 150; ++r) html += u"<tr><td>第%1行</td><td>%2</td></tr>"_s.arg(r).arg(r * 0.5);
    html += u"</table><p>合计 5662.5</p>"_s;
    const PdfPages pages = PdfInfo(PrintToPdf(dir.path(), {SlipPaper::A4, {}, html, u"小票"_s}));
    QVERIFY2(pages.count >= 3, qPrintable(QString::number(pages.count)));
    // The page must be A4, 210 x 297 mm, within 1 mm.
    QVERIFY(qAbs(pages.sizeMm.width() - 210) < 1 && qAbs(pages.sizeMm.height() - 297) < 1);
    const QString text = PdfText(dir.path() + u"/out.pdf"_s);
    for (const QString& piece : {u"青岚阁书店"_s, u"第1行"_s, u"第75行"_s, u"第150行"_s, u"合计 5662.5"_s})
        QVERIFY2(text.contains(piece), qPrintable(piece));
}

void TestSlips::withoutAPrinterTheSlipCanBeSavedAsPdf() {
    // The PDF offer only appears when there is no printer, so a machine with one cannot run this
    // case.
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a printer");
    TestShop shop;
    SystemSlipPrinter printer(shop.messages(), shop.fileDialogs(), shop.dir());
    const Slip slip{SlipPaper::Roll58, {u"青岚阁书店"_s, u"合计 3.50"_s}, QString(), u"小票-1"_s};
    const QString question = u"没有找到打印机，小票没有打印出来。要把小票存成 PDF 文件吗？"_s;

    // Saved under the name typed, ".pdf" added.
    shop.messages().expect(QMessageBox::Question, question, QMessageBox::Yes);
    shop.fileDialogs().expectPdf(shop.dir() + u"/存的小票"_s);
    QVERIFY(printer.print(nullptr, slip).ok());
    // The dialog proposes the slip's title as the file name.
    QCOMPARE(shop.fileDialogs().calls().value(0).proposedName, u"小票-1"_s);
    QVERIFY(PdfText(shop.dir() + u"/存的小票.pdf"_s).contains(u"合计 3.50"_s));

    // No, or no name: nothing is written.
    shop.messages().expect(QMessageBox::Question, question, QMessageBox::No);
    QVERIFY(printer.print(nullptr, slip).failedWith(SlipPrinter::Case::Cancelled));
    shop.messages().expect(QMessageBox::Question, question, QMessageBox::Yes);
    shop.fileDialogs().expectPdf(QString());
    QVERIFY(printer.print(nullptr, slip).failedWith(SlipPrinter::Case::Cancelled));
    // Neither the refusal nor the empty name wrote a file, so only the first save is on disk.
    QCOMPARE(QDir(shop.dir()).entryList({u"*.pdf"_s}), QStringList{u"存的小票.pdf"_s});

    // A file that cannot be written is a failure with its reason.
    shop.messages().expect(QMessageBox::Question, question, QMessageBox::Yes);
    shop.fileDialogs().expectPdf(shop.dir() + u"/没有的文件夹/小票.pdf"_s);
    const Result<> failed = printer.print(nullptr, slip);
    QVERIFY(failed.failedWith(SlipPrinter::Case::NotPrinted));
    // The failure carries a reason that is not empty.
    QVERIFY(!failed.failure().values.value(0).toString().isEmpty());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

QTEST_MAIN(TestSlips)
#include "tst_slips.moc"
