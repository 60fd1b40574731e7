#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "gui/LabelPainter.h"
#include "gui/LabelPrinter.h"

// The label printer for tests: prints each job through the program's own PrintLabels into a PDF file of
// its folder (labels-1.pdf, labels-2.pdf, …) and keeps the jobs in order. A preview is recorded and,
// like a preview closed without printing, answered Cancelled, unless printFromNextPreview() says the
// operator prints from it. A failure set with failNext() answers the next print instead.
class ScriptedLabelPrinter final : public LabelPrinter {
public:
    struct Printed {
        LabelJob job;
        QString pdfPath;  // empty when the job was answered with a failure
    };

    explicit ScriptedLabelPrinter(QString dir) : m_dir(std::move(dir)) {}

    Result<> print(QWidget* parent, const LabelJob& job) override;
    Result<> preview(QWidget* parent, const LabelJob& job) override;

    void failNext(const QString& error) { m_failure = error; }
    void printFromNextPreview() { m_printFromPreview = true; }

    const QList<Printed>& printed() const { return m_printed; }
    const QList<LabelJob>& previews() const { return m_previews; }
    void clear() {
        m_printed.clear();
        m_previews.clear();
    }

private:
    QString m_dir;
    QString m_failure;
    bool m_printFromPreview = false;
    QList<Printed> m_printed;
    QList<LabelJob> m_previews;
};

// Whether pdftoppm and zbarimg are there to read barcodes back from a PDF file.
bool HaveBarcodeReader();
// What the barcodes of a PDF file say, as zbarimg reads its pages drawn at 300 dpi by pdftoppm: the
// texts of every page, page after page, each page's in the order zbarimg finds them.
QStringList PdfBarcodes(const QString& path);
