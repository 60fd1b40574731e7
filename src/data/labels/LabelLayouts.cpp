/*
 * Reads, checks, stores and places label layouts. ShippedLabelLayouts builds the program's fixed
 * set with Sheet and Roll. CustomLabelLayouts parses the owner's settings values with ReadLayout,
 * and LabelLayouts merges both lists for one use. StoreCustomLabelLayouts checks every layout
 * before it touches the settings, then writes each with StoredLayout, the inverse of ReadLayout.
 * LastLabelLayout, LastLabelPlacement and RememberLabelLayout keep the last choice and a
 * per-layout offset. PlaceLabels turns a layout, placement and count into page-numbered
 * rectangles, and LabelPages counts pages from that.
 */
#include "data/labels/LabelLayouts.h"

#include <QStringList>
#include <cmath>

#include "data/SettingKeys.h"
#include "data/Settings.h"

// An owner's layout is stored in section 标签版式 as one key, its name, with a value of fields parted
// by ";", lengths in millimetres:
//   a sheet of A4:  A4;列数;行数;标签宽;标签高;上边距;左边距;横向间距;纵向间距;用途
//                   e.g. A4;3;7;63.5;38.1;15.15;7.25;2.5;0;图书 (3 labels across, 7 down)
//   a roll, or a card printer, one label per page:  卷;标签宽;标签高;用途    e.g. 卷;40;30;图书
// 用途 is 图书 (books' labels) or 会员卡 (members' cards).

namespace {

// The page of every sheet layout; ReadLayout gives each stored sheet this page, so
// StoreCustomLabelLayouts refuses a sheet with any other.
constexpr QSizeF kA4{210, 297};
// What a layout may be off the page by, for lengths typed to a hundredth of a millimetre.
constexpr double kSlackMm = 0.005;

// The first and last words of a stored value; on reading, the sheet word matches without regard to
// case and the roll word only exactly.
const QString kSheetWord = QStringLiteral("A4");
const QString kRollWord = QStringLiteral("卷");
const QString kBooksWord = QStringLiteral("图书");
const QString kCardsWord = QStringLiteral("会员卡");

// Takes the top margin before the left one but stores them as the point (left, top).
LabelLayout Sheet(const QString& name, LabelUse use, int columns, int rows, QSizeF label, double top,
                  double left, QSizeF gap) {
    LabelLayout layout;
    layout.name = name;
    layout.use = use;
    layout.page = kA4;
    layout.rows = rows;
    layout.columns = columns;
    layout.label = label;
    layout.firstLabel = QPointF(left, top);
    layout.gap = gap;
    layout.shipped = true;
    return layout;
}

// A roll's page is its label, its first label sits at (0, 0), and rows and columns keep their
// default of 1.
LabelLayout Roll(const QString& name, LabelUse use, QSizeF label) {
    LabelLayout layout;
    layout.name = name;
    layout.use = use;
    layout.roll = true;
    layout.page = label;
    layout.label = label;
    layout.shipped = true;
    return layout;
}

// A length as stored: up to two decimals, no trailing zeros (63.5, 15.15, 0).
QString LengthText(double mm) {
    // Rounds to hundredths, then prints with up to ten significant digits and no trailing zeros:
    // 15.149 gives 1514.9, rounded to 1515, shown as "15.15"; 63.50 gives "63.5".
    return QString::number(std::round(mm * 100) / 100, 'g', 10);
}

// Writes fields in the order ReadLayout reads them, top margin (y) before left (x): the shipped
// 3×7 sheet gives A4;3;7;63.5;38.1;15.15;7.25;2.5;0;图书.
QString StoredLayout(const LabelLayout& layout) {
    const QString use = layout.use == LabelUse::Cards ? kCardsWord : kBooksWord;
    QStringList fields;
    if (layout.roll) {
        fields << kRollWord << LengthText(layout.label.width()) << LengthText(layout.label.height()) << use;
    } else {
        fields << kSheetWord << QString::number(layout.columns) << QString::number(layout.rows)
               << LengthText(layout.label.width()) << LengthText(layout.label.height())
               << LengthText(layout.firstLabel.y()) << LengthText(layout.firstLabel.x())
               << LengthText(layout.gap.width()) << LengthText(layout.gap.height()) << use;
    }
    return fields.join(u';');
}

// The layout a stored value describes, or false when it does not read as one.
bool ReadLayout(const QString& name, const QString& value, LabelLayout* layout) {
    // A value without ";" is one field, so no numbers are read and neither kind below matches.
    const QStringList fields = value.split(u';');
    QVector<double> numbers;
    // Every field between the first and the last must be a number; one that is not rejects the
    // whole value.
    for (qsizetype i = 1; i + 1 < fields.size(); ++i) {
        bool ok = false;
        numbers << fields[i].trimmed().toDouble(&ok);
        if (!ok) return false;
    }
    const QString kind = fields.first().trimmed();
    const QString useWord = fields.last().trimmed();
    LabelUse use;
    if (useWord == kBooksWord) {
        use = LabelUse::Books;
    } else if (useWord == kCardsWord) {
        use = LabelUse::Cards;
    } else {
        return false;
    }
    // The count must fit the kind exactly (2 for a roll, 8 for a sheet), so a roll word followed
    // by a sheet's fields is refused.
    if (kind == kRollWord && numbers.size() == 2) {
        *layout = Roll(name, use, QSizeF(numbers[0], numbers[1]));
    } else if (kind.compare(kSheetWord, Qt::CaseInsensitive) == 0 && numbers.size() == 8) {
        const double columns = numbers[0];
        const double rows = numbers[1];
        // Columns and rows must be whole and at most 1000 before the cast to int; 3.5 is refused,
        // while zero and negatives are left to CheckLabelLayout, which wants at least 1.
        if (columns != std::floor(columns) || rows != std::floor(rows) || columns > 1000 || rows > 1000)
            return false;
        *layout = Sheet(name, use, int(columns), int(rows), QSizeF(numbers[2], numbers[3]), numbers[4],
                        numbers[5], QSizeF(numbers[6], numbers[7]));
    } else {
        return false;
    }
    // Marked as the owner's before the check, so a stored layout with a shipped name is refused;
    // `*layout` is overwritten even when the check fails.
    layout->shipped = false;
    return CheckLabelLayout(*layout).ok();
}

// Compares without case, so "a4 3×7 (63.5×38.1)" counts as a shipped name.
bool IsShippedName(const QString& name) {
    for (const LabelLayout& shipped : ShippedLabelLayouts()) {
        if (shipped.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

Failure Refused(LabelLayoutCase why, const LabelLayout& layout, const QString& reason, const QString& says) {
    return Failure::Of(FailureKind::Refused, why,
                       QStringLiteral("label layout \"%1\": %2").arg(layout.name, reason), {says});
}

SettingKey LayoutKey(LabelUse use) {
    return use == LabelUse::Cards ? SettingKeys::MemberCardLayout : SettingKeys::BookLabelLayout;
}

// A length to the tenth of a millimetre, without a negative zero.
double ToTenth(double mm) {
    // -0.04 rounds to -0.0, which equals 0 and is replaced by a plain 0, so it is never printed as
    // "-0.0".
    const double tenth = std::round(mm * 10) / 10;
    return tenth == 0 ? 0 : tenth;
}

}  // namespace

// The order matters: LastLabelLayout falls back to the first layout of a use, the A4 3×7 sheet for
// books and the A4 card sheet for cards.
QVector<LabelLayout> ShippedLabelLayouts() {
    const LabelUse books = LabelUse::Books;
    return {
        Sheet(QStringLiteral("A4 3×7 (63.5×38.1)"), books, 3, 7, {63.5, 38.1}, 15.15, 7.25, {2.5, 0}),
        Sheet(QStringLiteral("A4 3×8 (63.5×33.9)"), books, 3, 8, {63.5, 33.9}, 12.9, 7.25, {2.5, 0}),
        Sheet(QStringLiteral("A4 4×10 (48.5×25.4)"), books, 4, 10, {48.5, 25.4}, 21.5, 8, {0, 0}),
        Sheet(QStringLiteral("A4 5×13 (38.1×21.2)"), books, 5, 13, {38.1, 21.2}, 10.7, 4.75, {2.5, 0}),
        Roll(QStringLiteral("卷纸 40×30"), books, {40, 30}),
        Roll(QStringLiteral("卷纸 50×30"), books, {50, 30}),
        Roll(QStringLiteral("卷纸 60×40"), books, {60, 40}),
        // Two cards across and five down, 10 mm apart across and 3 mm down, the block in the sheet's middle.
        Sheet(QStringLiteral("A4 会员卡 2×5 (85.6×54)"), LabelUse::Cards, 2, 5, {85.6, 54}, 7.5, 14.4,
              {10, 3}),
        Roll(QStringLiteral("证卡打印机 (85.6×54)"), LabelUse::Cards, {85.6, 54}),
    };
}

QVector<LabelLayout> CustomLabelLayouts(const Settings& settings) {
    QVector<LabelLayout> layouts;
    for (const auto& [name, value] :
         settings.ReadSection(SettingKeys::CustomLabelLayoutsSection.toString())) {
        LabelLayout layout;
        // A valid value stored under a shipped name is skipped; an unreadable one is dropped
        // without a word.
        if (!IsShippedName(name) && ReadLayout(name, value, &layout)) layouts << layout;
    }
    return layouts;
}

QVector<LabelLayout> LabelLayouts(const Settings& settings, LabelUse use) {
    QVector<LabelLayout> layouts;
    // Shipped layouts come first, then the owner's in the order the section returns them.
    for (const LabelLayout& layout : ShippedLabelLayouts() + CustomLabelLayouts(settings)) {
        if (layout.use == use) layouts << layout;
    }
    return layouts;
}

// Tests in a fixed order (name, sizes, roll shape, fit) and returns the first refusal only.
Result<> CheckLabelLayout(const LabelLayout& layout) {
    const QString& name = layout.name;
    if (name.trimmed().isEmpty())
        return Refused(LabelLayoutCase::BadName, layout, QStringLiteral("no name"),
                       QStringLiteral("版式没有名字"));
    for (const QChar c : name) {
        // These characters would break the settings file's key syntax; isNull catches a NUL
        // character.
        if (c == u'=' || c == u'[' || c == u']' || c == u';' || c == u'\n' || c == u'\r' || c.isNull())
            return Refused(LabelLayoutCase::BadName, layout,
                           QStringLiteral("a character the settings cannot keep"),
                           QStringLiteral("版式的名字不能有 = [ ] ; 或换行"));
    }
    if (name.trimmed() != name)
        return Refused(LabelLayoutCase::BadName, layout, QStringLiteral("blanks around the name"),
                       QStringLiteral("版式的名字前后不能有空格"));
    // A shipped layout passes with its own name; an owner's layout may not take it.
    if (!layout.shipped && IsShippedName(name))
        return Refused(LabelLayoutCase::BadName, layout, QStringLiteral("a shipped layout's name"),
                       QStringLiteral("这个名字是程序自带的版式"));

    // Label, page, rows and columns must be above zero, margins and gaps may be zero; a NaN fails
    // every comparison and is refused too.
    const bool sizesGood = layout.label.width() > 0 && layout.label.height() > 0 && layout.page.width() > 0 &&
                           layout.page.height() > 0 && layout.rows >= 1 && layout.columns >= 1 &&
                           layout.firstLabel.x() >= 0 && layout.firstLabel.y() >= 0 &&
                           layout.gap.width() >= 0 && layout.gap.height() >= 0;
    if (!sizesGood)
        return Refused(LabelLayoutCase::BadSize, layout, QStringLiteral("a size is not above zero"),
                       QStringLiteral("标签的尺寸、行数和列数要大于零"));
    if (layout.roll && (layout.rows != 1 || layout.columns != 1))
        return Refused(LabelLayoutCase::BadSize, layout,
                       QStringLiteral("a roll of more than one label a page"),
                       QStringLiteral("卷纸每页只有一张标签"));

    // The far edges of the last column and row: for the 3×7 sheet, 7.25 + 3×63.5 + 2×2.5 = 202.75
    // across and 15.15 + 7×38.1 = 281.85 down, within 210 × 297.
    const double right = layout.firstLabel.x() + layout.columns * layout.label.width() +
                         (layout.columns - 1) * layout.gap.width();
    const double bottom =
        layout.firstLabel.y() + layout.rows * layout.label.height() + (layout.rows - 1) * layout.gap.height();
    // The slack lets a layout that reaches the page edge exactly, typed to hundredths, still pass
    // despite rounding.
    if (right > layout.page.width() + kSlackMm || bottom > layout.page.height() + kSlackMm)
        return Refused(LabelLayoutCase::DoesNotFit, layout,
                       QStringLiteral("the labels reach %1 × %2 mm on a page of %3 × %4 mm")
                           .arg(LengthText(right), LengthText(bottom), LengthText(layout.page.width()),
                                LengthText(layout.page.height())),
                       QStringLiteral("标签排不下：要 %1×%2 毫米，纸只有 %3×%4 毫米")
                           .arg(LengthText(right), LengthText(bottom), LengthText(layout.page.width()),
                                LengthText(layout.page.height())));
    return Done{};
}

// All checks run before the first write, so a refusal leaves the stored layouts as they were.
Result<> StoreCustomLabelLayouts(Settings& settings, const QVector<LabelLayout>& layouts) {
    QStringList names;
    for (const LabelLayout& layout : layouts) {
        LabelLayout owned = layout;
        owned.shipped = false;
        // Checked as the owner's copy, so a layout passed with shipped set still may not take a
        // shipped name.
        const Result<> checked = CheckLabelLayout(owned);
        if (!checked) return checked;
        // StoredLayout keeps no page size, so a sheet can only come back as A4.
        if (!owned.roll && owned.page != kA4)
            return Refused(LabelLayoutCase::BadSize, layout, QStringLiteral("a sheet that is not A4"),
                           QStringLiteral("标签纸只能是 A4"));
        for (const QString& name : names) {
            // Names are compared without case, matching how they are looked up.
            if (name.compare(layout.name, Qt::CaseInsensitive) == 0)
                return Refused(LabelLayoutCase::BadName, layout, QStringLiteral("two layouts of this name"),
                               QStringLiteral("两个版式同名"));
        }
        names << layout.name;
    }

    const QString section = SettingKeys::CustomLabelLayoutsSection.toString();
    // Removes every stored key whose name, compared without case, is not in the new list, then
    // writes each layout.
    for (const auto& stored : settings.ReadSection(section)) {
        const bool kept = std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
            return name.compare(stored.first, Qt::CaseInsensitive) == 0;
        });
        if (!kept) settings.RemoveSetting(section, stored.first);
    }
    for (const LabelLayout& layout : layouts)
        settings.WriteSetting(section, layout.name, StoredLayout(layout));
    return Done{};
}

LabelLayout LastLabelLayout(const Settings& settings, LabelUse use) {
    const QVector<LabelLayout> layouts = LabelLayouts(settings, use);
    // A stored name matches without case; an empty or unknown one falls through to the first
    // layout of the use.
    const QString name = settings.ReadSetting(LayoutKey(use));
    for (const LabelLayout& layout : layouts) {
        if (layout.name.compare(name, Qt::CaseInsensitive) == 0) return layout;
    }
    return layouts.first();
}

LabelPlacement LastLabelPlacement(const Settings& settings, const LabelLayout& layout) {
    LabelPlacement placement;
    // The offset is stored as "x;y"; a value not of two fields leaves a zero offset.
    const QStringList offset = settings.ReadSetting(SettingKeys::LabelOffsetFor(layout.name)).split(u';');
    if (offset.size() != 2) return placement;
    bool xOk = false;
    bool yOk = false;
    const double x = offset[0].trimmed().toDouble(&xOk);
    const double y = offset[1].trimmed().toDouble(&yOk);
    // Non-numbers and non-finite values also leave the offset at zero; a finite one is rounded to
    // tenths.
    if (xOk && yOk && std::isfinite(x) && std::isfinite(y)) {
        placement.offsetX = ToTenth(x);
        placement.offsetY = ToTenth(y);
    }
    return placement;
}

void RememberLabelLayout(Settings& settings, const LabelLayout& layout, const LabelPlacement& placement) {
    settings.WriteSetting(LayoutKey(layout.use), layout.name);
    // Saved with one decimal: an offset of 0.26 and -0.04 is stored as "0.3;0.0".
    settings.WriteSetting(SettingKeys::LabelOffsetFor(layout.name),
                          QStringLiteral("%1;%2").arg(QString::number(ToTenth(placement.offsetX), 'f', 1),
                                                      QString::number(ToTenth(placement.offsetY), 'f', 1)));
}

QVector<PlacedLabel> PlaceLabels(const LabelLayout& layout, const LabelPlacement& placement, int count) {
    QVector<PlacedLabel> placed;
    // Zero or negative counts place nothing.
    if (count <= 0) return placed;
    placed.reserve(count);
    const QPointF offset(placement.offsetX, placement.offsetY);
    if (layout.roll) {
        // On a roll the label is always at its page's origin plus the offset, label i on page i.
        for (int i = 0; i < count; ++i) placed.append({i, QRectF(layout.firstLabel + offset, layout.label)});
        return placed;
    }
    // qMax keeps the divisor at least 1; a start position outside the sheet falls back to slot 0.
    const int perPage = qMax(1, layout.perPage());
    const bool startInside = placement.startRow >= 1 && placement.startRow <= layout.rows &&
                             placement.startColumn >= 1 && placement.startColumn <= layout.columns;
    // The slot counted row by row from 0: row 2, column 3 on a 3-column sheet gives (2-1)×3 + 3-1
    // = 5.
    const int start = startInside ? (placement.startRow - 1) * layout.columns + placement.startColumn - 1 : 0;
    const QSizeF step(layout.label.width() + layout.gap.width(), layout.label.height() + layout.gap.height());
    // With the 3×7 sheet (21 a page) and start 5, the 20th label has slot 24: page 1, place 3 on
    // it, row 1, column 0, at (7.25, 15.15 + 38.1) = (7.25, 53.25) before the offset.
    for (int i = 0; i < count; ++i) {
        const int slot = start + i;
        const int onPage = slot % perPage;
        const int row = onPage / layout.columns;
        const int column = onPage % layout.columns;
        const QPointF corner =
            layout.firstLabel + QPointF(column * step.width(), row * step.height()) + offset;
        placed.append({slot / perPage, QRectF(corner, layout.label)});
    }
    return placed;
}

int LabelPages(const LabelLayout& layout, const LabelPlacement& placement, int count) {
    const QVector<PlacedLabel> placed = PlaceLabels(layout, placement, count);
    // Slots only grow, so the last label's page plus one is the page count.
    return placed.isEmpty() ? 0 : placed.last().page + 1;
}
