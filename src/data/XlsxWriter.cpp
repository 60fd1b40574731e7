#include "data/XlsxWriter.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QVector>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/Dates.h"
#include "data/FileFailure.h"
#include "data/TextColumns.h"

using namespace Qt::StringLiterals;

namespace {

using Row = TableWriter::Row;

constexpr qsizetype kMaxCellText = 32767;  // the characters a cell holds
constexpr qsizetype kMaxSheetName = 31;
constexpr double kMinColumnWidth = 6;
constexpr double kMaxColumnWidth = 60;

enum class CellType { Empty, Number, Money, Date, DateTime, Boolean, Text };

// A value as it goes into its cell: its type, the number stored (a date as Excel's serial number) and
// the text the cell shows, which sets the column's width.
struct Cell {
    CellType type = CellType::Empty;
    double number = 0;
    QString text;
};

// Excel counts days from 1900-01-01 as 1 and takes 1900 for a leap year; from 1900-03-01 on its count is
// the days since 1899-12-30.
const QDate kFirstSerialDay(1900, 3, 1);

double DateSerial(const QDate& date) {
    return double(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

// A text cut to what a cell holds, never inside a character.
QString CellText(QString text) {
    if (text.size() > kMaxCellText) {
        qsizetype end = kMaxCellText;
        if (text.at(end - 1).isHighSurrogate()) --end;
        text.truncate(end);
    }
    return text;
}

Cell CellOf(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDate: {
            const QDate date = value.toDate();
            if (IsEmptyDate(date)) return {};
            const QString text = date.toString(Qt::ISODate);
            if (date < kFirstSerialDay) return {CellType::Text, 0, text};
            return {CellType::Date, DateSerial(date), text};
        }
        case QMetaType::QDateTime: {
            const QDateTime when = value.toDateTime();
            if (!when.isValid()) return {};
            const QString text = when.toString(u"yyyy-MM-dd HH:mm:ss"_s);
            if (when.date() < kFirstSerialDay) return {CellType::Text, 0, text};
            const int seconds = QTime(0, 0).secsTo(when.time());
            return {CellType::DateTime, DateSerial(when.date()) + seconds / 86400.0, text};
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return {CellType::Number, value.toDouble(), value.toString()};
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            if (!std::isfinite(number)) return {};
            return {CellType::Money, number, QString::number(number, 'f', 2)};
        }
        case QMetaType::Bool:
            return {CellType::Boolean, value.toBool() ? 1.0 : 0.0, value.toBool() ? u"TRUE"_s : u"FALSE"_s};
        default: {
            if (!value.isValid()) return {};
            QString text = value.toString();
            if (text.isEmpty()) return {};
            return {CellType::Text, 0, CellText(std::move(text))};
        }
    }
}

// The width of a column whose widest text takes `columns` columns (a digit one, a Chinese character
// two), in Excel's unit, the width of a digit: with a margin, within limits.
double ColumnWidth(int columns) {
    return qBound(kMinColumnWidth, columns + 2.0, kMaxColumnWidth);
}

// The errors a write to a file gives when the disk did not take it.
bool IsWriteFailure(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS || error == EIO;
}

// The name of the root element of an XML part, from its first bytes; empty when there is none.
QByteArray RootName(const QByteArray& head) {
    qsizetype at = 0;
    for (;;) {
        at = head.indexOf('<', at);
        if (at < 0 || at + 1 >= head.size()) return {};
        if (head.at(at + 1) != '?' && head.at(at + 1) != '!') break;
        ++at;
    }
    qsizetype end = at + 1;
    while (end < head.size() && head.at(end) != ' ' && head.at(end) != '>' && head.at(end) != '/' &&
           head.at(end) != '\r' && head.at(end) != '\n' && head.at(end) != '\t')
        ++end;
    return head.mid(at + 1, end - at - 1);
}

// The errors of packing the workbook when there is no room for it, before it is packed: the library
// makes each sheet's part as a temporary file as big as the sheet's rows (and its head) before it goes
// into the package, which takes at most about half the rows, and it does not check those writes. EFBIG
// when the largest part would pass the size of a file this process may write (ulimit -f), ENOSPC when
// the folder has not the room for the largest part and the package; 0 when there is room.
int RoomToPack(const QByteArray& folder, qint64 rowBytes, qint64 largestSheetBytes) {
    constexpr qint64 kPartHead = 64 * 1024;
    const qint64 largestPart = largestSheetBytes + kPartHead;
    const qint64 package = rowBytes / 2 + kPartHead;
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        qint64(limit.rlim_cur) < largestPart)
        return EFBIG;
    struct statvfs disk {};
    if (statvfs(folder.constData(), &disk) == 0 &&
        qint64(disk.f_bavail) * qint64(disk.f_frsize) < largestPart + package)
        return ENOSPC;
    return 0;
}

// The workbook being written: libxlsxwriter's, freed with its temporary files when it is not closed.
class Workbook {
public:
    explicit Workbook(lxw_workbook* book) : m_book(book) {}
    ~Workbook() { discard(); }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* book() const { return m_book; }
    void add(lxw_worksheet* sheet) { m_sheets.push_back(sheet); }

    // The bytes of rows the sheets' temporary files hold, all of them and the most of one sheet.
    std::pair<qint64, qint64> rowBytes() const {
        qint64 all = 0, most = 0;
        for (lxw_worksheet* sheet : m_sheets) {
            const qint64 bytes = sheet->optimize_tmpfile ? qint64(ftello(sheet->optimize_tmpfile)) : 0;
            all += qMax<qint64>(bytes, 0);
            most = qMax(most, bytes);
        }
        return {all, most};
    }

    // Writes the package and frees the workbook.
    lxw_error close() {
        const lxw_error closed = workbook_close(m_book);
        m_book = nullptr;
        return closed;
    }

    // Frees the workbook without writing it. The library leaves the temporary file of a sheet's rows
    // open then (removed from its folder, but its space not given back): it is closed here.
    void discard() {
        if (!m_book) return;
        for (lxw_worksheet* sheet : m_sheets) {
            if (sheet->optimize_tmpfile) {
                std::fclose(sheet->optimize_tmpfile);
                sheet->optimize_tmpfile = nullptr;
            }
        }
        lxw_workbook_free(m_book);
        m_book = nullptr;
    }

private:
    lxw_workbook* m_book;
    std::vector<lxw_worksheet*> m_sheets;
};

// The sheets of the workbook being written, one after the other: the header at the top of each, the
// cells typed, the widths of the columns from their widest texts.
class Sheets {
public:
    Sheets(Workbook& workbook, const QString& path, const QStringList& header, qint64 sheetRows)
        : m_workbook(workbook), m_path(path), m_sheetRows(sheetRows) {
        for (const QString& title : header) m_header << title;
        lxw_workbook* book = workbook.book();
        m_bold = workbook_add_format(book);
        format_set_bold(m_bold);
        m_money = workbook_add_format(book);
        format_set_num_format(m_money, "0.00");
        m_date = workbook_add_format(book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_dateTime = workbook_add_format(book);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
    }

    // Starts the next sheet with the header, frozen; false when the library could not make it.
    bool start() {
        finish();
        m_sheet = workbook_add_worksheet(m_workbook.book(),
                                         XlsxWriter::SheetName(m_path, ++m_sheets).toUtf8().constData());
        if (!m_sheet) return false;
        m_workbook.add(m_sheet);
        m_row = 0;
        m_widths.clear();
        if (!m_header.isEmpty()) {
            if (write(m_header, m_bold) != LXW_NO_ERROR) return false;
            worksheet_freeze_panes(m_sheet, 1, 0);
        }
        return true;
    }
    // Whether the sheet has no room for another row.
    bool full() const { return m_row >= m_sheetRows; }
    // Writes one row of values in the next row of the sheet; the first error of the library.
    lxw_error write(const Row& values) { return write(values, nullptr); }
    // Sets the widths of the sheet's columns.
    void finish() {
        if (!m_sheet) return;
        for (qsizetype column = 0; column < m_widths.size(); ++column)
            worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column),
                                 ColumnWidth(m_widths.at(column)), nullptr);
    }

private:
    // The cells of a row: in `format` (the header's), else in the format of each value's type.
    lxw_error write(const Row& values, lxw_format* format) {
        const auto row = lxw_row_t(m_row++);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const Cell cell = CellOf(values.at(i));
            const auto column = lxw_col_t(i);
            lxw_error written = LXW_NO_ERROR;
            switch (cell.type) {
                case CellType::Empty:
                    continue;
                case CellType::Number:
                    written = worksheet_write_number(m_sheet, row, column, cell.number, format);
                    break;
                case CellType::Money:
                    written =
                        worksheet_write_number(m_sheet, row, column, cell.number, format ? format : m_money);
                    break;
                case CellType::Date:
                    written =
                        worksheet_write_number(m_sheet, row, column, cell.number, format ? format : m_date);
                    break;
                case CellType::DateTime:
                    written = worksheet_write_number(m_sheet, row, column, cell.number,
                                                     format ? format : m_dateTime);
                    break;
                case CellType::Boolean:
                    written = worksheet_write_boolean(m_sheet, row, column, int(cell.number), format);
                    break;
                case CellType::Text:
                    written =
                        worksheet_write_string(m_sheet, row, column, cell.text.toUtf8().constData(), format);
                    break;
            }
            if (written != LXW_NO_ERROR) return written;
            if (m_widths.size() <= i) m_widths.resize(i + 1);
            m_widths[i] = qMax(m_widths.at(i), DisplayColumns(cell.text));
        }
        return LXW_NO_ERROR;
    }

    Workbook& m_workbook;
    const QString m_path;
    const qint64 m_sheetRows;
    Row m_header;
    lxw_format* m_bold;
    lxw_format* m_money;
    lxw_format* m_date;
    lxw_format* m_dateTime;
    lxw_worksheet* m_sheet = nullptr;
    int m_sheets = 0;
    qint64 m_row = 0;       // the next row of the sheet
    QVector<int> m_widths;  // the columns the widest text of each column takes
};

}  // namespace

QString XlsxWriter::IncompletePart(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) return u"the package"_s;
    QString incomplete;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    if (entries <= 0) incomplete = u"the package"_s;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < entries && incomplete.isEmpty(); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        zip_file_t* part = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!part) {
            incomplete = name;
            break;
        }
        QByteArray head, tail;
        zip_int64_t read = 0;
        while ((read = zip_fread(part, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
            if (head.size() < 1024) head += buffer.left(qMin<qsizetype>(read, 1024 - head.size()));
            tail = (tail + buffer.left(read)).right(256);
        }
        zip_fclose(part);
        if (read < 0) {
            incomplete = name;
            break;
        }
        const QByteArray root = RootName(head);
        if (root.isEmpty() || !tail.trimmed().endsWith("</" + root + '>')) incomplete = name;
    }
    zip_discard(archive);
    return incomplete;
}

QString XlsxWriter::SheetName(const QString& path, int sheet) {
    QString name = QFileInfo(path).completeBaseName();
    for (QChar& c : name) {
        if (QStringView(u"[]:*?/\\").contains(c)) c = u'_';
    }
    while (name.startsWith(u'\'')) name.remove(0, 1);
    while (name.endsWith(u'\'')) name.chop(1);
    if (name.isEmpty()) name = u"Sheet"_s;
    const QString number = sheet > 1 ? u" (%1)"_s.arg(sheet) : QString();
    // Excel counts the characters, a character outside the basic plane as one.
    const qsizetype room = kMaxSheetName - number.size();
    qsizetype end = 0;
    for (qsizetype characters = 0; end < name.size() && characters < room; ++characters)
        end += name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
    return name.left(end) + number;
}

Result<qint64> XlsxWriter::Write(const QString& path, const QStringList& header, const RowSource& next,
                                 qint64 total, const Progress& progress, qint64 sheetRows) {
    sheetRows = qBound<qint64>(header.isEmpty() ? 1 : 2, sheetRows, kSheetRows);
    // A failure of the disk, with the system's words when it gave an error number.
    auto storageFailed = [&](Case why, int error, const QString& what) {
        const QString words = error != 0 ? qt_error_string(error) : what;
        return Failure::Of(error != 0 ? FileFailureKind(error) : FailureKind::Database, why,
                           path + u": "_s + what + (error != 0 ? u": "_s + words : QString()), {words});
    };

    // The temporary file beside the target: made here so that a folder that cannot be written says so
    // as CsvWriter's file does; the library writes the package into it.
    QTemporaryFile file(path + u".XXXXXX"_s);
    errno = 0;
    if (!file.open()) {
        const int systemError = errno;
        const QString words = FileFailureText(file, systemError);
        return Failure::Of(FileFailureKind(file, systemError), Case::NotOpened, path + u": "_s + words,
                           {words});
    }
    file.close();
    const QByteArray fileName = QFile::encodeName(file.fileName());
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to a temporary file as they come
    options.tmpdir = folder.data();
    errno = 0;
    Workbook workbook(workbook_new_opt(fileName.constData(), &options));
    if (!workbook.book()) return storageFailed(Case::NotOpened, errno, u"the workbook was not made"_s);
    Sheets sheets(workbook, path, header, sheetRows);
    errno = 0;
    if (!sheets.start()) return storageFailed(Case::NotOpened, errno, u"the sheet was not made"_s);

    qint64 done = 0;
    QVector<Row> chunk;
    for (;;) {
        chunk.clear();
        const Result<> read = next(chunk);
        if (!read.ok()) return TableWriter::RowsNotRead(read.failure());
        if (chunk.isEmpty()) break;
        // The rows go to the library's temporary file as they are written; the error number tells when
        // the disk did not take them.
        errno = 0;
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            if (sheets.full()) {
                if (IsWriteFailure(errno)) break;  // told below, before the next sheet's file is made
                if (!sheets.start())
                    return storageFailed(Case::NotWritten, errno, u"the sheet was not made"_s);
            }
            if (const lxw_error refused = sheets.write(chunk.at(i)); refused != LXW_NO_ERROR)
                return storageFailed(
                    Case::NotWritten, 0,
                    u"row %1 was not written: %2"_s.arg(done + i + 1).arg(lxw_strerror(refused)));
        }
        if (const int error = errno; IsWriteFailure(error))
            return storageFailed(Case::NotWritten, error, u"the rows were not written"_s);
        done += chunk.size();
        if (progress && !progress(done, total))
            return Failure::Of(FailureKind::Refused, Case::Cancelled,
                               path + u": cancelled by the operator"_s);
    }
    sheets.finish();
    const auto [rowBytes, largestSheet] = workbook.rowBytes();
    if (const int error = RoomToPack(folder, rowBytes, largestSheet); error != 0)
        return storageFailed(Case::NotWritten, error, u"no room to pack the workbook"_s);

    errno = 0;
    const lxw_error closed = workbook.close();
    const int closeError = errno;
    if (closed != LXW_NO_ERROR)
        return storageFailed(Case::NotWritten, closeError,
                             u"the workbook was not written (%1)"_s.arg(lxw_strerror(closed)));
    if (IsWriteFailure(closeError))
        return storageFailed(Case::NotWritten, closeError, u"the workbook was not written"_s);
    if (const QString part = IncompletePart(file.fileName()); !part.isEmpty())
        return storageFailed(Case::NotWritten, 0, u"the workbook came out incomplete (%1)"_s.arg(part));

    // On the disk before it takes the place of an earlier file, with that file's permissions (a new
    // file gets the usual ones; the temporary file is its owner's alone).
    errno = 0;
    const int descriptor = ::open(fileName.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    const int syncError = errno;
    if (descriptor >= 0) ::close(descriptor);
    if (!synced) return storageFailed(Case::NotWritten, syncError, u"the workbook was not saved"_s);
    file.setPermissions(QFile::exists(path) ? QFile::permissions(path)
                                            : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                  QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    errno = 0;
    if (std::rename(fileName.constData(), QFile::encodeName(path).constData()) != 0)
        return storageFailed(Case::NotWritten, errno, u"the workbook was not put in place"_s);
    file.setAutoRemove(false);
    return done;
}
