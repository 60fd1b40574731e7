#include "data/sheets/XlsxReader.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QXmlStreamReader>

#include "data/sheets/SheetValues.h"
#include "data/sheets/ZipPackage.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kSmallPartLimit = qint64(32) << 20;     // the workbook, its relationships, the styles
constexpr qint64 kStringsPartLimit = qint64(256) << 20;  // the shared strings
constexpr qint64 kSheetPartLimit = qint64(512) << 20;    // one sheet
constexpr qsizetype kMaxStrings = 4'000'000;
constexpr qsizetype kMaxCells = 8'000'000;  // the cells a read sheet may span, empty ones between included
constexpr int kMaxRow = 1'048'576;          // Excel's last row and column
constexpr int kMaxColumn = 16'384;

const QString kWorkbookPart = u"xl/workbook.xml"_s;

struct SheetEntry {
    QString name;
    QString part;  // the sheet's part in the package, "xl/worksheets/sheet1.xml"
};

struct Workbook {
    std::shared_ptr<ZipPackage> package;
    QList<SheetEntry> sheets;  // the worksheets, in the workbook's order
    bool date1904 = false;
};

Failure Damaged(const QString& reason) {
    return Failure::Of(FailureKind::Damaged, SheetCase::Damaged, reason);
}

// The reader's error as words, with its line.
QString XmlError(const QXmlStreamReader& xml) {
    return u"%1 (line %2)"_s.arg(xml.errorString()).arg(xml.lineNumber());
}

QString Attribute(const QXmlStreamReader& xml, QLatin1StringView name) {
    return xml.attributes().value(name).toString();
}

// Excel writes characters XML cannot hold as _xHHHH_ (_x000D_ for a carriage return, _x005F_ for "_").
QString UnescapeText(QString text) {
    if (!text.contains(u"_x"_s)) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const ushort code = QStringView(text).sliced(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// The text of a string item (<si> or <is>) the reader is in: its <t>, or the <t> of each of its runs
// <r> joined; phonetic readings (<rPh>) left out. Leaves the reader at the item's end.
QString ReadStringItem(QXmlStreamReader& xml) {
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t") {
            text += xml.readElementText();
        } else if (xml.name() == u"r") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"t")
                    text += xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return UnescapeText(text);
}

// The part a relationship's target names, from the workbook's folder xl/.
QString ResolveTarget(const QString& target) {
    if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(u"xl/"_s + target);
}

Result<Workbook> OpenWorkbook(const QString& path) {
    Result<std::shared_ptr<ZipPackage>> package = ZipPackage::Open(path);
    if (!package) return package.failure();
    Workbook book;
    book.package = package.value();
    if (!book.package->has(kWorkbookPart)) {
        const QString what =
            book.package->has(u"mimetype"_s) && book.package->has(u"content.xml"_s)
                ? u"an OpenDocument file (.ods), which a spreadsheet program can save as .xlsx"_s
                : u"a zip archive without a workbook (no xl/workbook.xml)"_s;
        return Failure::Of(FailureKind::Refused, SheetCase::NotASpreadsheet, u"the file is "_s + what);
    }

    // The worksheets' parts by relationship id.
    QHash<QString, QString> worksheetParts;
    {
        Result<std::unique_ptr<ZipPackage::Part>> rels =
            book.package->open(u"xl/_rels/workbook.xml.rels"_s, kSmallPartLimit);
        if (!rels) return rels.failure();
        QXmlStreamReader xml(rels.value().get());
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
                Attribute(xml, "Type"_L1).endsWith(u"/worksheet"_s))
                worksheetParts.insert(Attribute(xml, "Id"_L1), ResolveTarget(Attribute(xml, "Target"_L1)));
        }
        if (xml.hasError()) return rels.value()->failure(XmlError(xml));
    }

    Result<std::unique_ptr<ZipPackage::Part>> part = book.package->open(kWorkbookPart, kSmallPartLimit);
    if (!part) return part.failure();
    QXmlStreamReader xml(part.value().get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"workbookPr") {
            const QString date1904 = Attribute(xml, "date1904"_L1);
            book.date1904 = date1904 == u"1" || date1904 == u"true";
        } else if (xml.name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            // Chart sheets and macro sheets hold no cells: only worksheets are listed.
            if (worksheetParts.contains(id))
                book.sheets.append({Attribute(xml, "name"_L1), worksheetParts.value(id)});
        }
    }
    if (xml.hasError()) return part.value()->failure(XmlError(xml));
    return book;
}

Result<QStringList> ReadSharedStrings(const ZipPackage& package) {
    const QString name = u"xl/sharedStrings.xml"_s;
    QStringList strings;
    if (!package.has(name)) return strings;  // a workbook without text
    Result<std::unique_ptr<ZipPackage::Part>> part = package.open(name, kStringsPartLimit);
    if (!part) return part.failure();
    QXmlStreamReader xml(part.value().get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si") continue;
        if (strings.size() >= kMaxStrings)
            return Failure::Of(FailureKind::Refused, SheetCase::TooLarge,
                               u"the workbook holds more than %1 texts"_s.arg(kMaxStrings));
        strings.append(ReadStringItem(xml));
    }
    if (xml.hasError()) return part.value()->failure(XmlError(xml));
    return strings;
}

// What each cell style (the s of a cell, an index into cellXfs) shows a number as.
Result<QList<NumberFormatKind>> ReadCellFormats(const ZipPackage& package) {
    const QString name = u"xl/styles.xml"_s;
    QList<NumberFormatKind> formats;
    if (!package.has(name)) return formats;
    Result<std::unique_ptr<ZipPackage::Part>> part = package.open(name, kSmallPartLimit);
    if (!part) return part.failure();
    QHash<int, QString> codes;  // the workbook's own formats by id
    QList<int> styleFormats;    // the format id of each cell style
    QXmlStreamReader xml(part.value().get());
    QString section;  // numFmts or cellXfs while inside one
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"numFmts" || xml.name() == u"cellXfs")
                section = xml.name().toString();
            else if (section == u"numFmts" && xml.name() == u"numFmt")
                codes.insert(Attribute(xml, "numFmtId"_L1).toInt(), Attribute(xml, "formatCode"_L1));
            else if (section == u"cellXfs" && xml.name() == u"xf")
                styleFormats.append(Attribute(xml, "numFmtId"_L1).toInt());
        } else if (token == QXmlStreamReader::EndElement && xml.name() == section) {
            section.clear();
        }
    }
    if (xml.hasError()) return part.value()->failure(XmlError(xml));
    for (int id : styleFormats)
        formats.append(codes.contains(id) ? FormatCodeKind(codes.value(id)) : BuiltInFormatKind(id));
    return formats;
}

// The column (from 0) and row (from 1; 0 when the reference has none) of a reference "B12".
bool ParseReference(QStringView reference, int* column, int* row) {
    int letters = 0;
    int value = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i) {
        const char16_t c = reference.at(i).toUpper().unicode();
        if (c < u'A' || c > u'Z' || ++letters > 3) return false;
        value = value * 26 + (c - u'A' + 1);
    }
    if (letters == 0) return false;
    *column = value - 1;
    *row = 0;
    if (i < reference.size()) {
        bool ok = false;
        *row = reference.sliced(i).toInt(&ok);
        if (!ok) return false;
    }
    return true;
}

struct CellSource {
    QString type;        // t: s, inlineStr, str, e, b, d, n or none
    int style = 0;       // s
    QString value;       // <v>
    QString inlineText;  // <is>
    bool hasValue = false;
};

class SheetBuilder {
public:
    SheetBuilder(const QStringList& strings, const QList<NumberFormatKind>& formats, bool date1904)
        : m_strings(strings), m_formats(formats), m_date1904(date1904) {}

    // The cell as the shop sees it; Damaged for a shared string that is not there.
    Result<SheetCell> cell(const CellSource& source) const {
        const QString& type = source.type;
        if (!source.hasValue) return SheetCell{};
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = source.value.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                return Damaged(u"a cell names the text %1 of %2"_s.arg(source.value).arg(m_strings.size()));
            return TextCell(m_strings.at(index));
        }
        if (type == u"inlineStr") return TextCell(source.inlineText);
        if (type == u"str" || type == u"e") return TextCell(UnescapeText(source.value));
        if (type == u"b")
            return SheetCell::Of(CellKind::Boolean, source.value.trimmed() == u"0" ? u"FALSE"_s : u"TRUE"_s);
        if (type == u"d") return SheetCell::Of(CellKind::Date, DateTimeCellText(source.value));
        const QString text = source.value.trimmed();
        if (text.isEmpty()) return SheetCell{};
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok) return TextCell(text);
        const NumberFormatKind format = source.style >= 0 && source.style < m_formats.size()
                                            ? m_formats.at(source.style)
                                            : NumberFormatKind::Number;
        if (format != NumberFormatKind::Number) {
            const QString date = SerialDateText(number, m_date1904, format);
            if (!date.isEmpty()) return SheetCell::Of(CellKind::Date, date);
        }
        return SheetCell::Of(CellKind::Number, NumberCellText(number));
    }

    static SheetCell TextCell(const QString& text) {
        return text.isEmpty() ? SheetCell{} : SheetCell::Of(CellKind::Text, text);
    }

private:
    const QStringList& m_strings;
    const QList<NumberFormatKind>& m_formats;
    bool m_date1904;
};

// Reads the <c> the reader is in, up to its end.
CellSource ReadCell(QXmlStreamReader& xml) {
    CellSource source;
    source.type = Attribute(xml, "t"_L1);
    source.style = Attribute(xml, "s"_L1).toInt();
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            source.value = xml.readElementText();
            source.hasValue = true;
        } else if (xml.name() == u"is") {
            source.inlineText = ReadStringItem(xml);
            source.hasValue = true;
        } else {
            xml.skipCurrentElement();  // the formula <f>: its cached value is in <v>
        }
    }
    return source;
}

Result<SheetTable> ReadWorksheet(const Workbook& book, const SheetEntry& sheet, qsizetype rowLimit) {
    Result<QStringList> strings = ReadSharedStrings(*book.package);
    if (!strings) return strings.failure();
    Result<QList<NumberFormatKind>> formats = ReadCellFormats(*book.package);
    if (!formats) return formats.failure();
    const SheetBuilder builder(strings.value(), formats.value(), book.date1904);

    Result<std::unique_ptr<ZipPackage::Part>> part = book.package->open(sheet.part, kSheetPartLimit);
    if (!part) return part.failure();
    SheetTable table;
    table.format = SheetFormat::Xlsx;
    table.sheetName = sheet.name;
    qsizetype cells = 0;
    int rowNumber = 0;  // of the row being read, from 1
    QXmlStreamReader xml(part.value().get());
    const auto damaged = [&](const QString& what) { return part.value()->failure(what); };
    while (!xml.atEnd() && !table.cut) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row") continue;
        const QString r = Attribute(xml, "r"_L1);
        rowNumber = r.isEmpty() ? rowNumber + 1 : r.toInt();
        if (rowNumber < 1 || rowNumber > kMaxRow) return damaged(u"a row numbered \"%1\""_s.arg(r));
        int column = -1;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const QString reference = Attribute(xml, "r"_L1);
            int referenceRow = 0;
            if (reference.isEmpty())
                ++column;  // the one after the cell before
            else if (!ParseReference(reference, &column, &referenceRow))
                column = kMaxColumn;
            if (column >= kMaxColumn)
                return damaged(u"a cell at \"%1\" in row %2"_s.arg(reference).arg(rowNumber));
            const CellSource source = ReadCell(xml);
            Result<SheetCell> cell = builder.cell(source);
            if (!cell) return cell.failure();
            if (cell->isEmpty()) continue;
            if (rowLimit > 0 && rowNumber > rowLimit) {
                table.cut = true;
                break;
            }
            const qsizetype rowIndex = rowNumber - 1;
            while (table.rows.size() <= rowIndex) {
                table.rows.append(SheetRow());
                ++cells;
            }
            SheetRow& row = table.rows[rowIndex];
            if (row.size() <= column) {
                cells += column + 1 - row.size();
                if (cells > kMaxCells)
                    return Failure::Of(
                        FailureKind::Refused, SheetCase::TooLarge,
                        u"the sheet %1 spans more than %2 cells"_s.arg(sheet.name).arg(kMaxCells));
                row.resize(column + 1);
            }
            row[column] = cell.value();
        }
    }
    if (xml.hasError() && !table.cut) return damaged(XmlError(xml));
    DropTrailingEmptyRows(table.rows);
    if (table.rows.isEmpty())
        return Failure::Of(FailureKind::Refused, SheetCase::Empty,
                           u"the sheet %1 holds no value"_s.arg(sheet.name));
    return table;
}

}  // namespace

Result<QStringList> XlsxSheetNames(const QString& path) {
    Result<Workbook> book = OpenWorkbook(path);
    if (!book) return book.failure();
    QStringList names;
    for (const SheetEntry& sheet : book->sheets) names << sheet.name;
    return names;
}

Result<SheetTable> ReadXlsx(const QString& path, const SheetOptions& options) {
    Result<Workbook> book = OpenWorkbook(path);
    if (!book) return book.failure();
    if (book->sheets.isEmpty())
        return Failure::Of(FailureKind::Refused, SheetCase::Empty, u"the workbook has no worksheet"_s);
    const SheetEntry* chosen = &book->sheets.front();
    if (!options.sheet.isEmpty()) {
        chosen = nullptr;
        for (const SheetEntry& sheet : book->sheets)
            if (sheet.name == options.sheet) chosen = &sheet;
        if (!chosen)
            return Failure::Of(FailureKind::NotFound, SheetCase::NoSuchSheet,
                               u"the workbook has no sheet named %1"_s.arg(options.sheet));
    }
    return ReadWorksheet(book.value(), *chosen, options.rowLimit);
}
