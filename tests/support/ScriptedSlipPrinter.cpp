/*
 * Prints slips for tests through PrintSlip into numbered PDF files and reads them back as text
 * with pdftotext. A test can then look for a line of the slip with HasLine().
 */
#include "support/ScriptedSlipPrinter.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

Result<> ScriptedSlipPrinter::print(QWidget*, const Slip& slip) {
    // A failNext() failure answers one slip, which is recorded with an empty path; the numbering
    // below counts it, so the next file is slip-2.pdf.
    if (!m_failure.isEmpty()) {
        m_printed.append({slip, QString()});
        const QString why = m_failure;
        m_failure.clear();
        return Failure::Of(FailureKind::Refused, Case::NotPrinted, why, {why});
    }
    QDir().mkpath(m_dir);
    const QString path = QDir(m_dir).filePath(QStringLiteral("slip-%1.pdf").arg(m_printed.size() + 1));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    Result<> printed = PrintSlip(printer, slip);
    m_printed.append({slip, path});
    return printed;
}

QString ScriptedSlipPrinter::lastText() const {
    // Gives empty text without running pdftotext when nothing was printed or the last slip failed.
    if (m_printed.isEmpty() || m_printed.last().pdfPath.isEmpty()) return {};
    return PdfText(m_printed.last().pdfPath);
}

bool HavePdfToText() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString PdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // The output file "-" sends the text to standard output; an error, or a run over thirty
    // seconds, gives empty text.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool HasLine(const QString& text, const QStringList& pieces) {
    QStringList quoted;
    // Each piece is escaped so that it matches literally. Between pieces, any run of whitespace or
    // full-width colons may stand, and the match must begin and end at a blank or a line edge.
    // {"押金", "10"} matches "押金：10" but not "押金10" or "押金：100".
    for (const QString& piece : pieces) quoted << QRegularExpression::escape(piece);
    const QRegularExpression line(
        QStringLiteral("(^|\\s)") + quoted.join(QStringLiteral("[\\s：]+")) + QStringLiteral("(\\s|$)"),
        QRegularExpression::MultilineOption);
    return line.match(text).hasMatch();
}
