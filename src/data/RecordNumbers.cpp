#include "data/RecordNumbers.h"

QString CleanRecordNumber(const QString& typed) {
    QString cleaned;
    cleaned.reserve(typed.size());
    for (const QChar c : typed) {
        if (!c.isSpace()) cleaned += c;
    }
    return cleaned;
}

QString NextProposedNumber(const QString& number) {
    if (number.isEmpty()) return number;
    for (const QChar c : number) {
        if (c < u'0' || c > u'9') return number;  // ASCII digits only: a full-width 1 is not a number here
    }
    // Add one digit by digit, so that a number of any length keeps every digit.
    QString next = number;
    int i = int(next.size()) - 1;
    for (; i >= 0; --i) {
        if (next[i] == u'9') {
            next[i] = u'0';
        } else {
            next[i] = QChar(next[i].unicode() + 1);
            break;
        }
    }
    if (i < 0) next.prepend(u'1');
    return next;
}
