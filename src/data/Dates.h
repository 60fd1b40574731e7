#pragma once

#include <QDate>
#include <QString>

// The forms of a date: the text stored in the database and put into statements, and the texts shown.

// The empty date of the old files, 100-1-1 ("100年1月1日"): no date, as a stored NULL is.
inline QDate EmptyDate() {
    return QDate(100, 1, 1);
}
// True for a date that stands for none: invalid (NULL) or the empty date. It shows as empty text.
inline bool IsEmptyDate(const QDate& date) {
    return !date.isValid() || date == EmptyDate();
}

// "2005-03-07": the stored and statement form. An invalid date gives empty text.
QString SqlDateText(const QDate& date);

// The date of a stored text "2005-03-07" (also unpadded "2005-3-7", and a stored date-and-time such as
// "2005-03-07 14:30:00", whose time is ignored). Empty or other text gives an invalid date.
QDate DateFromSqlText(const QString& text);

// "2005年3月7日": the display form, without leading zeros. An invalid date gives empty text.
QString DisplayDateText(const QDate& date);

// "2005年03月07日": the long form with padded month and day. An invalid date gives empty text.
QString LongDateText(const QDate& date);
