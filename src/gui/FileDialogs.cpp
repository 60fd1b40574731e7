/*
 * Runs the program's Qt widget file dialogs (never the native ones), modally through exec, for
 * backups, restores, exports, PDF files and sheet imports. Each returns the chosen path, or an
 * empty string when cancelled or when nothing was selected. Save answers pass through
 * CompleteFileName, so a name typed without an extension gets the kind's suffix. The export dialog
 * offers CSV and workbook filters: its starting filter follows the proposed name, and switching
 * filters swaps a name's suffix between the two kinds.
 */
#include "gui/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// `suffix` is expected without its point. A name with no file part, such as one ending in a
// separator, or one that already has a suffix, is returned unchanged. So "list" becomes
// "list.csv", "list." becomes "list.csv", and "list.xlsx" stays as it is.
QString CompleteFileName(const QString& name, const QString& suffix) {
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    return name.endsWith(QLatin1Char('.')) ? name + suffix : name + QLatin1Char('.') + suffix;
}

}  // namespace

QString CompleteBackupFileName(const QString& name) {
    return CompleteFileName(name, QString::fromUtf16(kBackupFileSuffix));
}

QString CompleteExportFileName(const QString& name, const QString& suffix) {
    return CompleteFileName(name, suffix);
}

QString CompletePdfFileName(const QString& name) {
    return CompleteFileName(name, QString::fromUtf16(kPdfFileSuffix));
}

namespace {

// Backups and restores: saving allows any name and completes it, while opening requires an
// existing file and returns it as chosen.
QString runDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& startDir,
                  const QString& proposedName) {
    const bool saving = mode == QFileDialog::AcceptSave;
    QFileDialog dialog(parent, saving ? QStringLiteral("数据备份") : QStringLiteral("还原数据"), startDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf16(kBackupFileFilter));
    dialog.setDefaultSuffix(QString::fromUtf16(kBackupFileSuffix));
    if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
    // A cancelled dialog yields an empty string, which callers treat as no choice.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return {};
    return saving ? CompleteBackupFileName(chosen.first()) : chosen.first();
}

}  // namespace

QString WidgetFileDialogs::openFileName(QWidget* parent, const QString& startDir,
                                        const QString& proposedName) {
    return runDialog(parent, QFileDialog::AcceptOpen, startDir, proposedName);
}

QString WidgetFileDialogs::saveFileName(QWidget* parent, const QString& startDir,
                                        const QString& proposedName) {
    return runDialog(parent, QFileDialog::AcceptSave, startDir, proposedName);
}

namespace {

// A save dialog for a file of one kind, whose answer gets the kind's extension when typed without one.
QString runSaveDialog(QWidget* parent, const QString& title, const QString& startDir,
                      const QString& proposedName, const QString& filter, const QString& suffix) {
    QFileDialog dialog(parent, title, startDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    // An answer without an extension gets the kind's suffix, even if the dialog's default suffix
    // did not add it.
    return chosen.isEmpty() ? QString() : CompleteFileName(chosen.first(), suffix);
}

}  // namespace

QString WidgetFileDialogs::exportFileName(QWidget* parent, const QString& startDir,
                                          const QString& proposedName) {
    const QString csvFilter = QString::fromUtf16(kExportFileFilter);
    const QString csv = QString::fromUtf16(kExportFileSuffix);
    const QString workbookFilter = QString::fromUtf16(kWorkbookFileFilter);
    const QString workbook = QString::fromUtf16(kWorkbookFileSuffix);
    // Any filter other than the workbook's maps to the CSV suffix.
    auto suffixOf = [&](const QString& filter) { return filter == workbookFilter ? workbook : csv; };

    QFileDialog dialog(parent, QStringLiteral("导出"), startDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({csvFilter, workbookFilter});
    // The proposed name's suffix, compared without case, picks the starting filter and default
    // suffix together.
    const bool proposesWorkbook =
        QFileInfo(proposedName).suffix().compare(workbook, Qt::CaseInsensitive) == 0;
    dialog.selectNameFilter(proposesWorkbook ? workbookFilter : csvFilter);
    dialog.setDefaultSuffix(proposesWorkbook ? workbook : csv);
    if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
    // Choosing the other kind changes the suffix of the name in the box, when it has the other kind's.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        // Picking the workbook filter turns "books.csv" in the box into "books.xlsx", and the
        // reverse. A name with another suffix, such as ".txt", is left alone, and only the default
        // suffix changes.
        const QString suffix = suffixOf(filter);
        const QString other = suffix == csv ? workbook : csv;
        dialog.setDefaultSuffix(suffix);
        const QStringList typed = dialog.selectedFiles();
        // With no name in the box yet, only the default suffix follows the filter.
        if (typed.isEmpty()) return;
        const QFileInfo name(typed.first());
        if (name.suffix().compare(other, Qt::CaseInsensitive) == 0)
            dialog.selectFile(name.completeBaseName() + QLatin1Char('.') + suffix);
    });
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    // The suffix added to a bare name follows the filter selected when the dialog was accepted.
    return chosen.isEmpty() ? QString()
                            : CompleteFileName(chosen.first(), suffixOf(dialog.selectedNameFilter()));
}

QString WidgetFileDialogs::pdfFileName(QWidget* parent, const QString& startDir,
                                       const QString& proposedName) {
    return runSaveDialog(parent, QStringLiteral("存为 PDF 文件"), startDir, proposedName,
                         QString::fromUtf16(kPdfFileFilter), QString::fromUtf16(kPdfFileSuffix));
}

// Import only opens existing files, with no default suffix and no name completion.
QString WidgetFileDialogs::sheetFileName(QWidget* parent, const QString& startDir) {
    QFileDialog dialog(parent, QStringLiteral("导入"), startDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf16(kSheetFileFilter));
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}
