/*
 * Picks the writer for an exported table from the file name, and passes the rows, total and
 * progress on unchanged. Also recasts a source's read failure as RowsNotRead.
 */
#include "data/TableWriter.h"

#include <QFileInfo>

#include "data/CsvWriter.h"
#include "data/XlsxWriter.h"

using namespace Qt::StringLiterals;

TableWriter::Format TableWriter::FormatOf(const QString& path) {
    // Only the text after the last dot counts: "list.XLSX" is a workbook, while "list.xlsx.csv"
    // and a name with no dot are CSV.
    return QFileInfo(path).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) == 0 ? Format::Xlsx : Format::Csv;
}

QString TableWriter::Suffix(Format format) {
    return format == Format::Xlsx ? u"xlsx"_s : u"csv"_s;
}

Result<qint64> TableWriter::Write(const QString& path, const QStringList& header, const RowSource& next,
                                  qint64 total, const Progress& progress) {
    if (FormatOf(path) == Format::Xlsx) return XlsxWriter::Write(path, header, next, total, progress);
    return CsvWriter::Write(path, header, next, total, progress);
}

Failure TableWriter::RowsNotRead(const Failure& why) {
    // Keeps the kind and reason. When the failure has no values, its reason becomes the only
    // value.
    return Failure::Of(why.kind, Case::RowsNotRead, why.reason,
                       why.values.isEmpty() ? QVariantList{why.reason} : why.values);
}
