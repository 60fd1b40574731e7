/*
 * Sorts a failed file operation into a FailureKind and words: from an errno directly, or from a
 * QFileDevice by matching its error text against the system text of each known errno, with the
 * caller's errno as fallback.
 */
#include "data/FileFailure.h"

#include <QFileDevice>
#include <cerrno>

namespace {

// The errno values FileFailureKind tells apart, in the order they are tried against a text.
constexpr int kKnownErrors[] = {ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EPERM, ENOENT, ENOTDIR};

}  // namespace

FailureKind FileFailureKind(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FailureKind::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return FailureKind::ReadOnly;
        case ENOENT:
        case ENOTDIR:
            return FailureKind::NotFound;
        default:
            return FailureKind::Database;
    }
}

FailureKind FileFailureKind(const QFileDevice& file, int systemError) {
    // Qt's ResourceError counts as a full disk before any text is compared.
    if (file.error() == QFileDevice::ResourceError) return FailureKind::DiskFull;
    const QString text = file.errorString();
    for (int code : kKnownErrors) {
        if (text == qt_error_string(code)) return FileFailureKind(code);
    }
    // With no errno given, unmatched text such as "Unknown error" counts as Database.
    return systemError != 0 ? FileFailureKind(systemError) : FailureKind::Database;
}

QString FileFailureText(const QFileDevice& file, int systemError) {
    const QString text = file.errorString();
    for (int code : kKnownErrors) {
        if (text == qt_error_string(code)) return text;
    }
    return systemError != 0 ? qt_error_string(systemError) : text;
}
