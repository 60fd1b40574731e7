/*
 * Prints label jobs for tests through PrintLabels into numbered PDF files. preview() either
 * refuses as a preview closed without printing, or passes the job on to print(). The free
 * functions read the barcodes back from such a file with pdftoppm and zbarimg.
 */
#include "support/ScriptedLabelPrinter.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

Result<> ScriptedLabelPrinter::print(QWidget*, const LabelJob& job) {
    // A failure set by failNext() answers only this one job: the job is recorded with an empty
    // path and the failure is cleared, so the next print goes to a file.
    if (!m_failure.isEmpty()) {
        m_printed.append({job, QString()});
        const QString why = m_failure;
        m_failure.clear();
        return Failure::Of(FailureKind::Refused, Case::NotPrinted, why, {why});
    }
    QDir().mkpath(m_dir);
    // Files are numbered by m_printed's size, which counts failed jobs too: a failure followed by
    // a print gives labels-2.pdf.
    const QString path = QDir(m_dir).filePath(QStringLiteral("labels-%1.pdf").arg(m_printed.size() + 1));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    Result<> printed = PrintLabels(printer, job);
    // The job is recorded even when PrintLabels fails, and PrintLabels' result is returned
    // unchanged.
    m_printed.append({job, path});
    return printed;
}

Result<> ScriptedLabelPrinter::preview(QWidget* parent, const LabelJob& job) {
    m_previews.append(job);
    // Unless printFromNextPreview() was called, the preview ends Cancelled without printing; the
    // flag is spent by one preview.
    if (!m_printFromPreview)
        return Failure::Of(FailureKind::Refused, Case::Cancelled, QStringLiteral("preview closed"));
    m_printFromPreview = false;
    return print(parent, job);
}

bool HaveBarcodeReader() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

QStringList PdfBarcodes(const QString& path) {
    // The drawn pages go into a temporary folder that is removed when the function returns.
    QTemporaryDir pages;
    QProcess draw;
    draw.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), path,
                pages.filePath(QStringLiteral("page"))});
    // An error, or a run longer than a minute, gives no texts at all.
    if (!draw.waitForFinished(60000) || draw.exitCode() != 0) return {};
    QStringList texts;
    // pdftoppm numbers the pages with as many digits as the last one needs: their names sort in order.
    for (const QString& page :
         QDir(pages.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        QProcess read;
        read.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), pages.filePath(page)});
        if (!read.waitForFinished(60000)) return {};
        // One line per barcode: "CODE-128:0098-1". A page without one ends with code 4.
        for (const QString& line : QString::fromUtf8(read.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            // Only the text after the first colon is kept, so "CODE-128:0098-1" gives "0098-1";
            // lines with no colon past their start, such as the empty last line, are skipped.
            if (colon > 0) texts << line.mid(colon + 1).trimmed();
        }
    }
    return texts;
}
