/*
 * Opens a zip archive read-only with libzip and hands out its entries as sequential Qt devices
 * that stop at a cap on uncompressed bytes. Open turns libzip's open error code into a Failure
 * kind and SheetCase, and open finds an entry by name without case, opens it and returns a Part
 * already opened for reading. A Part's readData pulls bytes through zip_fread and counts them.
 * Once the count passes the limit or a read fails, every later read returns -1, and failure()
 * turns the recorded cause into a Failure for the reader.
 */
#include "data/sheets/ZipPackage.h"

#include <zip.h>

#include <QFile>

#include "data/sheets/SheetReader.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a libzip error from a bare open error code just to get libzip's message for it, then
// releases it; the message is decoded with the local 8-bit encoding.
QString ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

}  // namespace

Result<std::shared_ptr<ZipPackage>> ZipPackage::Open(const QString& path) {
    int code = 0;
    // On failure zip_open returns null and leaves its error code in `code`; the path is encoded as
    // the file system expects.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    // The constructor is private, so the shared pointer is built with new rather than
    // std::make_shared.
    if (archive) return std::shared_ptr<ZipPackage>(new ZipPackage(archive));
    const QString reason = u"cannot open the zip archive: %1"_s.arg(ZipErrorText(code));
    // A missing file maps to NotFound and a refused open to Refused, both as Unreadable. Read and
    // seek errors give the Damaged kind but the Unreadable case. Every other code, including one
    // for a file that is not a zip at all, maps to Damaged/Damaged.
    switch (code) {
        case ZIP_ER_NOZIP:  // it begins as a zip archive, but its directory at the end is missing
            return Failure::Of(FailureKind::Damaged, SheetCase::Damaged,
                               reason + u" (the end of the archive is missing: cut off or damaged)"_s);
        case ZIP_ER_NOENT:
            return Failure::Of(FailureKind::NotFound, SheetCase::Unreadable, reason);
        case ZIP_ER_OPEN:
            return Failure::Of(FailureKind::Refused, SheetCase::Unreadable, reason);
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
            return Failure::Of(FailureKind::Damaged, SheetCase::Unreadable, reason);
        default:
            return Failure::Of(FailureKind::Damaged, SheetCase::Damaged, reason);
    }
}

ZipPackage::~ZipPackage() {
    // zip_discard closes the archive without writing any change back.
    zip_discard(m_archive);
}

bool ZipPackage::has(const QString& name) const {
    // zip_name_locate returns the entry's index, or a negative value when no entry matches.
    return zip_name_locate(m_archive, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

Result<std::unique_ptr<ZipPackage::Part>> ZipPackage::open(const QString& name, qint64 limit) const {
    const zip_int64_t index = zip_name_locate(m_archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
    // A required entry that is absent is reported as a damaged package, not as NotFound.
    if (index < 0)
        return Failure::Of(FailureKind::Damaged, SheetCase::Damaged, u"the part %1 is missing"_s.arg(name));
    zip_file_t* file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file) {
        // When zip_fopen_index fails, the cause is taken from the archive's own error state.
        zip_error_t* error = zip_get_error(m_archive);
        const QString reason =
            u"cannot open the part %1: %2"_s.arg(name, QString::fromLocal8Bit(zip_error_strerror(error)));
        if (zip_error_code_zip(error) == ZIP_ER_NOPASSWD || zip_error_code_zip(error) == ZIP_ER_WRONGPASSWD)
            return Failure::Of(FailureKind::Refused, SheetCase::Encrypted, reason);
        return Failure::Of(FailureKind::Damaged, SheetCase::Damaged, reason);
    }
    auto part = std::make_unique<Part>(file, name, limit);
    // The device is opened here so the caller can read at once; QIODevice refuses reads on a
    // device that is not open.
    part->open(QIODevice::ReadOnly);
    return part;
}

ZipPackage::Part::Part(zip_file_t* file, QString name, qint64 limit)
    : m_file(file), m_name(std::move(name)), m_limit(limit) {}

ZipPackage::Part::~Part() {
    zip_fclose(m_file);
}

qint64 ZipPackage::Part::readData(char* data, qint64 maxSize) {
    // The stop is sticky: after the limit or a read error, every call returns -1 without
    // decompressing further.
    if (m_overLimit || !m_readError.isEmpty()) return -1;
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxSize));
    if (got < 0) {
        m_readError = QString::fromLocal8Bit(zip_file_strerror(m_file));
        return -1;
    }
    // The check follows the read, so the chunk that crosses the limit is dropped. With a limit of
    // 1000, reads of 600 and 600 give 600, then -1 at 1200. A part of exactly 1000 bytes passes,
    // because the test is strict.
    m_read += got;
    if (m_read > m_limit) {
        m_overLimit = true;
        return -1;
    }
    return got;
}

Failure ZipPackage::Part::failure(const QString& what) const {
    // Order matters: the limit is checked first, then a read error, and only then the reader's own
    // words.
    if (m_overLimit)
        return Failure::Of(FailureKind::Refused, SheetCase::TooLarge,
                           u"the part %1 unpacks to more than %2 MB"_s.arg(m_name).arg(m_limit >> 20));
    if (!m_readError.isEmpty())
        return Failure::Of(FailureKind::Damaged, SheetCase::Damaged,
                           u"cannot unpack the part %1: %2"_s.arg(m_name, m_readError));
    return Failure::Of(FailureKind::Damaged, SheetCase::Damaged, u"the part %1: %2"_s.arg(m_name, what));
}
