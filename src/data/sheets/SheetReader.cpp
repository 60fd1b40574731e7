/*
 * Reads a sheet from a path by first sniffing its container from the first eight bytes. A zip
 * package goes to the xlsx reader, a compound file to the xls reader, and anything else to the
 * text reader. A compound file is checked for an encrypted package before the xls reader sees it,
 * so a workbook saved with a password fails as Encrypted rather than as a broken .xls. SheetNames
 * takes the same path and gives an empty list for text. Every result passes through Named, which
 * puts the file's name in front of a failure's reason.
 */
#include "data/sheets/SheetReader.h"

#include <QFile>
#include <QFileInfo>

#include "data/sheets/CompoundFile.h"
#include "data/sheets/TextSheet.h"
#include "data/sheets/XlsReader.h"
#include "data/sheets/XlsxReader.h"

using namespace Qt::StringLiterals;

namespace {

// 256 MB; readAll takes the whole file into one array, so a larger file is refused from its size
// before anything is read.
constexpr qint64 kMaxTextBytes = qint64(256) << 20;

enum class Container { Text, Zip, Compound };

// What the file is, by its first bytes; opened to see that it can be read.
Result<Container> Sniff(const QString& path) {
    const QFileInfo info(path);
    // Checked before opening so that the reason tells a missing path (NotFound) from a folder
    // (Refused).
    if (!info.exists())
        return Failure::Of(FailureKind::NotFound, SheetCase::Unreadable, u"there is no such file"_s);
    if (info.isDir())
        return Failure::Of(FailureKind::Refused, SheetCase::Unreadable, u"it is a folder, not a file"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure::Of(FailureKind::Refused, SheetCase::Unreadable,
                           u"cannot open the file: %1"_s.arg(file.errorString()));
    const QByteArray head = file.read(8);
    // PK 03 04 starts a zip's first local entry and PK 05 06 is the end record of an empty zip;
    // either counts as a workbook.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) return Container::Zip;
    if (IsCompoundFile(head)) return Container::Compound;
    // A head shorter than 8 bytes, an empty file included, falls through to text, where ReadText
    // reports it as Empty.
    return Container::Text;
}

Result<SheetTable> ReadText(const QString& path, const SheetOptions& options) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure::Of(FailureKind::Refused, SheetCase::Unreadable,
                           u"cannot open the file: %1"_s.arg(file.errorString()));
    if (file.size() > kMaxTextBytes)
        return Failure::Of(FailureKind::Refused, SheetCase::TooLarge,
                           u"the text file is larger than %1 MB"_s.arg(kMaxTextBytes >> 20));
    const QByteArray bytes = file.readAll();
    // readAll does not report a failure itself, so the device's error is checked instead of the
    // length read.
    if (file.error() != QFileDevice::NoError)
        return Failure::Of(FailureKind::Damaged, SheetCase::Unreadable,
                           u"cannot read the file: %1"_s.arg(file.errorString()));
    if (bytes.isEmpty()) return Failure::Of(FailureKind::Refused, SheetCase::Empty, u"the file is empty"_s);
    return ReadTextSheet(bytes, options);
}

Failure EncryptedWorkbook() {
    return Failure::Of(FailureKind::Refused, SheetCase::Encrypted,
                       u"the workbook is protected by a password (Excel saved it encrypted)"_s);
}

// The failure with the file's name in front of its reason, for the log.
template <typename T>
Result<T> Named(const QString& path, Result<T> result) {
    // A success passes unchanged; only a failure gets the name, as in "books.csv: the file is
    // empty".
    if (result) return result;
    Failure failure = result.failure();
    failure.reason = QFileInfo(path).fileName() + u": "_s + failure.reason;
    return failure;
}

}  // namespace

Result<SheetTable> ReadSheet(const QString& path, const SheetOptions& options) {
    const Result<Container> container = Sniff(path);
    // T is named because a bare Failure cannot be deduced as a Result<T>.
    if (!container) return Named<SheetTable>(path, container.failure());
    switch (container.value()) {
        case Container::Zip:
            return Named(path, ReadXlsx(path, options));
        case Container::Compound:
            // Only compound files are checked: an encrypted .xlsx is itself a compound file, so it
            // never reaches the zip branch.
            if (HoldsEncryptedPackage(path)) return Named<SheetTable>(path, EncryptedWorkbook());
            return Named(path, ReadXls(path, options));
        case Container::Text:
            break;
    }
    // Text is read outside the switch, so any container not returned above is read as text.
    return Named(path, ReadText(path, options));
}

Result<QStringList> SheetNames(const QString& path) {
    const Result<Container> container = Sniff(path);
    if (!container) return Named<QStringList>(path, container.failure());
    switch (container.value()) {
        case Container::Zip:
            return Named(path, XlsxSheetNames(path));
        case Container::Compound:
            if (HoldsEncryptedPackage(path)) return Named<QStringList>(path, EncryptedWorkbook());
            return Named(path, XlsSheetNames(path));
        case Container::Text:
            break;
    }
    // A text file has no sheets; that is a success with an empty list, not a failure.
    return QStringList();
}
