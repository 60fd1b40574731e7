#pragma once

#include <QString>

#include "data/Failure.h"

class QFileDevice;

// The kind of failure of a file that could not be made, written or moved into place:
// - no room: the disk is full, a quota is used up, or the file may not grow any further (ENOSPC, EDQUOT,
//   EFBIG) — DiskFull;
// - the disk is mounted read-only or the folder or file may not be written (EROFS, EACCES, EPERM) —
//   ReadOnly;
// - the folder is not there (ENOENT, ENOTDIR) — NotFound;
// - anything else the disk or the file system said — Database (the storage failed).
FailureKind FileFailureKind(int errorNumber);

// The same for a file Qt failed to open, write or commit: read from the file's error (ResourceError is a
// full disk) and its text, which is the system's text for the errno. A buffered write that the disk took
// only in part leaves Qt with no more than "Unknown error": then `systemError`, the errno taken right
// after the failed call (cleared before it), tells.
FailureKind FileFailureKind(const QFileDevice& file, int systemError = 0);
// The system's words for the same failure: the file's, or the errno's where the file knows none.
QString FileFailureText(const QFileDevice& file, int systemError = 0);
