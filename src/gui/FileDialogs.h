#pragma once

#include <QString>

class QWidget;

// Every file dialog of the program (the backup file's open and save dialogs, the export's and the
// slip's save dialogs, the import's open dialog) goes through here, so that a test can answer it without
// a dialog ever blocking. An empty answer means "cancelled".
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The path of an existing backup file chosen to be opened.
    virtual QString openFileName(QWidget* parent, const QString& startDir, const QString& proposedName) = 0;
    // The path under which a backup is to be saved, with ".bf" added to a name typed without one.
    virtual QString saveFileName(QWidget* parent, const QString& startDir, const QString& proposedName) = 0;
    // The path under which a list is to be exported: a CSV file or an Excel workbook, as the operator
    // chooses (the dialog starts with the kind of the proposed name). A name typed without an extension
    // gets the chosen kind's (".csv" or ".xlsx").
    virtual QString exportFileName(QWidget* parent, const QString& startDir, const QString& proposedName) = 0;
    // The path under which a slip is to be saved as PDF, with ".pdf" added to a name typed without one.
    virtual QString pdfFileName(QWidget* parent, const QString& startDir, const QString& proposedName) = 0;
    // The path of an existing spreadsheet (CSV/TXT, .xlsx, .xls) chosen to be imported.
    virtual QString sheetFileName(QWidget* parent, const QString& startDir) = 0;
};

// The filter and default suffix of every backup file dialog.
inline constexpr char16_t kBackupFileFilter[] = u"备份文件 (*.bf)";
inline constexpr char16_t kBackupFileSuffix[] = u"bf";

// The name-completion rule of the backup dialogs: a name typed without an extension gets ".bf"
// ("周一" → "周一.bf", "周一." → "周一.bf"); a name with one, and the empty answer, stay as they are.
QString CompleteBackupFileName(const QString& name);

// The filters and suffixes of the export's save dialog, CSV first, and its name completion with the
// chosen kind's suffix ("列表" → "列表.csv", or "列表.xlsx" when the workbook is chosen).
inline constexpr char16_t kExportFileFilter[] = u"CSV 文件 (*.csv)";
inline constexpr char16_t kExportFileSuffix[] = u"csv";
inline constexpr char16_t kWorkbookFileFilter[] = u"Excel 工作簿 (*.xlsx)";
inline constexpr char16_t kWorkbookFileSuffix[] = u"xlsx";
QString CompleteExportFileName(const QString& name,
                               const QString& suffix = QString::fromUtf16(kExportFileSuffix));

// The same for the slip's PDF file ("小票" → "小票.pdf").
inline constexpr char16_t kPdfFileFilter[] = u"PDF 文件 (*.pdf)";
inline constexpr char16_t kPdfFileSuffix[] = u"pdf";
QString CompletePdfFileName(const QString& name);

// The filter of the import's open dialog: the sheets first, every file as well (a sheet saved under
// another name is read by what it holds).
inline constexpr char16_t kSheetFileFilter[] = u"表格文件 (*.csv *.txt *.xlsx *.xls);;所有文件 (*)";

// The real dialogs: Qt's own (not the platform's native) QFileDialog, modal over `parent`.
class WidgetFileDialogs final : public FileDialogs {
public:
    QString openFileName(QWidget* parent, const QString& startDir, const QString& proposedName) override;
    QString saveFileName(QWidget* parent, const QString& startDir, const QString& proposedName) override;
    QString exportFileName(QWidget* parent, const QString& startDir, const QString& proposedName) override;
    QString pdfFileName(QWidget* parent, const QString& startDir, const QString& proposedName) override;
    QString sheetFileName(QWidget* parent, const QString& startDir) override;
};
