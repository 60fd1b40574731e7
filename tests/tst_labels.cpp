/*
 * Tests the label and member-card printing code end to end. Each layout is rendered to 300 dpi
 * images and also printed to PDF, and the barcodes are read back with the zbarimg tool and
 * compared with the numbers sent; PDF pages are first rasterised with pdftoppm. Pixel checks build
 * a mask of the placed label rectangles and require every dark pixel to fall inside it. Other
 * tests cover Code 128 encoding, where labels land on a sheet, storing and refusing custom
 * layouts, remembering the last layout and offset, and picking book and member numbers by range or
 * by name. The helpers write their images into the temporary directory each test passes in,
 * overwriting earlier files.
 */
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "catalogue/BookLabels.h"
#include "catalogue/BookRecords.h"
#include "data/labels/Barcode.h"
#include "data/labels/LabelLayouts.h"
#include "gui/LabelPainter.h"
#include "gui/LabelPrinter.h"
#include "members/MemberCards.h"
#include "support/ScriptedSlipPrinter.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

// Lets QFETCH and QTest::addColumn carry these value types in data-driven rows.
Q_DECLARE_METATYPE(LabelPlacement)
Q_DECLARE_METATYPE(LabelLayout)

namespace {

// True when the program is found on the PATH.
bool Have(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The codes zbarimg reads in a picture, sorted ("0098-1", …); only Code 128 is expected.
QStringList DecodePng(const QString& path) {
    // With -q zbarimg prints one "TYPE:data" line per symbol. If it times out after 60 s or finds
    // nothing, the list is empty, so the caller's comparison fails rather than hangs.
    QProcess process;
    process.start(u"zbarimg"_s, {u"-q"_s, path});
    process.waitForFinished(60000);
    QStringList codes;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Lines come back in the tool's order; callers sort them before comparing.
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) codes << line.trimmed();
    return codes;
}

QStringList Decode(const QImage& image, const QString& dir) {
    const QString path = dir + u"/page.png"_s;
    // A failed save yields an entry no expected list contains, so the test fails visibly instead
    // of decoding a stale page.png.
    if (!image.save(path)) return {u"(not saved)"_s};
    return DecodePng(path);
}

// Every page of a PDF at 300 dpi, read by zbarimg.
QStringList DecodePdf(const QString& pdf, const QString& dir) {
    // pdftoppm names its pages from this prefix, so the filter below finds exactly its output.
    const QString prefix = dir + u"/pdfpage"_s;
    // Page images from an earlier PDF in the same directory are removed first; otherwise they
    // would be decoded again and add extra codes.
    for (const QString& old : QDir(dir).entryList({u"pdfpage*.png"_s})) QFile::remove(dir + u'/' + old);
    QProcess process;
    process.start(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-png"_s, pdf, prefix});
    process.waitForFinished(120000);
    QStringList codes;
    // Pages are visited by file name, but the caller sorts the combined codes anyway.
    for (const QString& page : QDir(dir).entryList({u"pdfpage*.png"_s}, QDir::Files, QDir::Name))
        codes << DecodePng(dir + u'/' + page);
    return codes;
}

QStringList Expected(const QVector<LabelItem>& items) {
    QStringList codes;
    // The "CODE-128:" prefix matches zbarimg's output format, so a symbol of another type would
    // not match.
    for (const LabelItem& item : items) codes << u"CODE-128:"_s + item.number;
    codes.sort();
    return codes;
}

Result<> PrintPdf(const LabelJob& job, const QString& path) {
    // Writes straight to a PDF file through the same PrintLabels path a real printer uses.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintLabels(printer, job);
}

LabelLayout Shipped(const QString& name) {
    for (const LabelLayout& layout : ShippedLabelLayouts()) {
        // Names are matched exactly, case included.
        if (layout.name == name) return layout;
    }
    // qFatal aborts the whole test binary, so a renamed shipped layout stops the run instead of
    // failing one row.
    qFatal("no shipped layout %s", qPrintable(name));
}

// The dark pixels of a page outside the rectangles (millimetres, grown by `slackMm`), and inside them.
struct DarkPixels {
    // Dark pixels not covered by any grown rectangle; every test expects this to be zero.
    qint64 outside = 0;
    // Dark pixels under the mask; a positive count shows something was drawn.
    qint64 inside = 0;
};

DarkPixels CountDark(const QImage& page, const QVector<QRectF>& rects, double slackMm, int dpi) {
    // The mask starts all black (0) and only the label areas are painted white, so a non-zero mask
    // byte means inside.
    QImage mask(page.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        // Scaling by dpi/25.4 lets the rectangles be given in millimetres. At 300 dpi that is
        // about 11.81 px per mm, so 0.2 mm of slack is about 2.4 px.
        painter.scale(dpi / 25.4, dpi / 25.4);
        for (const QRectF& rect : rects)
            painter.fillRect(rect.adjusted(-slackMm, -slackMm, slackMm, slackMm), Qt::white);
    }
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    DarkPixels dark;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* pixels = gray.constScanLine(y);
        const uchar* inside = mask.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            // Grey 160 or above counts as paper, so light anti-aliasing at the edges is ignored.
            if (pixels[x] >= 160) continue;
            (inside[x] ? dark.inside : dark.outside)++;
        }
    }
    return dark;
}

// Default placement starts at the first label with no offset.
LabelJob JobOf(const LabelLayout& layout, const QVector<LabelItem>& items, LabelPlacement placement = {}) {
    LabelJob job;
    job.layout = layout;
    job.placement = placement;
    job.items = items;
    job.shopName = u"青岚阁书店"_s;
    job.name = u"标签"_s;
    return job;
}

}  // namespace

// The shop's barcode labels and members' cards: the layouts and where labels go on them, the barcodes read
// back from the printed pages, the labels and cards of a range of numbers.
class TestLabels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fails the run early if zbarimg or pdftoppm is missing, since every readback below depends on
    // them.
    void initTestCase();
    void code128Bars();
    void everyLayoutPrintsReadableCodes_data();
    void everyLayoutPrintsReadableCodes();
    void placeLabels_data();
    void placeLabels();
    void longTitleStaysInItsLabel_data();
    void longTitleStaysInItsLabel();
    void numberWithoutBarcodeIsPrintedAsText();
    void testPageFramesOneSheet();
    void customLayoutsAreStoredAndReadBack();
    void refusedLayouts_data();
    void refusedLayouts();
    void lastLayoutAndOffsetAreRemembered();
    void bookLabelsOfARange();
    void memberCardsOfARange();
};

void TestLabels::initTestCase() {
    QVERIFY2(Have(u"zbarimg"_s), "zbarimg (zbar-tools) is needed to read the printed barcodes back");
    QVERIFY2(Have(u"pdftoppm"_s), "pdftoppm (poppler-utils) is needed to read the printed PDF files");
}

void TestLabels::code128Bars() {
    // Digits with a dash, capital letters, and lower case with a space and a tilde all have to
    // encode.
    for (const QString& number : {u"0098-1"_s, u"HY00146"_s, u"a b~"_s}) {
        const Result<BarcodeBars> bars = EncodeCode128(number);
        QVERIFY2(bars.ok(), qPrintable(number));
        QCOMPARE(bars->text, number);
        // The first bar at 0, the last ending at the width, every bar 1 to 4 modules wide, none overlapping.
        QVERIFY(!bars->bars.isEmpty());
        // Bars are measured in modules: x and width in module units, height normalised to 1.
        QCOMPARE(bars->bars.first().x(), 0.0);
        // The symbol's total width in modules is the right edge of its last bar.
        QCOMPARE(bars->bars.last().right(), bars->modules);
        double end = 0;
        for (const QRectF& bar : bars->bars) {
            // Equality is allowed, but each bar must start at or after the previous one's end, so
            // bars never overlap.
            QVERIFY(bar.x() >= end);
            QVERIFY2(bar.width() >= 1 && bar.width() <= 4, qPrintable(QString::number(bar.width())));
            QCOMPARE(bar.y(), 0.0);
            QCOMPARE(bar.height(), 1.0);
            end = bar.right();
        }
        // A Code 128 symbol is a whole number of 11-module characters and a 13-module stop.
        QCOMPARE(int(bars->modules - 13) % 11, 0);
    }
    // A CJK character, the empty string, a tab and a full-width digit must each be refused, with
    // the offending number as the failure's first value.
    for (const QString& number : {u"书0098"_s, u""_s, u"0098\t1"_s, u"０098"_s}) {
        const Result<BarcodeBars> bars = EncodeCode128(number);
        QVERIFY2(bars.failedWith(BarcodeCase::Unencodable), qPrintable(number));
        QCOMPARE(bars.kind(), FailureKind::Refused);
        QCOMPARE(bars.failure().values.value(0).toString(), number);
    }
}

void TestLabels::everyLayoutPrintsReadableCodes_data() {
    QTest::addColumn<LabelLayout>("layout");
    // One row per shipped layout, named after it, so a new shipped layout is tested automatically.
    for (const LabelLayout& layout : ShippedLabelLayouts()) QTest::newRow(qPrintable(layout.name)) << layout;
}

void TestLabels::everyLayoutPrintsReadableCodes() {
    QFETCH(LabelLayout, layout);
    QTemporaryDir dir;
    QVector<LabelItem> items;
    // Book layouts get book numbers with volume titles; card layouts get member numbers with a
    // name and a member level in detail.
    if (layout.use == LabelUse::Books) {
        for (const QString& number : {u"0098-1"_s, u"0098-2"_s, u"0098-10"_s, u"12345-3"_s, u"A-7"_s})
            items.append({number, u"射雕英雄传（第%1册）"_s.arg(items.size() + 1), QString()});
    } else {
        for (const QString& number : {u"HY00146"_s, u"HY00001"_s, u"7"_s})
            items.append({number, u"张小凡"_s, u"高级会员"_s});
    }
    LabelPlacement placement;
    placement.startRow = 2;
    // Capped at the layout's column count so one-column layouts such as rolls still get a valid
    // start column.
    placement.startColumn = std::min(3, layout.columns);
    placement.offsetX = 1.5;
    placement.offsetY = -0.8;
    const LabelJob job = JobOf(layout, items, placement);
    const QVector<PlacedLabel> placed = PlaceLabels(layout, placement, int(items.size()));
    // The job's page count must agree with PlaceLabels: the last placed label's page plus one.
    QCOMPARE(LabelJobPages(job), placed.last().page + 1);

    // On the preview's pictures every code reads back, and nothing lies outside the labels where they
    // were placed.
    QStringList read;
    for (int page = 0; page < LabelJobPages(job); ++page) {
        // Rendered at 300 dpi, so an A4 page of 210 mm is qRound(210 / 25.4 × 300) = 2480 px wide.
        const QImage image = RenderLabelPage(job, page, 300);
        QCOMPARE(image.width(), qRound(layout.page.width() / 25.4 * 300));
        read << Decode(image, dir.path());
        QVector<QRectF> rects;
        for (const PlacedLabel& label : placed) {
            // Only the labels placed on this page count as allowed areas for its dark pixels.
            if (label.page == page) rects << label.rect;
        }
        const DarkPixels dark = CountDark(image, rects, 0.2, 300);
        QCOMPARE(dark.outside, 0);
        QVERIFY(dark.inside > 0);
    }
    read.sort();
    // Every item's barcode must be read exactly once across all pages, with no extra codes.
    QCOMPARE(read, Expected(items));

    // The same from the PDF file of the printer.
    const QString pdf = dir.path() + u"/labels.pdf"_s;
    const Result<> printed = PrintPdf(job, pdf);
    // The failure reason is printed only when printing failed.
    QVERIFY2(printed.ok(), printed.ok() ? "" : qPrintable(printed.failure().reason));
    QStringList fromPdf = DecodePdf(pdf, dir.path());
    fromPdf.sort();
    QCOMPARE(fromPdf, Expected(items));
}

void TestLabels::placeLabels_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<LabelPlacement>("placement");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QPointF>("first");  // top left corner of the first label, on page 0
    QTest::addColumn<int>("lastPage");
    QTest::addColumn<QPointF>("last");
    // For this sheet the expected corners show a column pitch of 66 mm (63.5 label plus 2.5 gap)
    // and a row pitch of 38.1 mm with no row gap.
    const QString sheet = u"A4 3×7 (63.5×38.1)"_s;
    QTest::newRow("第一张") << sheet << LabelPlacement{} << 1 << 1 << QPointF(7.25, 15.15) << 0
                            << QPointF(7.25, 15.15);
    // Starting at row 2, column 3 gives (7.25 + 2 × 66, 15.15 + 38.1) = (139.25, 53.25). The
    // second label wraps to row 3, column 1 at y = 15.15 + 2 × 38.1 = 91.35.
    QTest::newRow("第2行第3列起，换行") << sheet << LabelPlacement{2, 3, 0, 0} << 2 << 1
                                        << QPointF(139.25, 53.25) << 0 << QPointF(7.25, 91.35);
    // Row 7, column 3 is the page's last place, at y = 15.15 + 6 × 38.1 = 243.75. The next label
    // goes to the first place of page 1.
    QTest::newRow("最后一张起，翻到第2页") << sheet << LabelPlacement{7, 3, 0, 0} << 2 << 2
                                           << QPointF(139.25, 243.75) << 1 << QPointF(7.25, 15.15);
    QTest::newRow("一页满") << sheet << LabelPlacement{} << 21 << 1 << QPointF(7.25, 15.15) << 0
                            << QPointF(139.25, 243.75);
    // A start row beyond the 7 rows falls back to the first place. 22 labels then fill the 21
    // places of page 0 and put one on page 1.
    QTest::newRow("行超出，从第一张起") << sheet << LabelPlacement{8, 1, 0, 0} << 22 << 2
                                        << QPointF(7.25, 15.15) << 1 << QPointF(7.25, 15.15);
    QTest::newRow("列为0，从第一张起")
        << sheet << LabelPlacement{2, 0, 0, 0} << 1 << 1 << QPointF(7.25, 15.15) << 0 << QPointF(7.25, 15.15);
    // The offsets move the second column's corner 1.5 mm right and 0.8 mm up, so the unshifted
    // (56.5, 21.5) becomes (58, 20.7).
    QTest::newRow("偏移") << u"A4 4×10 (48.5×25.4)"_s << LabelPlacement{1, 2, 1.5, -0.8} << 1 << 1
                          << QPointF(58, 20.7) << 0 << QPointF(58, 20.7);
    // On a roll every label gets its own page at the page's origin; the start position is ignored
    // but the 0.5 mm x offset still applies.
    QTest::newRow("卷纸每页一张，不管起始位置") << u"卷纸 40×30"_s << LabelPlacement{2, 3, 0.5, 0} << 3 << 3
                                                << QPointF(0.5, 0) << 2 << QPointF(0.5, 0);
    // Two 85.6 mm cards with a 10 mm gap and 14.4 mm margins fill 210 mm. Five 54 mm rows with 3
    // mm gaps start at 7.5 and end at 235.5 + 54 = 289.5, leaving 7.5 mm at the bottom of 297.
    QTest::newRow("会员卡居中") << u"A4 会员卡 2×5 (85.6×54)"_s << LabelPlacement{} << 10 << 1
                                << QPointF(14.4, 7.5) << 0 << QPointF(110, 235.5);
}

void TestLabels::placeLabels() {
    QFETCH(QString, layout);
    QFETCH(LabelPlacement, placement);
    QFETCH(int, count);
    QFETCH(int, pages);
    QFETCH(QPointF, first);
    QFETCH(int, lastPage);
    QFETCH(QPointF, last);
    const LabelLayout sheet = Shipped(layout);
    const QVector<PlacedLabel> placed = PlaceLabels(sheet, placement, count);
    QCOMPARE(placed.size(), count);
    QCOMPARE(LabelPages(sheet, placement, count), pages);
    // Corners are compared with a tolerance because they are sums of fractional millimetres.
    auto near = [](QPointF a, QPointF b) { return (a - b).manhattanLength() < 1e-6; };
    QCOMPARE(placed.first().page, 0);
    QVERIFY2(near(placed.first().rect.topLeft(), first),
             qPrintable(u"%1, %2"_s.arg(placed.first().rect.left()).arg(placed.first().rect.top())));
    QCOMPARE(placed.last().page, lastPage);
    QVERIFY2(near(placed.last().rect.topLeft(), last),
             qPrintable(u"%1, %2"_s.arg(placed.last().rect.left()).arg(placed.last().rect.top())));
    // Placement never scales a label: every rectangle keeps the layout's label size.
    for (const PlacedLabel& label : placed) QCOMPARE(label.rect.size(), sheet.label);
    // Every label of a page in a place of its own, on the page.
    for (int i = 1; i < placed.size(); ++i) {
        // Pages never go backwards. Only consecutive labels are compared, which catches overlap
        // where a label follows the previous one.
        QVERIFY(placed[i].page >= placed[i - 1].page);
        if (placed[i].page == placed[i - 1].page) QVERIFY(!placed[i].rect.intersects(placed[i - 1].rect));
    }
    // No labels means no pages, whatever the placement.
    QCOMPARE(LabelPages(sheet, placement, 0), 0);
}

void TestLabels::longTitleStaysInItsLabel_data() {
    // Reuses the one-row-per-shipped-layout data.
    everyLayoutPrintsReadableCodes_data();
}

void TestLabels::longTitleStaysInItsLabel() {
    QFETCH(LabelLayout, layout);
    QTemporaryDir dir;
    // 60 copies of one dense CJK character, far wider than any label, with a 40-character detail
    // beside it.
    const QString title = QString(60, u'龘');
    const QString number = layout.use == LabelUse::Books ? u"0012-3"_s : u"HY00146"_s;
    LabelPlacement placement;
    placement.startRow = 2;
    placement.startColumn = 2;
    const LabelJob job = JobOf(layout, {{number, title, QString(40, u'级')}}, placement);
    const QRectF rect = PlaceLabels(layout, placement, 1).first().rect;
    const QImage image = RenderLabelPage(job, 0, 300);
    // The slack here is tighter than in the readback test (0.1 mm), so overflowing text is caught
    // closer to the edge.
    const DarkPixels dark = CountDark(image, {rect}, 0.1, 300);
    QCOMPARE(dark.outside, 0);
    QVERIFY(dark.inside > 0);
    // The long text must not cover or distort the barcode: exactly this one code is read.
    QCOMPARE(Decode(image, dir.path()), QStringList{u"CODE-128:"_s + number});

    // The title is shortened with "…", not drawn whole and cut by the label's edge.
    const QString pdf = dir.path() + u"/long.pdf"_s;
    QVERIFY(PrintPdf(job, pdf).ok());
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(u'…'), qPrintable(text));
    // A run of 30 title characters would mean the title was drawn mostly whole; it must be cut
    // shorter and end in the ellipsis.
    QVERIFY2(!text.contains(QString(30, u'龘')), qPrintable(text));
}

void TestLabels::numberWithoutBarcodeIsPrintedAsText() {
    QTemporaryDir dir;
    // The first number has a CJK character, which Code 128 refuses as shown in code128Bars, so it
    // can only appear as text.
    const LabelJob job = JobOf(Shipped(u"A4 3×7 (63.5×38.1)"_s), {{u"书0012-1"_s, u"天龙八部"_s, QString()},
                                                                  {u"0012-2"_s, u"天龙八部"_s, QString()}});
    // Only the encodable number yields a barcode, and printing the page does not fail because of
    // the other.
    QCOMPARE(Decode(RenderLabelPage(job, 0, 300), dir.path()), QStringList{u"CODE-128:0012-2"_s});
    const QString pdf = dir.path() + u"/text.pdf"_s;
    QVERIFY(PrintPdf(job, pdf).ok());
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(u"书0012-1"_s), qPrintable(text));
    QVERIFY2(text.contains(u"0012-2"_s), qPrintable(text));
}

void TestLabels::testPageFramesOneSheet() {
    QTemporaryDir dir;
    const LabelLayout layout = Shipped(u"A4 4×10 (48.5×25.4)"_s);
    // No items: a test page draws frames for the layout itself.
    LabelJob job = JobOf(layout, {});
    job.testPage = true;
    // The offset is also passed to PlaceLabels below, so the frames checked are the shifted ones.
    job.placement.offsetX = 1.5;
    QCOMPARE(LabelJobPages(job), 1);
    const QImage image = RenderLabelPage(job, 0, 300);
    QVector<QRectF> rects;
    // One full sheet; for this 4×10 layout that is 40 labels.
    for (const PlacedLabel& label : PlaceLabels(layout, job.placement, layout.perPage())) rects << label.rect;
    QCOMPARE(rects.size(), 40);
    const DarkPixels dark = CountDark(image, rects, 0.1, 300);
    QCOMPARE(dark.outside, 0);
    // A frame at each label's edge: the middle of every edge is dark, the label's middle below its name
    // is not.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // Pixels per millimetre at 300 dpi, about 11.81.
    const double dots = 300 / 25.4;
    auto darkAt = [&](QPointF mm) {
        // Checks a 3×3 pixel neighbourhood, so a frame line one pixel off from the rounded point
        // still counts.
        const QPoint at((mm * dots).toPoint());
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (qGray(gray.pixel(at + QPoint(dx, dy))) < 160) return true;
            }
        }
        return false;
    };
    for (const QRectF& rect : rects) {
        // 0.1 mm inside each edge's midpoint, about one pixel, must hit the frame line.
        QVERIFY(darkAt(QPointF(rect.center().x(), rect.top() + 0.1)));
        QVERIFY(darkAt(QPointF(rect.center().x(), rect.bottom() - 0.1)));
        QVERIFY(darkAt(QPointF(rect.left() + 0.1, rect.center().y())));
        QVERIFY(darkAt(QPointF(rect.right() - 0.1, rect.center().y())));
        // 3 mm above the bottom edge, in the middle, must be blank, so labels are framed rather
        // than filled.
        QVERIFY(!darkAt(QPointF(rect.center().x(), rect.bottom() - 3)));
    }
    const QString pdf = dir.path() + u"/test.pdf"_s;
    QVERIFY(PrintPdf(job, pdf).ok());
    // The test page carries the layout's name as text.
    QVERIFY2(PdfText(pdf).contains(layout.name), qPrintable(PdfText(pdf)));
}

void TestLabels::customLayoutsAreStoredAndReadBack() {
    TestShop shop;
    LabelLayout sheet;
    sheet.name = u"我的 A4 3×9"_s;
    sheet.page = QSizeF(210, 297);
    sheet.columns = 3;
    sheet.rows = 9;
    // Three 66.04 mm labels with two 2 mm gaps from x = 5.5 end at 207.62, inside the 210 mm page.
    sheet.label = QSizeF(66.04, 30);
    sheet.firstLabel = QPointF(5.5, 13.25);
    sheet.gap = QSizeF(2, 1.5);
    LabelLayout roll;
    roll.name = u"会员卡卷"_s;
    // The roll is a card layout whose page is exactly one label.
    roll.use = LabelUse::Cards;
    roll.roll = true;
    roll.page = roll.label = QSizeF(86, 54);
    const Result<> first = StoreCustomLabelLayouts(shop.settings(), {sheet, roll});
    QVERIFY2(first.ok(), first.ok() ? "" : qPrintable(first.failure().reason));

    const QVector<LabelLayout> stored = CustomLabelLayouts(shop.settings());
    QCOMPARE(stored.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const LabelLayout& want = i == 0 ? sheet : roll;
        const LabelLayout& got = stored[i];
        QCOMPARE(got.name, want.name);
        QCOMPARE(got.use, want.use);
        QCOMPARE(got.roll, want.roll);
        QCOMPARE(got.page, want.page);
        QCOMPARE(got.rows, want.rows);
        QCOMPARE(got.columns, want.columns);
        QCOMPARE(got.label, want.label);
        QCOMPARE(got.firstLabel, want.firstLabel);
        QCOMPARE(got.gap, want.gap);
        // Layouts read back from the settings are never marked as shipped.
        QVERIFY(!got.shipped);
    }
    // Each use lists the shipped layouts first, then the owner's of that use.
    const QVector<LabelLayout> books = LabelLayouts(shop.settings(), LabelUse::Books);
    QCOMPARE(books.last().name, sheet.name);
    // The owner's sheet uses the default use, books, and comes last after the seven shipped book
    // layouts.
    QCOMPARE(books.size(), 8);
    QCOMPARE(LabelLayouts(shop.settings(), LabelUse::Cards).last().name, roll.name);

    // Storing one layout drops the other; a value edited by hand that does not read is left out.
    QVERIFY(StoreCustomLabelLayouts(shop.settings(), {roll}).ok());
    // A hand-written entry with a non-numeric field is skipped when read; the other hand-written
    // entry reads as a 40×30 layout.
    shop.settings().WriteSetting(u"标签版式"_s, u"坏的"_s, u"A4;3;x;63.5;38.1;15.15;7.25;2.5;0;图书"_s);
    shop.settings().WriteSetting(u"标签版式"_s, u"手写的"_s, u"卷;40;30;图书"_s);
    const QVector<LabelLayout> left = CustomLabelLayouts(shop.settings());
    QCOMPARE(left.size(), 2);
    QCOMPARE(left[0].name, roll.name);
    QCOMPARE(left[1].name, u"手写的"_s);
    QCOMPARE(left[1].label, QSizeF(40, 30));
    // The dropped layout's key is gone from the settings, not merely hidden when reading.
    QVERIFY(shop.settings().ReadSetting(u"标签版式"_s, sheet.name).isEmpty());
}

void TestLabels::refusedLayouts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSizeF>("label");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("why");
    // Three 60 mm labels from x = 5 end at 185 mm, so they fit on 210 mm; the size rows vary only
    // one thing.
    const QSizeF good(60, 30);
    const int badName = int(LabelLayoutCase::BadName);
    QTest::newRow("没有名字") << u" "_s << good << 3 << badName;
    QTest::newRow("名字有等号") << u"a=b"_s << good << 3 << badName;
    QTest::newRow("名字有分号") << u"a;b"_s << good << 3 << badName;
    QTest::newRow("名字有方括号") << u"[a]"_s << good << 3 << badName;
    QTest::newRow("名字有换行") << u"a\nb"_s << good << 3 << badName;
    // Differs from a shipped name only in letter case, and is still refused.
    QTest::newRow("自带版式的名字") << u"a4 3×7 (63.5×38.1)"_s << good << 3 << badName;
    QTest::newRow("宽为0") << u"新版式"_s << QSizeF(0, 30) << 3 << int(LabelLayoutCase::BadSize);
    QTest::newRow("列数为0") << u"新版式"_s << good << 0 << int(LabelLayoutCase::BadSize);
    // 5 + 3 × 70 = 215 mm is wider than the 210 mm page even with no gaps.
    QTest::newRow("排不下") << u"新版式"_s << QSizeF(70, 30) << 3 << int(LabelLayoutCase::DoesNotFit);
}

void TestLabels::refusedLayouts() {
    QFETCH(QString, name);
    QFETCH(QSizeF, label);
    QFETCH(int, columns);
    QFETCH(int, why);
    TestShop shop;
    LabelLayout kept;
    kept.name = u"旧版式"_s;
    kept.page = QSizeF(210, 297);
    kept.label = QSizeF(50, 50);
    // A valid layout is stored first, so the test can show a refused store leaves it untouched.
    QVERIFY(StoreCustomLabelLayouts(shop.settings(), {kept}).ok());

    LabelLayout layout;
    layout.name = name;
    layout.page = QSizeF(210, 297);
    layout.rows = 7;
    layout.columns = columns;
    layout.label = label;
    layout.firstLabel = QPointF(5, 5);
    const Result<> checked = CheckLabelLayout(layout);
    QVERIFY(!checked.ok());
    QCOMPARE(checked.kind(), FailureKind::Refused);
    QCOMPARE(checked.failure().code, why);
    // The failure carries a non-empty first value for its message.
    QVERIFY(!checked.failure().values.value(0).toString().isEmpty());
    // Nothing is written when one layout is refused: the one stored before stays.
    LabelLayout another = kept;
    another.name = u"新的好版式"_s;
    // The valid layout comes first in the list and the bad one second, yet neither is written.
    const Result<> stored = StoreCustomLabelLayouts(shop.settings(), {another, layout});
    QCOMPARE(stored.failure().code, why);
    const QVector<LabelLayout> custom = CustomLabelLayouts(shop.settings());
    QCOMPARE(custom.size(), 1);
    QCOMPARE(custom.first().name, kept.name);
}

void TestLabels::lastLayoutAndOffsetAreRemembered() {
    TestShop shop;
    Settings& settings = shop.settings();
    // With nothing remembered, each use falls back to the first shipped layout of that use.
    QCOMPARE(LastLabelLayout(settings, LabelUse::Books).name, ShippedLabelLayouts().first().name);
    QCOMPARE(LastLabelLayout(settings, LabelUse::Cards).use, LabelUse::Cards);

    const LabelLayout printer = Shipped(u"证卡打印机 (85.6×54)"_s);
    // Offsets are stored per layout name and rounded to one decimal: 1.46 to 1.5, −0.84 to −0.8.
    RememberLabelLayout(settings, printer, LabelPlacement{3, 2, 1.46, -0.84});
    QCOMPARE(LastLabelLayout(settings, LabelUse::Cards).name, printer.name);
    // Remembering a card layout leaves the remembered book layout unchanged.
    QCOMPARE(LastLabelLayout(settings, LabelUse::Books).name, ShippedLabelLayouts().first().name);
    QCOMPARE(settings.ReadSetting(u"标签偏移"_s, printer.name), u"1.5;-0.8"_s);
    const LabelPlacement placement = LastLabelPlacement(settings, printer);
    QCOMPARE(placement.offsetX, 1.5);
    QCOMPARE(placement.offsetY, -0.8);
    // The start row and column are not remembered.
    QCOMPARE(placement.startRow, 1);  // a new print starts at the top left
    QCOMPARE(placement.startColumn, 1);
    // Each layout its own offset.
    QCOMPARE(LastLabelPlacement(settings, Shipped(u"A4 会员卡 2×5 (85.6×54)"_s)).offsetX, 0.0);

    // A remembered layout of the owner's that is gone: the first of its use again.
    LabelLayout own = Shipped(u"卷纸 40×30"_s);
    own.name = u"我的卷纸"_s;
    own.shipped = false;
    QVERIFY(StoreCustomLabelLayouts(settings, {own}).ok());
    RememberLabelLayout(settings, own, {});
    QCOMPARE(LastLabelLayout(settings, LabelUse::Books).name, own.name);
    // Storing an empty set deletes the owner's layout, so the remembered name no longer resolves
    // and the first shipped book layout comes back.
    QVERIFY(StoreCustomLabelLayouts(settings, {}).ok());
    QCOMPARE(LastLabelLayout(settings, LabelUse::Books).name, ShippedLabelLayouts().first().name);
}

void TestLabels::bookLabelsOfARange() {
    TestShop shop;
    Database& db = shop.db();
    // Numbers are added out of order and with mixed widths, so the sorting and numeric comparison
    // below are exercised.
    for (const QString& number : {u"0097-1"_s, u"0098-10"_s, u"0098-2"_s, u"0098-1"_s, u"0099-1"_s,
                                  u"0100-1"_s, u"1000-1"_s, u"A-1"_s})
        QVERIFY(shop.addBook(number, u"书 "_s + number) > 0);

    // A failed result gives an empty list, so comparisons against expected numbers fail.
    auto numbers = [](const Result<QVector<LabelItem>>& items) {
        QStringList list;
        if (items.ok()) {
            for (const LabelItem& item : items.value()) list << item.number;
        }
        return list;
    };
    const Result<QVector<LabelItem>> range = BookLabelItemsInRange(db, u"0098"_s, u"0099"_s);
    QVERIFY(range.ok());
    // Copies sort by their number as a number: 1, 2, 10, not 1, 10, 2 as text.
    QCOMPARE(numbers(range), (QStringList{u"0098-1"_s, u"0098-2"_s, u"0098-10"_s, u"0099-1"_s}));
    // The title is the book's title and detail stays empty for books.
    QCOMPARE(range->first().title, u"书 0098-1"_s);
    QVERIFY(range->first().detail.isEmpty());
    // Digits compare as numbers, whatever their width: 98 to 100 holds 0100 (as text "0100" < "98").
    QCOMPARE(numbers(BookLabelItemsInRange(db, u"98"_s, u" 100 "_s)),
             (QStringList{u"0098-1"_s, u"0098-2"_s, u"0098-10"_s, u"0099-1"_s, u"0100-1"_s}));
    // A copy number names its book.
    QCOMPARE(numbers(BookLabelItemsInRange(db, u"0098-2"_s, u"0098-2"_s)),
             (QStringList{u"0098-1"_s, u"0098-2"_s, u"0098-10"_s}));
    // Letter bounds ignore case, so "a" to "A" matches "A-1".
    QCOMPARE(numbers(BookLabelItemsInRange(db, u"a"_s, u"A"_s)), QStringList{u"A-1"_s});
    // A lower bound above the upper one is refused, and so is an empty bound.
    QVERIFY(BookLabelItemsInRange(db, u"0100"_s, u"0098"_s).failedWith(BookLabelsCase::BadRange));
    QVERIFY(BookLabelItemsInRange(db, u"0098"_s, u""_s).failedWith(BookLabelsCase::BadRange));
    QCOMPARE(BookLabelItemsInRange(db, u"0100"_s, u"0098"_s).kind(), FailureKind::Refused);

    // Named copies: in the order given, a number of no copy left out.
    QCOMPARE(numbers(BookLabelItems(db, {u"0100-1"_s, u"9999-1"_s, u"a-1"_s})),
             (QStringList{u"0100-1"_s, u"A-1"_s}));

    // More copies than one print takes.
    BookRecords::BookFields fields;
    fields.title = u"大部头"_s;
    fields.priceText = fields.rentText = u"1"_s;
    QVERIFY(BookRecords::AddCopies(db, u"5000"_s, 1, 6000, fields).ok());
    QVERIFY(BookRecords::AddCopies(db, u"5001"_s, 1, 4001, fields).ok());
    // 6000 + 4001 = 10001 copies is too many, and the count is given as the failure's first value.
    // 6000 alone is accepted, so the limit lies between 6000 and 10000.
    QVERIFY(BookLabelItemsInRange(db, u"5000"_s, u"5001"_s).failedWith(BookLabelsCase::TooMany));
    QCOMPARE(BookLabelItemsInRange(db, u"5000"_s, u"5001"_s).failure().values.value(0).toInt(), 10001);
    QCOMPARE(BookLabelItemsInRange(db, u"5000"_s, u"5000"_s)->size(), 6000);

    // A failed statement is no empty range.
    db.setStatementGate([](const QString&) { return 10; });  // SQLITE_IOERR
    const Result<QVector<LabelItem>> failed = BookLabelItemsInRange(db, u"0098"_s, u"0099"_s);
    QVERIFY(failed.failedWith(BookLabelsCase::Statement));
    QCOMPARE(failed.kind(), FailureKind::Database);
    QVERIFY(BookLabelItems(db, {u"0098-1"_s}).failedWith(BookLabelsCase::Statement));
}

void TestLabels::memberCardsOfARange() {
    TestShop shop;
    Database& db = shop.db();
    QVERIFY(shop.addMember(u"10"_s, u"王五"_s, u"VIP会员"_s) > 0);
    QVERIFY(shop.addMember(u"0008"_s, u"李四"_s, u"高级会员"_s) > 0);
    QVERIFY(shop.addMember(u"7"_s, u"张三"_s) > 0);
    QVERIFY(shop.addMember(u"6"_s, u"赵六"_s) > 0);
    QVERIFY(shop.addMember(u"HY002"_s, u"钱七"_s) > 0);

    // Member numbers compare as numbers: "0008" falls between 7 and 10. "6" lies outside the
    // range, and "HY002" has letters, so it is not in the digit range.
    const Result<QVector<LabelItem>> cards = MemberCardItemsInRange(db, u"7"_s, u"10"_s);
    QVERIFY(cards.ok());
    // Ordered by numeric value, not by the order of adding or by text.
    QCOMPARE(cards->size(), 3);
    QCOMPARE(cards->at(0).number, u"7"_s);
    QCOMPARE(cards->at(1).number, u"0008"_s);
    QCOMPARE(cards->at(1).title, u"李四"_s);
    QCOMPARE(cards->at(1).detail, u"高级会员"_s);
    QCOMPARE(cards->at(2).number, u"10"_s);
    QVERIFY(shop.addMember(u"hy500"_s, u"孙八"_s) > 0);
    QVERIFY(shop.addMember(u"HZ1"_s, u"周九"_s) > 0);
    QVERIFY(shop.addMember(u"HY"_s, u"吴十"_s) > 0);
    // Bounds of the same letters: letter case ignored, the numbers after them as numbers.
    const Result<QVector<LabelItem>> lettered = MemberCardItemsInRange(db, u"hy001"_s, u"HY999"_s);
    QVERIFY(lettered.ok());
    QCOMPARE(lettered->size(), 2);
    QCOMPARE(lettered->at(0).number, u"HY002"_s);
    QCOMPARE(lettered->at(1).number, u"hy500"_s);
    QVERIFY(MemberCardItemsInRange(db, u"10"_s, u"7"_s).failedWith(MemberCardsCase::BadRange));
    // An empty bound is refused as a bad range, as for books.
    QVERIFY(MemberCardItemsInRange(db, u""_s, u"7"_s).failedWith(MemberCardsCase::BadRange));

    // Named members are matched ignoring case, kept in the order given, and the unknown "404" is
    // left out.
    const Result<QVector<LabelItem>> named = MemberCardItems(db, {u"hy002"_s, u"404"_s, u"6"_s});
    QVERIFY(named.ok());
    QCOMPARE(named->size(), 2);
    QCOMPARE(named->at(0).number, u"HY002"_s);
    QCOMPARE(named->at(1).title, u"赵六"_s);

    db.setStatementGate([](const QString&) { return 10; });  // SQLITE_IOERR
    // The same gate that broke the book queries must turn the card query into a statement failure
    // too.
    QVERIFY(MemberCardItemsInRange(db, u"7"_s, u"10"_s).failedWith(MemberCardsCase::Statement));
}

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
