#pragma once

#include <QString>
#include <QStringList>

#include "data/Failure.h"

class FileDialogs;
class MessageBoxes;
class QPrinter;
class QWidget;

// The paper a slip goes on: a thermal roll 58 mm or 80 mm wide, cut where the slip ends, or an A4 sheet.
enum class SlipPaper { Roll58, Roll80, A4 };

// The paper of a stored setting: "80" is the 80 mm roll, "A4" (any letter case) the sheet, anything else
// the 58 mm roll.
SlipPaper SlipPaperFromText(const QString& text);
// The stored text of a paper: "58", "80" or "A4".
QString SlipPaperText(SlipPaper paper);
// The half-width characters a line of a roll holds (a Chinese character takes two): 32 on 58 mm, 48
// on 80 mm; 0 for A4, which prints a document instead of lines.
int SlipColumns(SlipPaper paper);

// What is printed: on a roll its lines in a fixed-pitch font sized so that SlipColumns(paper) half-width
// characters fill the printable width, the paper as long as the lines need; on A4 its HTML.
struct Slip {
    SlipPaper paper = SlipPaper::Roll58;
    QStringList lines;  // a roll's lines, each at most SlipColumns(paper) columns wide
    QString html;       // an A4 sheet's document
    QString name;       // the print job's name, also the proposed name of a PDF file (without ".pdf")
};

// Every slip the program prints goes through here: the real one prints to the system's default printer
// (or, with none, offers to save a PDF file); a test's writes PDF files it can read back.
class SlipPrinter {
public:
    // Why a slip was not printed: the operator wanted no PDF file in place of a missing printer
    // (Cancelled), or the printer or the file did not take it (NotPrinted, its value the reason in the
    // operator's words: "打印机没有准备好"). Both of kind Refused.
    enum class Case { Cancelled = 1, NotPrinted };

    virtual ~SlipPrinter() = default;
    // Prints at once, asking nothing while a printer is there.
    virtual Result<> print(QWidget* parent, const Slip& slip) = 0;
};

// Prints the slip on a printer whose output (a device or a PDF file) is already chosen: sets the page
// size and margins for the paper, then paints. SlipPrinter::Case::NotPrinted when the printer cannot be
// painted on or ends in an error.
Result<> PrintSlip(QPrinter& printer, const Slip& slip);

// The real printer: the system's default printer through Qt Print Support. Without one, it says so and
// offers to save the slip as a PDF file, named through the file dialogs, starting in `pdfDir`.
class SystemSlipPrinter final : public SlipPrinter {
public:
    SystemSlipPrinter(MessageBoxes& messages, FileDialogs& fileDialogs, QString pdfDir);
    Result<> print(QWidget* parent, const Slip& slip) override;

private:
    MessageBoxes& m_messages;
    FileDialogs& m_fileDialogs;
    QString m_pdfDir;
};
