#pragma once

#include <QString>
#include <QStringList>

#include "data/Failure.h"
#include "data/sheets/SheetReader.h"
#include "data/sheets/SheetTable.h"

// Excel workbooks (.xlsx, Office Open XML): a zip package with xl/workbook.xml (the sheets and their
// relationships in xl/_rels/workbook.xml.rels), xl/sharedStrings.xml, xl/styles.xml (which number
// formats are dates) and one XML part per sheet. Parts are read as streams with a limit of unpacked
// bytes each, and the cells of a sheet have a limit too.

Result<QStringList> XlsxSheetNames(const QString& path);
Result<SheetTable> ReadXlsx(const QString& path, const SheetOptions& options);
