#pragma once

#include <QByteArray>
#include <QString>

// OLE compound files (Microsoft's "structured storage"): an Excel 97-2003 workbook keeps its sheets in
// one, and Excel saves a workbook protected by a password (.xlsx included) as one that holds the
// encrypted package beside a stream named EncryptionInfo.

// Whether the first bytes are those of a compound file (D0 CF 11 E0 A1 B1 1A E1).
bool IsCompoundFile(const QByteArray& head);

// Whether the compound file at `path` has a stream named EncryptionInfo or EncryptedPackage. Its
// directory entries (128 bytes each, a name in UTF-16 and its length, a type) lie in sectors that start
// at multiples of the sector size, so every such place of the file is looked at; the chains of sectors
// are not followed. False when the file cannot be read.
bool HoldsEncryptedPackage(const QString& path);
