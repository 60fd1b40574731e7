#pragma once

#include <QString>

#include "data/Failure.h"

class FileDialogs;
class MessageBoxes;
class ModalRunner;
class QWidget;
struct LabelJob;

// Every print of labels and cards goes through here: the real one prints to the system's default
// printer (or, with none, offers to save a PDF file) and shows Qt's print preview; a test's writes PDF
// files it can read back and records the previews asked for.
class LabelPrinter {
public:
    // Why labels were not printed: the operator wanted no PDF file in place of a missing printer, or
    // closed the preview without printing (Cancelled); the printer or the file did not take them
    // (NotPrinted, its value the reason in the operator's words). Both of kind Refused.
    enum class Case { Cancelled = 1, NotPrinted };

    virtual ~LabelPrinter() = default;
    // Prints at once on the default printer; without one, asks for a PDF file.
    virtual Result<> print(QWidget* parent, const LabelJob& job) = 0;
    // Shows the pages as they will print, from which the operator may print them.
    virtual Result<> preview(QWidget* parent, const LabelJob& job) = 0;
};

// The real printer, through Qt Print Support, as the slips are printed; the preview is Qt's print
// preview dialog, run through the modal runner.
class SystemLabelPrinter final : public LabelPrinter {
public:
    SystemLabelPrinter(MessageBoxes& messages, FileDialogs& fileDialogs, ModalRunner& modals, QString pdfDir);
    Result<> print(QWidget* parent, const LabelJob& job) override;
    Result<> preview(QWidget* parent, const LabelJob& job) override;

private:
    MessageBoxes& m_messages;
    FileDialogs& m_fileDialogs;
    ModalRunner& m_modals;
    QString m_pdfDir;
};
