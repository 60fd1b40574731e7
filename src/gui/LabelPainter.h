#pragma once

#include <QImage>
#include <QString>
#include <QVector>

#include "data/Failure.h"
#include "data/labels/LabelItem.h"
#include "data/labels/LabelLayouts.h"

class QPainter;
class QPrinter;

// One print of labels or cards: what they say, how they sit on the paper, the shop's name each carries.
// A test page prints, instead of labels, a thin frame at the edges of every label of one sheet (the
// offset and start position applied), so the owner can hold it against a sheet of labels and correct the
// offset.
struct LabelJob {
    LabelLayout layout;
    LabelPlacement placement;
    QVector<LabelItem> items;
    QString shopName;
    bool testPage = false;
    QString name;  // the print job's name, also the proposed name of a PDF file (without ".pdf")
};

// The pages the job fills (a test page: 1).
int LabelJobPages(const LabelJob& job);

// Paints page `page` (from 0) of the job onto `painter`, whose coordinates are millimetres from the top
// left corner of the paper; `dotsPerMm` is the device's resolution, to which the bars' widths are
// fitted so that every bar is a whole number of dots wide (sharp on a 203 dpi thermal printer, readable
// at 300 dpi). A book's label: the shop's name, the title (shortened with "…" to fit, never beyond the
// label), the barcode and the number below it. A card: the shop's name, the member's name and level, the
// barcode and the number. A number that Code 128 cannot carry is printed as text, without bars.
void PaintLabelPage(QPainter& painter, const LabelJob& job, int page, double dotsPerMm);

// Prints the whole job on a printer whose output (a device or a PDF file) is chosen: the page the size of
// the layout's paper (a roll's page the label), the whole paper addressed (no margins of the printer's),
// every page painted. A failure of kind Refused when the printer cannot be painted on or ends in an error.
Result<> PrintLabels(QPrinter& printer, const LabelJob& job);

// Page `page` of the job drawn on a white image at `dpi` dots per inch (the window's preview; tests read
// the barcodes back from it at 300 dpi).
QImage RenderLabelPage(const LabelJob& job, int page, int dpi);
