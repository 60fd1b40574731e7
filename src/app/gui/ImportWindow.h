#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "app/SheetImport.h"
#include "data/sheets/SheetReader.h"

struct AppContext;
class ImportMappingTables;
class QProgressDialog;

namespace Ui {
class ImportWindow;
}  // namespace Ui

// The import window (数据管理 → 导入…): brings the shop's books or members in from its own spreadsheet.
// The operator chooses what to import and the file (CSV/TXT, .xlsx, .xls); a text file's encoding and
// separator, and a workbook's sheet, are shown as read and can be chosen again, which reads the file anew.
// Each field of the program takes a column, a fixed value or nothing (guessed from the headers, or as the
// last import had it); for members the shop's own level words are matched to the four levels. 检查 is a dry
// run that lists the rows that would not be imported and why, beside the counts; the operator then chooses
// what becomes of numbers already in the database and of new book types, may save the refused rows as CSV,
// and 导入 writes everything in one transaction under a progress dialog that can cancel (a cancel leaves
// nothing). Both operators may import, as both may register books and members.
class ImportWindow : public QDialog {
    Q_OBJECT

public:
    explicit ImportWindow(AppContext& context, QWidget* parent = nullptr);
    ~ImportWindow() override;

    ImportKind kind() const;

    // 选择文件…: asks for the file (file-dialog seam) and reads it; an unreadable file is said and nothing
    // is kept of it.
    void chooseFile();
    // Reads `path` as the file to import, as if it had been chosen.
    void openFile(const QString& path);
    // 检查: the dry run of the form's mapping.
    void check();
    // 保存未导入的行…: the rows the check refuses, with their reasons, to a CSV file.
    void saveRefusedRows();
    // 导入: writes the checked rows.
    void importRows();

    // The progress dialog while the rows are written (null before and after).
    QProgressDialog* progressDialog() const { return m_progress; }

Q_SIGNALS:
    // Rows were written: lists of books (members) should read their rows again.
    void recordsImported(ImportKind kind);
    // While writing, after each report of the rows written so far.
    void progressed(int done, int total);

protected:
    // Escape closes the window; with a checked plan that was not imported, after asking.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Reads the file again as the encoding, separator and sheet boxes say (or detected, for null ones).
    bool readFile(const SheetOptions& options);
    void clearFile();
    // After a reading: the read-as boxes, the preview and the mapping guessed for the kind.
    void showReading();
    void showPreview();
    void guessMapping();
    ImportChoices formChoices() const;
    // The mapping or the kind changed: the last check no longer holds.
    void forgetPlan(const QString& why);
    void showPlan();
    // Enables the buttons that can act now; each disabled one says why in its tooltip.
    void updateButtons();
    void encodingChosen();
    void separatorChosen();
    void sheetChosen();

    AppContext& m_context;
    const std::unique_ptr<Ui::ImportWindow> m_ui;
    QString m_path;
    std::optional<SheetTable> m_table;
    SheetOptions m_options;                    // what was forced at the last reading
    ImportMappingTables* m_mapping = nullptr;  // the boxes of 对应表 and 等级对应表
    std::optional<ImportPlan> m_plan;
    QProgressDialog* m_progress = nullptr;
    bool m_filling = false;  // the boxes are being filled by the window, not changed by the operator
};
