#pragma once

#include <QDate>

class Clock;
class QDateEdit;

// The date pickers of a record: a book's entry date, a member's registration date. A record without a date
// (NULL, or the empty date 100-1-1 of the old files) shows an empty picker, in every window alike; the
// picker's earliest day is that empty value. An empty picker still takes a date: its calendar opens at
// today's month, and the arrow keys or a digit typed start from today.
namespace DatePickers {

// Readies a picker of the form for records: the one date format of the record windows, the empty value,
// and today (from `clock`) as the starting point of an empty picker. Once per picker.
void Prepare(QDateEdit* picker, const Clock& clock);
// Shows a record's date; an empty one as an empty picker.
void Show(QDateEdit* picker, const QDate& date);
// The date picked; an invalid date when the picker is empty.
QDate Picked(const QDateEdit* picker);
bool IsEmpty(const QDateEdit* picker);

}  // namespace DatePickers
