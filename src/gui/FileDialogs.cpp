#include "gui/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString CompleteFileName(const QString& name, const QString& suffix) {
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    return name.endsWith(QLatin1Char('.')) ? name + suffix : name + QLatin1Char('.') + suffix;
}

}  // namespace

QString CompleteBackupFileName(const QString& name) {
    return CompleteFileName(name, QString::fromUtf16(kBackupFileSuffix));
}

QString CompleteExportFileName(const QString& name) {
    return CompleteFileName(name, QString::fromUtf16(kExportFileSuffix));
}

QString CompletePdfFileName(const QString& name) {
    return CompleteFileName(name, QString::fromUtf16(kPdfFileSuffix));
}

namespace {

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
    return chosen.isEmpty() ? QString() : CompleteFileName(chosen.first(), suffix);
}

}  // namespace

QString WidgetFileDialogs::exportFileName(QWidget* parent, const QString& startDir,
                                          const QString& proposedName) {
    return runSaveDialog(parent, QStringLiteral("导出"), startDir, proposedName,
                         QString::fromUtf16(kExportFileFilter), QString::fromUtf16(kExportFileSuffix));
}

QString WidgetFileDialogs::pdfFileName(QWidget* parent, const QString& startDir,
                                       const QString& proposedName) {
    return runSaveDialog(parent, QStringLiteral("存为 PDF 文件"), startDir, proposedName,
                         QString::fromUtf16(kPdfFileFilter), QString::fromUtf16(kPdfFileSuffix));
}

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
