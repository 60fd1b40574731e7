/*
 * Maps each FailureKind to the short English word the log writes before a failure's reason.
 */
#include "data/Failure.h"

QString FailureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::Refused:
            return QStringLiteral("refused");
        case FailureKind::NotFound:
            return QStringLiteral("not found");
        case FailureKind::Stale:
            return QStringLiteral("stale");
        case FailureKind::Conflict:
            return QStringLiteral("conflict");
        case FailureKind::Database:
            return QStringLiteral("database trouble");
        case FailureKind::Damaged:
            return QStringLiteral("file damaged");
        case FailureKind::DiskFull:
            return QStringLiteral("disk full");
        case FailureKind::ReadOnly:
            return QStringLiteral("read-only");
    }
    // Reached only for a value outside the listed kinds, which a cast can produce; it still gives
    // a word rather than empty text.
    return QStringLiteral("failure");
}
