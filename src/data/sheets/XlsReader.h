#pragma once

#include <QString>
#include <QStringList>

#include "data/Failure.h"
#include "data/sheets/SheetReader.h"
#include "data/sheets/SheetTable.h"

// Excel 97-2003 workbooks (.xls, BIFF in an OLE compound file) through FreeXL: text (Chinese too, which
// FreeXL gives as UTF-8), numbers, and the dates and times of date-formatted cells. A workbook protected
// by a password is refused as Encrypted.

Result<QStringList> XlsSheetNames(const QString& path);
Result<SheetTable> ReadXls(const QString& path, const SheetOptions& options);
