#include "gui/LabelPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "data/labels/Barcode.h"
#include "gui/LabelPrinter.h"

namespace {

const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei");
// The quiet zone left blank on either side of the bars, in modules, and the widest module drawn (wider
// bars read no better and leave less room for the rest of the label).
constexpr double kQuietModules = 10;
constexpr double kWidestModuleMm = 0.5;
// Texts are laid out in a font of this many pixels and scaled to their line's height in millimetres.
constexpr int kFontPixels = 100;

QFont LabelFont(bool bold = false) {
    QFont font(kFontFamily);
    font.setPixelSize(kFontPixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Draws one line of text in `box` (millimetres), as high as the box: shortened with "…" to its width
// when `elide`, else made smaller until it fits whole (a number is never shortened).
void DrawLine(QPainter& painter, const QRectF& box, const QString& text, Qt::Alignment align, bool elide,
              bool bold = false) {
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0) return;
    const QFont font = LabelFont(bold);
    const QFontMetricsF metrics(font);
    double scale = box.height() / metrics.height();
    QString shown = text;
    if (elide) {
        shown = metrics.elidedText(text, Qt::ElideRight, box.width() / scale);
    } else {
        const double natural = metrics.horizontalAdvance(text);
        if (natural * scale > box.width()) scale = box.width() / natural;
    }
    const double width = box.width() / scale;
    const double height = box.height() / scale;
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, width, height), int(align | Qt::AlignVCenter), shown);
    painter.restore();
}

// Draws the barcode of `number` across `box`, its bars from the top of the box to its bottom, centred,
// with the quiet zones inside the box; the module as wide as the box allows, at most kWidestModuleMm and
// a whole number of the device's dots. False when the number has no barcode (nothing drawn).
bool DrawBars(QPainter& painter, const QRectF& box, const QString& number, double dotsPerMm) {
    const Result<BarcodeBars> bars = EncodeCode128(number);
    if (!bars) return false;
    double module = std::min(kWidestModuleMm, box.width() / (bars->modules + 2 * kQuietModules));
    double left = box.center().x() - bars->modules * module / 2;
    if (dotsPerMm > 0) {
        module = std::max(1.0, std::floor(module * dotsPerMm)) / dotsPerMm;
        left = std::round((box.center().x() - bars->modules * module / 2) * dotsPerMm) / dotsPerMm;
    }
    for (const QRectF& bar : bars->bars)
        painter.fillRect(QRectF(left + bar.x() * module, box.top(), bar.width() * module, box.height()),
                         Qt::black);
    return true;
}

// A book's label: the title at the top, the bars, the copy number below them, the shop's name at the
// foot.
void PaintBookLabel(QPainter& painter, const QRectF& label, const LabelItem& item, const QString& shop,
                    double dotsPerMm) {
    const double margin = std::min(1.5, label.height() * 0.06);
    const QRectF inner = label.adjusted(margin, margin, -margin, -margin);
    const double h = inner.height();
    const QRectF title(inner.left(), inner.top(), inner.width(), h * 0.19);
    const QRectF bars(inner.left(), inner.top() + h * 0.23, inner.width(), h * 0.44);
    const QRectF number(inner.left(), inner.top() + h * 0.68, inner.width(), h * 0.17);
    const QRectF shopLine(inner.left(), inner.top() + h * 0.87, inner.width(), h * 0.13);
    DrawLine(painter, title, item.title, Qt::AlignHCenter, true, true);
    if (DrawBars(painter, bars, item.number, dotsPerMm)) {
        DrawLine(painter, number, item.number, Qt::AlignHCenter, false);
    } else {
        DrawLine(painter, bars.adjusted(0, bars.height() * 0.2, 0, -bars.height() * 0.2), item.number,
                 Qt::AlignHCenter, false);
    }
    DrawLine(painter, shopLine, shop, Qt::AlignHCenter, true);
}

// A member's card: the shop's name as a header with a rule below it, the member's name and level, the
// bars and the member number.
void PaintCard(QPainter& painter, const QRectF& card, const LabelItem& item, const QString& shop,
               double dotsPerMm) {
    const double margin = std::min(4.0, card.height() * 0.07);
    const QRectF inner = card.adjusted(margin, margin, -margin, -margin);
    const double h = inner.height();
    const double x = inner.left();
    const double w = inner.width();
    const QRectF header(x, inner.top(), w, h * 0.16);
    const double rule = inner.top() + h * 0.19;
    const QRectF name(x, inner.top() + h * 0.23, w * 0.66, h * 0.2);
    const QRectF level(x + w * 0.68, inner.top() + h * 0.27, w * 0.32, h * 0.14);
    const QRectF bars(x, inner.top() + h * 0.49, w, h * 0.34);
    const QRectF number(x, inner.top() + h * 0.85, w, h * 0.15);
    DrawLine(painter, header, shop, Qt::AlignHCenter, true, true);
    painter.save();
    painter.setPen(QPen(Qt::black, 0.25));
    painter.drawLine(QPointF(x, rule), QPointF(x + w, rule));
    painter.restore();
    DrawLine(painter, name, item.title, Qt::AlignLeft, true, true);
    DrawLine(painter, level, item.detail, Qt::AlignRight, true);
    if (DrawBars(painter, bars, item.number, dotsPerMm)) {
        DrawLine(painter, number, item.number, Qt::AlignHCenter, false);
    } else {
        DrawLine(painter, bars.adjusted(0, bars.height() * 0.2, 0, -bars.height() * 0.2), item.number,
                 Qt::AlignHCenter, false);
    }
}

// The test page: a thin frame just inside the edges of every label of one sheet, from the start
// position on, and the layout's name in the first.
void PaintTestPage(QPainter& painter, const LabelJob& job) {
    const LabelLayout& layout = job.layout;
    const QVector<PlacedLabel> all = PlaceLabels(layout, job.placement, layout.roll ? 1 : layout.perPage());
    constexpr double kPen = 0.2;
    painter.save();
    painter.setPen(QPen(Qt::black, kPen));
    painter.setBrush(Qt::NoBrush);
    for (const PlacedLabel& label : all) {
        if (label.page != 0) break;
        painter.drawRect(label.rect.adjusted(kPen / 2, kPen / 2, -kPen / 2, -kPen / 2));
    }
    painter.restore();
    if (!all.isEmpty()) {
        const QRectF first = all.first().rect;
        const QRectF line(first.left() + 1, first.top() + first.height() * 0.35, first.width() - 2,
                          std::min(5.0, first.height() * 0.3));
        painter.save();
        painter.setClipRect(first);
        DrawLine(painter, line, layout.name, Qt::AlignHCenter, true);
        painter.restore();
    }
}

// The paper of a layout as the printer takes it: portrait or landscape by its sides.
QPageLayout PaperOf(const LabelLayout& layout) {
    const QSizeF page = layout.page;
    const bool landscape = page.width() > page.height();
    const QSizeF portrait(std::min(page.width(), page.height()), std::max(page.width(), page.height()));
    const bool a4 =
        !layout.roll && qAbs(portrait.width() - 210) < 0.01 && qAbs(portrait.height() - 297) < 0.01;
    const QPageSize size =
        a4 ? QPageSize(QPageSize::A4)
           : QPageSize(portrait, QPageSize::Millimeter, layout.name, QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

Failure NotPrinted(const LabelJob& job, const QString& why) {
    return Failure::Of(FailureKind::Refused, LabelPrinter::Case::NotPrinted,
                       job.name + QStringLiteral(": ") + why, {why});
}

}  // namespace

int LabelJobPages(const LabelJob& job) {
    if (job.testPage) return 1;
    return LabelPages(job.layout, job.placement, int(job.items.size()));
}

void PaintLabelPage(QPainter& painter, const LabelJob& job, int page, double dotsPerMm) {
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (job.testPage) {
        if (page == 0) PaintTestPage(painter, job);
        painter.restore();
        return;
    }
    const QVector<PlacedLabel> placed = PlaceLabels(job.layout, job.placement, int(job.items.size()));
    for (qsizetype i = 0; i < placed.size(); ++i) {
        if (placed[i].page != page) continue;
        painter.save();
        painter.setClipRect(placed[i].rect);
        if (job.layout.use == LabelUse::Cards)
            PaintCard(painter, placed[i].rect, job.items[i], job.shopName, dotsPerMm);
        else
            PaintBookLabel(painter, placed[i].rect, job.items[i], job.shopName, dotsPerMm);
        painter.restore();
    }
    painter.restore();
}

Result<> PrintLabels(QPrinter& printer, const LabelJob& job) {
    printer.setDocName(job.name);
    printer.setCreator(QStringLiteral("青岚阁租书管理系统"));
    printer.setFullPage(true);
    if (!printer.setPageLayout(PaperOf(job.layout)))
        return NotPrinted(job, QStringLiteral("打印机不接受这种纸"));
    const int pages = LabelJobPages(job);
    if (pages <= 0) return NotPrinted(job, QStringLiteral("没有要打印的标签"));

    QPainter painter;
    if (!painter.begin(&printer)) return NotPrinted(job, QStringLiteral("打印机没有准备好"));
    const double dotsPerMm = printer.resolution() / 25.4;
    painter.scale(dotsPerMm, dotsPerMm);
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return NotPrinted(job, QStringLiteral("打印机出错了"));
        }
        PaintLabelPage(painter, job, page, dotsPerMm);
    }
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        return NotPrinted(job, QStringLiteral("打印机出错了"));
    return Done{};
}

QImage RenderLabelPage(const LabelJob& job, int page, int dpi) {
    const double dotsPerMm = dpi / 25.4;
    const QSizeF paper = job.layout.page;
    QImage image(qMax(1, qRound(paper.width() * dotsPerMm)), qMax(1, qRound(paper.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMetre = qRound(dotsPerMm * 1000);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(dotsPerMm, dotsPerMm);
    PaintLabelPage(painter, job, page, dotsPerMm);
    painter.end();
    return image;
}
