#pragma once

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

// The same for a file Qt failed to open, write or commit. Qt keeps no errno: the kind is read from the
// file's error (ResourceError is a full disk) and its text, which is the system's text for the errno.
FailureKind FileFailureKind(const QFileDevice& file);
