#pragma once

#include <QString>

// The text of a workbook's cell values as the shop sees them in the spreadsheet.

// A number: its plain digits when whole (16645948959, never 1.66e10 or 16645948959.00), else the
// shortest decimal that reads back as the number the spreadsheet shows, to 15 significant digits as
// Excel shows them (12.5, 0.1; 0.1 + 0.2 reads 0.3). No exponent, no grouping, never "-0".
QString NumberCellText(double value);

// What a number format shows a number as.
enum class NumberFormatKind {
    Number,  // a number (General, 0.00, #,##0 "元" ...)
    Date,    // a date, maybe with its time (yyyy-mm-dd, yyyy"年"m"月"d"日", m/d/yy h:mm ...)
    Time,    // a time of day only (h:mm, hh:mm:ss, mm:ss)
};

// The kind of Excel's built-in number format `id`: 14-17 and 22 dates, 18-21 and 45-47 times, and the
// dates and times of Chinese Excel (27-36, 50-58), which it writes without a format code.
NumberFormatKind BuiltInFormatKind(int id);

// The kind of a format code: a date or time when it holds y, m, d, h or s outside quoted text, [...]
// (colours, conditions, locales, [h]) and escaped or spacing characters; a time when it holds h or s and
// neither y nor d.
NumberFormatKind FormatCodeKind(const QString& code);

// The text of a date serial number (days since the workbook's epoch; the fraction is the time of day):
// "2024-03-05", "2024-03-05 14:30", "2024-03-05 14:30:15"; a Time format, or a serial below 1 in the
// 1900 system (whose day 0 is no date), gives the time only ("14:30"). The 1900 system counts the day
// 1900-02-29 that never was, as Excel does (serial 60); the 1904 system starts at 1904-01-01. A serial
// outside 1900/1904 to 9999-12-31 gives empty text.
QString SerialDateText(double serial, bool date1904, NumberFormatKind kind = NumberFormatKind::Date);

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm" or "yyyy-MM-dd HH:mm:ss": the time only when it is not midnight, its
// seconds only when they are not 0. From the text FreeXL gives ("2024-03-05", "2024-03-05 14:30:00",
// "14:30:00"); other text is returned as it is.
QString DateTimeCellText(const QString& isoText);
