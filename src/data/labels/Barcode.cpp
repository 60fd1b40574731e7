#include "data/labels/Barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

Failure Unencodable(const QString& text, const QString& why) {
    return Failure::Of(FailureKind::Refused, BarcodeCase::Unencodable,
                       QStringLiteral("barcode of \"%1\": %2").arg(text, why), {text});
}

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

Result<BarcodeBars> EncodeCode128(const QString& text) {
    if (text.isEmpty()) return Unencodable(text, QStringLiteral("the number is empty"));
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return Unencodable(text, QStringLiteral("'%1' is no printable ASCII character").arg(c));
    }

    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) return Unencodable(text, QStringLiteral("libzint has no memory"));
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;  // the painter prints the number itself
    symbol->whitespace_width = 0;
    symbol->whitespace_height = 0;
    symbol->border_width = 0;
    symbol->output_options = BARCODE_NO_QUIET_ZONES;
    symbol->scale = 1;
    const QByteArray data = text.toLatin1();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    if (status >= ZINT_ERROR || !symbol->vector || !symbol->vector->rectangles)
        return Unencodable(text, QString::fromLatin1(symbol->errtxt));

    // libzint draws in its own units (a module is one or two of them, depending on its version and the
    // scale) and may leave whitespace around the symbol: measure the bars' span, which runs from the first
    // bar's left edge to the last bar's right edge, and is `width` modules (Code 128 starts and ends with a
    // bar).
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        left = std::min(left, double(r->x));
        right = std::max(right, double(r->x + r->width));
        top = std::min(top, double(r->y));
        bottom = std::max(bottom, double(r->y + r->height));
    }
    const int modules = symbol->width;
    if (modules <= 0 || right <= left || bottom <= top)
        return Unencodable(text, QStringLiteral("libzint drew no bars"));
    const double unit = (right - left) / modules;

    BarcodeBars bars;
    bars.text = text;
    bars.modules = modules;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        const double x = std::round((r->x - left) / unit);
        const double width = std::round(r->width / unit);
        bars.bars.append(QRectF(x, 0, width, 1));
    }
    std::sort(bars.bars.begin(), bars.bars.end(),
              [](const QRectF& a, const QRectF& b) { return a.x() < b.x(); });
    return bars;
}
