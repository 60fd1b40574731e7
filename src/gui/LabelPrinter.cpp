#include "gui/LabelPrinter.h"

#include <QAction>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>
#include <optional>

#include "gui/FileDialogs.h"
#include "gui/LabelPainter.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalRunner.h"

namespace {

// What the job prints, in the words of the question about a PDF file.
QString JobWord(const LabelJob& job) {
    return job.layout.use == LabelUse::Cards ? QStringLiteral("会员卡") : QStringLiteral("标签");
}

Failure Cancelled(const LabelJob& job, const QString& why) {
    return Failure::Of(FailureKind::Refused, LabelPrinter::Case::Cancelled,
                       job.name + QStringLiteral(": ") + why);
}

// A printer that writes the PDF file at `path`.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

// The paper of the job, the whole of it addressed: what the preview shows before the pages are painted.
void SetPaper(QPrinter& printer, const LabelJob& job) {
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(job.layout.page, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
}

// With no printer: asks whether to save the job as a PDF file, named through the file dialogs, and
// prints it there.
Result<> PrintToPdf(MessageBoxes& messages, FileDialogs& fileDialogs, const QString& pdfDir, QWidget* parent,
                    const LabelJob& job) {
    const QString word = JobWord(job);
    if (!messages.askYesNo(
            parent, QMessageBox::Question, QStringLiteral("提示信息："),
            QStringLiteral("没有找到打印机，%1没有打印出来。要把%1存成 PDF 文件吗？").arg(word)))
        return Cancelled(job, QStringLiteral("no printer, and no PDF file wanted"));
    const QString path = fileDialogs.pdfFileName(parent, pdfDir, job.name);
    if (path.isEmpty()) return Cancelled(job, QStringLiteral("no printer, and no PDF file chosen"));
    return PrintLabels(*PdfPrinter(path), job);
}

}  // namespace

SystemLabelPrinter::SystemLabelPrinter(MessageBoxes& messages, FileDialogs& fileDialogs, ModalRunner& modals,
                                       QString pdfDir)
    : m_messages(messages), m_fileDialogs(fileDialogs), m_modals(modals), m_pdfDir(std::move(pdfDir)) {}

Result<> SystemLabelPrinter::print(QWidget* parent, const LabelJob& job) {
    const QPrinterInfo device = QPrinterInfo::defaultPrinter();
    if (!device.isNull()) {
        QPrinter printer(device, QPrinter::HighResolution);
        return PrintLabels(printer, job);
    }
    return PrintToPdf(m_messages, m_fileDialogs, m_pdfDir, parent, job);
}

Result<> SystemLabelPrinter::preview(QWidget* parent, const LabelJob& job) {
    // The pages are shown as the default printer takes them; with none, as a PDF file would.
    const QPrinterInfo device = QPrinterInfo::defaultPrinter();
    auto printer = device.isNull() ? PdfPrinter(QString())
                                   : std::make_unique<QPrinter>(device, QPrinter::HighResolution);
    SetPaper(*printer, job);
    QPrintPreviewDialog dialog(printer.get(), parent);
    dialog.setObjectName(QStringLiteral("打印预览"));
    dialog.setWindowTitle(job.layout.use == LabelUse::Cards ? QStringLiteral("会员卡打印预览")
                                                            : QStringLiteral("标签打印预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&job](QPrinter* on) { (void)PrintLabels(*on, job); });

    // The dialog's own print button would open the print dialog, and its page setup would change the
    // paper the layout fixes: the first prints at once where print() prints, the second is not offered.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    const QString setupText = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
    std::optional<Result<>> printed;
    for (QAction* action : dialog.findChildren<QAction*>()) {
        if (action->text() == setupText) {
            action->setVisible(false);
        } else if (action->text() == printText) {
            action->disconnect(&dialog);
            QObject::connect(action, &QAction::triggered, &dialog, [&] {
                if (device.isNull()) {
                    printed = PrintToPdf(m_messages, m_fileDialogs, m_pdfDir, &dialog, job);
                } else {
                    QPrinter on(device, QPrinter::HighResolution);
                    printed = PrintLabels(on, job);
                }
                // A PDF file not wanted leaves the preview open; anything else closes it.
                if (!printed->failedWith(Case::Cancelled)) dialog.accept();
            });
        }
    }
    m_modals.run(&dialog);
    if (printed && !printed->failedWith(Case::Cancelled)) return *printed;
    return Cancelled(job, QStringLiteral("the preview was closed without printing"));
}
