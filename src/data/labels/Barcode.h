#pragma once

#include <QRectF>
#include <QString>
#include <QVector>

#include "data/Failure.h"

// A Code 128 barcode as libzint draws it: its bars as rectangles measured in modules (the width of the
// narrowest bar), ready to be scaled onto any page. Code 128 holds the printable ASCII characters, so
// every copy number (0098-1) and member number (HY00146) of the usual kinds fits.
struct BarcodeBars {
    QString text;          // what the bars say
    QVector<QRectF> bars;  // x from the left edge of the first bar, in modules; y from 0 to 1 (full height)
    double modules = 0;    // from the left edge of the first bar to the right edge of the last
};

// Why a number has no barcode (the failure's code, kind Refused): it is empty, or holds a character
// Code 128 cannot carry (a Chinese character, a control character). Its value is the number.
enum class BarcodeCase { Unencodable = 1 };

// The bars of `text` in Code 128, from libzint; the quiet zone on either side (10 modules) is the
// painter's to leave blank.
Result<BarcodeBars> EncodeCode128(const QString& text);
