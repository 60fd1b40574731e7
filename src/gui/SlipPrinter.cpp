#include "gui/SlipPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include "data/TextColumns.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"

namespace {

// A roll's margins: the printable width of a 58 mm roll is about 48 mm on the usual printers.
constexpr double kRollSideMm = 4.0;
constexpr double kRollEndMm = 3.0;
constexpr double kSheetMarginMm = 15.0;
// Its characters: every digit and letter as wide as the next (a Chinese character is 1 em, a digit 0.6 em:
// DrawOnColumns puts each in its columns).
const QString kRollFont = QStringLiteral("WenQuanYi Micro Hei Mono");
const QString kSheetFont = QStringLiteral("WenQuanYi Micro Hei");

double PixelsToMm(double pixels, int resolution) {
    return pixels / resolution * 25.4;
}

// The slip was not printed, for this reason in the operator's words.
Failure NotPrinted(const Slip& slip, const QString& why) {
    return Failure::Of(FailureKind::Refused, SlipPrinter::Case::NotPrinted,
                       slip.name + QStringLiteral(": ") + why, {why});
}

Result<> Finish(QPainter& painter, QPrinter& printer, const Slip& slip) {
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        return NotPrinted(slip, QStringLiteral("打印机出错了"));
    return Done{};
}

// Draws a roll's line on the grid of columns it was laid out in (a wide character takes two, see
// TextColumns), whatever width the font gives a character: each run of characters of one width goes to
// its first column and is drawn as wide as its columns, so that what lines up in the text lines up on
// the paper. Blanks are not drawn.
void DrawOnColumns(QPainter& painter, const QFontMetricsF& metrics, double y, double column,
                   QStringView line) {
    QString run;
    int runStart = 0;
    int runColumns = 0;
    auto flush = [&] {
        const double natural = metrics.horizontalAdvance(run);
        if (!run.isEmpty() && natural > 0) {
            painter.save();
            painter.translate(runStart * column, y);
            painter.scale(runColumns * column / natural, 1);
            painter.drawText(QPointF(0, 0), run);
            painter.restore();
        }
        run.clear();
        runColumns = 0;
    };
    int at = 0;
    int runWidth = 0;  // the columns of each character of the run
    for (const TextCharacter& c : TextCharacters(line)) {
        if (c.text == QStringLiteral(" ")) {
            flush();
        } else {
            if (run.isEmpty() || c.columns != runWidth) {
                flush();
                runWidth = c.columns;
                runStart = at;
            }
            run += c.text;
            runColumns += c.columns;
        }
        at += c.columns;
    }
    flush();
}

Result<> PrintRoll(QPrinter& printer, const Slip& slip) {
    const double widthMm = slip.paper == SlipPaper::Roll80 ? 80.0 : 58.0;
    const int resolution = printer.resolution();
    const double printable = (widthMm - 2 * kRollSideMm) / 25.4 * resolution;  // in device pixels

    // The font's size follows from the width a digit takes: SlipColumns of them fill the line.
    QFont font(kRollFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(100);
    const double digit = QFontMetricsF(font, &printer).horizontalAdvance(QLatin1Char('0'));
    font.setPixelSize(qMax(1, int(100 * printable / (SlipColumns(slip.paper) * digit))));
    const QFontMetricsF metrics(font, &printer);
    const double lineHeight = metrics.lineSpacing();
    const double heightMm =
        2 * kRollEndMm + PixelsToMm(lineHeight * qMax<qsizetype>(1, slip.lines.size()), resolution);

    const QPageLayout layout(
        QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(kRollSideMm, kRollEndMm, kRollSideMm, kRollEndMm),
        QPageLayout::Millimeter);
    printer.setFullPage(false);
    if (!printer.setPageLayout(layout)) return NotPrinted(slip, QStringLiteral("打印机不接受这种纸宽"));
    QPainter painter;
    if (!painter.begin(&printer)) return NotPrinted(slip, QStringLiteral("打印机没有准备好"));
    painter.setFont(font);
    const double column = printable / SlipColumns(slip.paper);
    double y = metrics.ascent();
    for (const QString& line : slip.lines) {
        DrawOnColumns(painter, metrics, y, column, line);
        y += lineHeight;
    }
    return Finish(painter, printer, slip);
}

Result<> PrintSheet(QPrinter& printer, const Slip& slip) {
    printer.setFullPage(false);
    if (!printer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                        QMarginsF(kSheetMarginMm, kSheetMarginMm, kSheetMarginMm, kSheetMarginMm),
                        QPageLayout::Millimeter)))
        return NotPrinted(slip, QStringLiteral("打印机不接受 A4 纸"));
    // Laid out in the printer's own pixels, one page of the document on each sheet.
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&printer);
    QFont font(kSheetFont);
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    document.setPageSize(page);
    document.setHtml(slip.html);

    QPainter painter;
    if (!painter.begin(&printer)) return NotPrinted(slip, QStringLiteral("打印机没有准备好"));
    for (int p = 0; p < document.pageCount(); ++p) {
        if (p > 0 && !printer.newPage()) break;
        painter.save();
        painter.translate(0, -p * page.height());
        document.drawContents(&painter, QRectF(QPointF(0, p * page.height()), page));
        painter.restore();
    }
    return Finish(painter, printer, slip);
}

}  // namespace

SlipPaper SlipPaperFromText(const QString& text) {
    const QString paper = text.trimmed();
    if (paper == QStringLiteral("80")) return SlipPaper::Roll80;
    if (paper.compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0) return SlipPaper::A4;
    return SlipPaper::Roll58;
}

QString SlipPaperText(SlipPaper paper) {
    switch (paper) {
        case SlipPaper::Roll80:
            return QStringLiteral("80");
        case SlipPaper::A4:
            return QStringLiteral("A4");
        case SlipPaper::Roll58:
            break;
    }
    return QStringLiteral("58");
}

int SlipColumns(SlipPaper paper) {
    switch (paper) {
        case SlipPaper::Roll80:
            return 48;
        case SlipPaper::A4:
            return 0;
        case SlipPaper::Roll58:
            break;
    }
    return 32;
}

Result<> PrintSlip(QPrinter& printer, const Slip& slip) {
    printer.setDocName(slip.name);
    printer.setCreator(QStringLiteral("青岚阁租书管理系统"));
    return slip.paper == SlipPaper::A4 ? PrintSheet(printer, slip) : PrintRoll(printer, slip);
}

SystemSlipPrinter::SystemSlipPrinter(MessageBoxes& messages, FileDialogs& fileDialogs, QString pdfDir)
    : m_messages(messages), m_fileDialogs(fileDialogs), m_pdfDir(std::move(pdfDir)) {}

Result<> SystemSlipPrinter::print(QWidget* parent, const Slip& slip) {
    const QPrinterInfo device = QPrinterInfo::defaultPrinter();
    if (!device.isNull()) {
        QPrinter printer(device, QPrinter::HighResolution);
        return PrintSlip(printer, slip);
    }
    if (!m_messages.askYesNo(parent, QMessageBox::Question, QStringLiteral("提示信息："),
                             QStringLiteral("没有找到打印机，小票没有打印出来。要把小票存成 PDF 文件吗？")))
        return Failure::Of(FailureKind::Refused, Case::Cancelled,
                           slip.name + QStringLiteral(": no printer, and no PDF file wanted"));
    const QString path = m_fileDialogs.pdfFileName(parent, m_pdfDir, slip.name);
    if (path.isEmpty())
        return Failure::Of(FailureKind::Refused, Case::Cancelled,
                           slip.name + QStringLiteral(": no printer, and no PDF file chosen"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintSlip(printer, slip);
}
