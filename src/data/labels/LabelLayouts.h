#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include "data/Failure.h"

class Settings;

// What a layout is for: the labels stuck on books (a copy number each) or the members' cards.
enum class LabelUse { Books, Cards };

// How labels sit on the paper: a sheet of rows × columns of labels (A4), or a roll (or a card printer)
// that feeds one label per page, its page as large as the label. Every length is in millimetres.
struct LabelLayout {
    QString name;  // shown in the window and stored in the settings ("A4 3×7 (63.5×38.1)")
    LabelUse use = LabelUse::Books;
    bool roll = false;     // one label per page, the page the label's size
    QSizeF page;           // the paper: 210 × 297 for A4; a roll's page is its label
    int rows = 1;          // labels down a sheet
    int columns = 1;       // labels across a sheet
    QSizeF label;          // one label
    QPointF firstLabel;    // the top left corner of the first label from the page's (the margins)
    QSizeF gap{0, 0};      // between two labels side by side (width) and one above the other (height)
    bool shipped = false;  // one of the program's own; the owner's may be changed and removed

    int perPage() const { return rows * columns; }
};

// Where printing starts and how far the printer's drift is corrected: the first label on a partly used
// sheet (row and column, from 1; a roll ignores it) and the shift of everything printed, to the right and
// down, in millimetres (a tenth of a millimetre is the finest step).
struct LabelPlacement {
    int startRow = 1;
    int startColumn = 1;
    double offsetX = 0;
    double offsetY = 0;
};

// One label where it goes: its page (from 0) and its rectangle on that page in millimetres, the offset
// applied.
struct PlacedLabel {
    int page = 0;
    QRectF rect;
};

// The layouts the program ships: for books A4 sheets of 3×7, 3×8, 4×10 and 5×13 labels and rolls of 40×30,
// 50×30 and 60×40 mm labels; for cards an A4 sheet of 2×5 bank-card sized cards (85.6 × 54 mm) and a card
// printer taking one card at a time.
QVector<LabelLayout> ShippedLabelLayouts();

// The shipped layouts and the owner's own (settings section 标签版式, one key per layout, its name as
// key), for one use, shipped first. A stored layout that does not read as one is left out.
QVector<LabelLayout> LabelLayouts(const Settings& settings, LabelUse use);

// The owner's layouts, as stored.
QVector<LabelLayout> CustomLabelLayouts(const Settings& settings);

// Why a layout is refused (kind Refused; the value says what, in the owner's words): its name is empty,
// holds a character the settings file cannot keep as a key (= [ ] ; or a line break) or is a shipped
// layout's; a size is not above zero; the labels do not fit on the page.
enum class LabelLayoutCase { BadName = 1, BadSize, DoesNotFit };

// Checks a layout as the owner defined it.
Result<> CheckLabelLayout(const LabelLayout& layout);

// The owner's layouts replace those stored before (the shipped ones are never stored). Each is checked
// first; nothing is written when one is refused.
Result<> StoreCustomLabelLayouts(Settings& settings, const QVector<LabelLayout>& layouts);

// The layout and placement last used for a use (settings section 标签: 图书版式 / 会员卡版式, and the
// offset per layout in section 标签偏移, since it belongs to the printer and paper): the first layout of
// the use when none was stored or the stored one is gone. The start position is not kept: a new print
// starts at the top left unless the operator says otherwise.
LabelLayout LastLabelLayout(const Settings& settings, LabelUse use);
LabelPlacement LastLabelPlacement(const Settings& settings, const LabelLayout& layout);
void RememberLabelLayout(Settings& settings, const LabelLayout& layout, const LabelPlacement& placement);

// Where `count` labels go: from the start position of the first page on (a start outside the sheet is
// taken as its first label), filling each row from left to right, then the next page from its first
// label; a roll puts one label on each page.
QVector<PlacedLabel> PlaceLabels(const LabelLayout& layout, const LabelPlacement& placement, int count);

// How many pages `count` labels take.
int LabelPages(const LabelLayout& layout, const LabelPlacement& placement, int count);
