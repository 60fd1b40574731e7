#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include "data/Failure.h"
#include "data/sheets/SheetReader.h"
#include "data/sheets/SheetTable.h"

// CSV/TXT files: their encoding, their separator and their fields (RFC 4180 quoting).

struct DecodedText {
    QString text;      // without the byte order mark
    QString encoding;  // the name SheetTable::encoding reports
};

// The text of the bytes: in `forcedEncoding` when it is given (bytes it does not know become U+FFFD),
// else by a byte order mark (UTF-8, UTF-16LE, UTF-16BE), else UTF-8 when every byte sequence is UTF-8,
// else GB18030 (a GBK file of Chinese Excel or WPS) when every sequence is GB18030. Refused as
// NotASpreadsheet when it is neither, or when the text holds control characters (a binary file);
// UnknownEncoding when ICU knows no converter of the forced name.
Result<DecodedText> DecodeSheetText(const QByteArray& bytes, const QString& forcedEncoding = {});

// The separator of the fields: the one of comma, tab and semicolon whose count outside quotes is the
// same on the most of the first lines (the larger count when two agree as often; comma, then tab, then
// semicolon when they tie). Comma when none of them appears.
QChar DetectSeparator(QStringView text);

// The rows of CSV text: fields split at `separator`, quoted fields holding separators, line breaks and
// doubled quotes; rows end at CRLF, LF or CR; an empty line is a row without cells; rows after the last
// one with a value are dropped. At most `rowLimit` rows (0: all). A quote that is never closed is Damaged.
Result<SheetTable> ParseCsv(QStringView text, QChar separator, qsizetype rowLimit = 0);

// Decodes, finds the separator and parses, as the options say.
Result<SheetTable> ReadTextSheet(const QByteArray& bytes, const SheetOptions& options);
