/*
 * Turns table rows into quoted CSV lines and streams them, chunk by chunk, into a QSaveFile. Field
 * formats each value by its type, Line joins the fields with commas and ends with CRLF, and Write
 * pulls chunks from the RowSource until one comes back empty. Write reports progress after each
 * chunk and commits the file only at the end.
 */
#include "data/CsvWriter.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>
#include <cerrno>

#include "data/Dates.h"
#include "data/FileFailure.h"
#include "data/Numbers.h"

using namespace Qt::StringLiterals;

namespace {

// Only these six types are written as numbers; a Bool or a string of digits goes through the text
// path instead.
bool IsNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

// Example: a"b becomes "a""b".
QString Quoted(const QString& text) {
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

}  // namespace

QString CsvWriter::Field(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) {
        const QDate date = value.toDate();
        return Quoted(IsEmptyDate(date) ? QString() : date.toString(Qt::ISODate));
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        return Quoted(when.isValid() ? when.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString());
    }
    // Floating values go through PlainNumberText, while integers keep QVariant's own text, so -5
    // stays -5 with no apostrophe.
    if (IsNumber(value)) {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return Quoted(PlainNumberText(value.toDouble()));
        return Quoted(value.toString());
    }
    // Only text gets the apostrophe: =SUM(A1) is written as '=SUM(A1).
    QString text = value.toString();
    if (!text.isEmpty()) {
        const QChar first = text.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
            first == u'\r')
            text.prepend(u'\'');
    }
    return Quoted(text);
}

QString CsvWriter::Line(const Row& row) {
    QString line;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0) line += u',';
        line += Field(row.at(i));
    }
    line += u"\r\n"_s;
    return line;
}

Result<qint64> CsvWriter::Write(const QString& path, const QStringList& header, const RowSource& next,
                                qint64 total, const Progress& progress) {
    QSaveFile file(path);
    // errno is cleared before each call to the file, so that what it holds after a failure is that call's.
    auto fileFailed = [&](Case why) {
        const int systemError = errno;
        const QString words = FileFailureText(file, systemError);
        return Failure::Of(FileFailureKind(file, systemError), why, path + u": "_s + words, {words});
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return fileFailed(Case::NotOpened);
    QByteArray bytes("\xEF\xBB\xBF");
    if (!header.isEmpty()) {
        Row headerRow;
        for (const QString& name : header) headerRow << name;
        bytes += Line(headerRow).toUtf8();
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) return fileFailed(Case::NotWritten);

    qint64 done = 0;
    QVector<Row> chunk;
    for (;;) {
        chunk.clear();
        // An empty chunk ends the rows. A failed read abandons the write, and the uncommitted
        // QSaveFile is discarded.
        const Result<> read = next(chunk);
        if (!read.ok()) return TableWriter::RowsNotRead(read.failure());
        if (chunk.isEmpty()) break;
        bytes.clear();
        for (const Row& row : chunk) bytes += Line(row).toUtf8();
        errno = 0;
        if (file.write(bytes) != bytes.size()) return fileFailed(Case::NotWritten);
        // done counts rows, not bytes, and is what both progress and the result report.
        done += chunk.size();
        // A progress callback that returns false stops after the current chunk is written but
        // before commit, so nothing reaches path.
        if (progress && !progress(done, total))
            return Failure::Of(FailureKind::Refused, Case::Cancelled,
                               path + u": cancelled by the operator"_s);
    }
    errno = 0;
    // Only commit moves the written file onto path; a failure here leaves whatever was at path
    // untouched.
    if (!file.commit()) return fileFailed(Case::NotWritten);
    return done;
}
