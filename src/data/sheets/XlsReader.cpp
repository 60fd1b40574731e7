#include "data/sheets/XlsReader.h"

#include <freexl.h>

#include <QFile>
#include <QFileInfo>

#include "data/sheets/SheetValues.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxFileBytes = qint64(128) << 20;
constexpr qint64 kMaxCells = 8'000'000;

// An open FreeXL handle, closed at the end of its scope (FreeXL wants a close after a failed open too).
class XlsHandle {
public:
    XlsHandle() = default;
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    ~XlsHandle() {
        if (m_handle) freexl_close(m_handle);
    }
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

QString FreeXlErrorText(int code) {
    switch (code) {
        case FREEXL_FILE_NOT_FOUND:
            return u"the file cannot be opened"_s;
        case FREEXL_INSUFFICIENT_MEMORY:
            return u"not enough memory"_s;
        case FREEXL_INVALID_CFBF_HEADER:
            return u"no OLE compound file header"_s;
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return u"no Excel workbook stream in the compound file"_s;
        case FREEXL_CRAFTED_FILE:
            return u"a severely damaged (maybe crafted) file"_s;
        case FREEXL_INVALID_CHARACTER:
        case FREEXL_UNSUPPORTED_CHARSET:
            return u"text in a character set that cannot be converted"_s;
        default:
            return u"FreeXL error %1 (damaged compound file or BIFF records)"_s.arg(code);
    }
}

Failure OpenFailure(int code) {
    const QString reason = u"cannot read the .xls workbook: "_s + FreeXlErrorText(code);
    switch (code) {
        case FREEXL_FILE_NOT_FOUND:
            return Failure::Of(FailureKind::Refused, SheetCase::Unreadable, reason);
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return Failure::Of(FailureKind::Refused, SheetCase::NotASpreadsheet, reason);
        default:
            return Failure::Of(FailureKind::Damaged, SheetCase::Damaged, reason);
    }
}

// Opens the workbook (`infoOnly`: its sheets, not its cells) and refuses one with a password.
Result<Done> Open(const QString& path, bool infoOnly, XlsHandle& handle) {
    if (QFileInfo(path).size() > kMaxFileBytes)
        return Failure::Of(FailureKind::Refused, SheetCase::TooLarge,
                           u"the .xls workbook is larger than %1 MB"_s.arg(kMaxFileBytes >> 20));
    const QByteArray name = QFile::encodeName(path);
    const int code = infoOnly ? freexl_open_info(name.constData(), handle.out())
                              : freexl_open(name.constData(), handle.out());
    if (code != FREEXL_OK) return OpenFailure(code);
    unsigned int password = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK ||
        password != FREEXL_BIFF_PLAIN)
        return Failure::Of(FailureKind::Refused, SheetCase::Encrypted,
                           u"the .xls workbook is protected by a password"_s);
    return Done{};
}

Result<QStringList> Names(const XlsHandle& handle) {
    unsigned int count = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return Failure::Of(FailureKind::Damaged, SheetCase::Damaged, u"the .xls workbook lists no sheets"_s);
    QStringList names;
    for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK)
            return Failure::Of(FailureKind::Damaged, SheetCase::Damaged,
                               u"the .xls workbook's sheet %1 has no name"_s.arg(i + 1));
        names << QString::fromUtf8(name);
    }
    return names;
}

SheetCell Cell(const FreeXL_CellValue& value) {
    switch (value.type) {
        case FREEXL_CELL_INT:
            return SheetCell::Of(CellKind::Number, QString::number(value.value.int_value));
        case FREEXL_CELL_DOUBLE:
            return SheetCell::Of(CellKind::Number, NumberCellText(value.value.double_value));
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: {
            const QString text = QString::fromUtf8(value.value.text_value);
            return text.isEmpty() ? SheetCell{} : SheetCell::Of(CellKind::Text, text);
        }
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return SheetCell::Of(CellKind::Date, DateTimeCellText(QString::fromUtf8(value.value.text_value)));
        default:
            return SheetCell{};
    }
}

}  // namespace

Result<QStringList> XlsSheetNames(const QString& path) {
    XlsHandle handle;
    Result<Done> opened = Open(path, true, handle);
    if (!opened) return opened.failure();
    return Names(handle);
}

Result<SheetTable> ReadXls(const QString& path, const SheetOptions& options) {
    XlsHandle handle;
    Result<Done> opened = Open(path, false, handle);
    if (!opened) return opened.failure();
    Result<QStringList> names = Names(handle);
    if (!names) return names.failure();
    if (names->isEmpty())
        return Failure::Of(FailureKind::Refused, SheetCase::Empty, u"the .xls workbook has no sheet"_s);
    const qsizetype index = options.sheet.isEmpty() ? 0 : names->indexOf(options.sheet);
    if (index < 0)
        return Failure::Of(FailureKind::NotFound, SheetCase::NoSuchSheet,
                           u"the workbook has no sheet named %1"_s.arg(options.sheet));

    SheetTable table;
    table.format = SheetFormat::Xls;
    table.sheetName = names->at(index);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle.get(), static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK)
        return Failure::Of(FailureKind::Damaged, SheetCase::Damaged,
                           u"cannot read the .xls sheet %1"_s.arg(table.sheetName));
    if (qint64(rows) * columns > kMaxCells)
        return Failure::Of(FailureKind::Refused, SheetCase::TooLarge,
                           u"the sheet %1 spans more than %2 cells"_s.arg(table.sheetName).arg(kMaxCells));
    unsigned int readRows = rows;
    if (options.rowLimit > 0 && qint64(rows) > options.rowLimit) readRows = unsigned(options.rowLimit);
    for (unsigned int r = 0; r < readRows; ++r) {
        SheetRow row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            const int code = freexl_get_cell_value(handle.get(), r, c, &value);
            if (code != FREEXL_OK)
                return Failure::Of(FailureKind::Damaged, SheetCase::Damaged,
                                   u"cannot read a cell of the .xls sheet %1: %2"_s.arg(
                                       table.sheetName, FreeXlErrorText(code)));
            const SheetCell cell = Cell(value);
            if (cell.isEmpty()) continue;
            row.resize(c + 1);
            row[c] = cell;
        }
        table.rows.append(row);
    }
    // Cut when a row beyond the limit holds a value.
    for (unsigned int r = readRows; r < rows && !table.cut; ++r)
        for (unsigned short c = 0; c < columns && !table.cut; ++c) {
            FreeXL_CellValue value;
            table.cut =
                freexl_get_cell_value(handle.get(), r, c, &value) == FREEXL_OK && !Cell(value).isEmpty();
        }
    DropTrailingEmptyRows(table.rows);
    if (table.rows.isEmpty())
        return Failure::Of(FailureKind::Refused, SheetCase::Empty,
                           u"the sheet %1 holds no value"_s.arg(table.sheetName));
    return table;
}
