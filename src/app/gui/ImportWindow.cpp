/*
 * Runs the import dialog: the operator picks a file, the sheet is read (with a chosen encoding,
 * separator or worksheet if any), a mapping is guessed and shown in ImportMappingTables, the check
 * builds an ImportPlan against the database, and the import writes it under a progress dialog. The
 * file's state is m_path, m_table and m_options, and the last check is m_plan. Every change that
 * could alter the check ends in forgetPlan, which drops the plan, resets the result area and calls
 * updateButtons, which derives what can be pressed from m_table and m_plan. m_filling keeps
 * handlers quiet while the code sets controls itself.
 */
#include "app/gui/ImportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>

#include "app/gui/ImportMappingTables.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "gui/AppContext.h"
#include "gui/FailureMessages.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "ui_ImportWindow.h"

using namespace Qt::StringLiterals;

namespace {

// Most messages use kPromptTitle; kErrorTitle is used only when writing the import fails.
const QString kPromptTitle = u"提示信息："_s;
const QString kErrorTitle = u"出错信息："_s;
// The result label's text after forgetPlan when no reason is given or no sheet is read.
const QString kNotChecked = u"还没有检查：先选好文件和各项取自哪一列，再点“检查”。"_s;
const QString kCheckFirst = u"先点“检查”，看过结果再导入"_s;
const QString kChooseFileFirst = u"先选择要导入的文件"_s;
// The rows of the file the preview shows.
constexpr int kPreviewRows = 20;

// What the operator reads when the file cannot be read: the case's own words, and for every kind words
// about the file (never the database's words for a damaged or read-only database file).
QVector<FailureText> SheetTexts() {
    // Entries tied to one SheetCase come first, each with the words for that case.
    const QString unreadable = u"这个文件读不出来，不能导入！"_s;
    QVector<FailureText> texts = {
        FailureText::For(FailureKind::Refused, SheetCase::NotASpreadsheet,
                         u"这个文件不是表格，不能导入！请选 .csv、.txt、.xlsx 或 .xls 文件。"_s),
        FailureText::For(
            FailureKind::Refused, SheetCase::Encrypted,
            u"这个工作簿设了打开密码，程序读不了。请在 Excel 或 WPS 里去掉密码另存一份，再导入那一份！"_s),
        FailureText::For(FailureKind::NotFound, SheetCase::Unreadable,
                         u"找不到这个文件，可能已经被移走或删除了！"_s),
        FailureText::For(FailureKind::Refused, SheetCase::Unreadable,
                         u"这个文件打不开（可能没有读取的权限，或者选的是文件夹）！"_s),
        FailureText::For(FailureKind::Damaged, SheetCase::Unreadable,
                         u"读这个文件时出错了，文件可能已损坏，或者它所在的磁盘有问题！"_s),
        FailureText::For(FailureKind::Refused, SheetCase::Empty, u"这个文件（或这个工作表）里什么也没有！"_s),
        FailureText::For(FailureKind::Damaged, SheetCase::Damaged, u"这个文件已损坏或格式不对，读不出来！"_s),
        FailureText::For(FailureKind::NotFound, SheetCase::NoSuchSheet,
                         u"工作簿里已经没有这个工作表了，请重新选择文件！"_s),
        FailureText::For(FailureKind::Refused, SheetCase::TooLarge,
                         u"这个文件太大了，程序一次读不了这么多。请把它分成几个文件再导入！"_s),
        FailureText::For(FailureKind::Refused, SheetCase::UnknownEncoding,
                         u"程序不认识这种编码，请换一种编码再试！"_s),
    };
    // Then one entry with case -1 for each listed failure kind, all with the same unreadable-file
    // words and a warning icon.
    for (FailureKind kind :
         {FailureKind::Refused, FailureKind::NotFound, FailureKind::Stale, FailureKind::Conflict,
          FailureKind::Database, FailureKind::Damaged, FailureKind::DiskFull, FailureKind::ReadOnly})
        texts << FailureText{kind, -1, unreadable, QMessageBox::Warning};
    return texts;
}

// A check refused as a whole: a required field without a source.
QVector<FailureText> PlanTexts() {
    // FieldMissing is the only entry, shown with an information icon rather than a warning.
    return {FailureText::For(FailureKind::Refused, ImportCase::FieldMissing,
                             u"“%1”是必须有的：请在“取自”里给它选一列，或者选“固定值”填上！"_s,
                             QMessageBox::Information)};
}

// A write that failed left nothing: said with what became of it, the disk's and the file's trouble in the
// program's words for them.
QVector<FailureText> WriteTexts() {
    // Stale with the Changed case has its own text; Conflict and Database have one general entry
    // each, and all three say nothing was imported.
    return {
        FailureText::For(
            FailureKind::Stale, ImportCase::Changed,
            u"检查以后，编号［%1］被别的窗口或别的电脑改动了，这次什么也没有导入。请再点“检查”！"_s),
        FailureText{FailureKind::Conflict, -1,
                    u"数据库正被别的程序占用，这次什么也没有导入，请稍等一下再试一次！"_s,
                    QMessageBox::Warning},
        FailureText{FailureKind::Database, -1,
                    u"导入失败，什么也没有写入！可能是数据库正在被其它程序占用！"_s, QMessageBox::Warning},
    };
}

// The refused rows' file that could not be written: the system's words for it.
QVector<FailureText> SaveTexts() {
    // The first six kinds share one warning text; DiskFull and ReadOnly below get their own words
    // and a critical icon.
    const QString failed = u"未导入的行没有保存，文件没有写入：%1"_s;
    QVector<FailureText> texts;
    for (FailureKind kind : {FailureKind::Refused, FailureKind::NotFound, FailureKind::Stale,
                             FailureKind::Conflict, FailureKind::Database, FailureKind::Damaged})
        texts << FailureText{kind, -1, failed, QMessageBox::Warning};
    texts << FailureText{FailureKind::DiskFull, -1,
                         u"未导入的行没有保存：磁盘已满。请腾出磁盘空间后再试一次！"_s, QMessageBox::Critical}
          << FailureText{FailureKind::ReadOnly, -1,
                         u"未导入的行没有保存：这个文件夹不能写入（只读或没有写入权限），请换一个文件夹！"_s,
                         QMessageBox::Critical};
    return texts;
}

// Every field of the kind not imported: what the boxes show before a file is read.
ImportMapping NoMapping(ImportKind kind) {
    // Only the kind is set and fields stays empty, so every source box shows not imported.
    ImportMapping mapping;
    mapping.kind = kind;
    return mapping;
}

QString KindWord(ImportKind kind) {
    // Books gives the books word; any other kind the members word.
    return kind == ImportKind::Books ? u"图书"_s : u"会员"_s;
}

QString SeparatorWord(QChar separator) {
    // Any separator other than tab or semicolon is described as comma-separated.
    if (separator == u'\t') return u"制表符分隔"_s;
    if (separator == u';') return u"分号分隔"_s;
    return u"逗号分隔"_s;
}

// Enables a control, or disables it with the reason in its tooltip; enabled, it shows its own tooltip.
void SetUsable(QWidget* control, bool usable, const QString& whyNot) {
    // The control's own tooltip is saved in a dynamic property the first time, so enabling it
    // later restores that tooltip instead of leaving the last reason in place.
    const QVariant own = control->property("ownToolTip");
    if (!own.isValid()) control->setProperty("ownToolTip", control->toolTip());
    control->setEnabled(usable);
    control->setToolTip(usable ? control->property("ownToolTip").toString() : whyNot);
}

}  // namespace

ImportWindow::ImportWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::ImportWindow>()) {
    // The form holds the controls, their captions and the layout. Here: the read-as choices, the mapping's
    // boxes made for the kind and the sheet, what can be pressed when, and the wiring.
    m_ui->setupUi(this);
    // Created before the wiring below and before clearFile, which calls its show().
    m_mapping = new ImportMappingTables(m_ui->对应表, m_ui->等级对应表, m_ui->等级标题, this);
    m_ui->状态条1->addWidget(m_ui->操作员标签);
    m_ui->状态条1->addWidget(m_ui->横幅标签, 1);
    m_ui->操作员标签->setMinimumWidth(130);
    m_ui->操作员标签->setText(u"操作员："_s + m_context.currentOperator);
    m_ui->横幅标签->setText(u"青岚阁租书管理系统 · 导入图书或会员"_s);

    // Each entry's data is the encoding name handed to ReadSheet, while its text is the label
    // shown; the first entry reads as GB18030.
    m_ui->编码框->addItem(u"GB18030 / GBK"_s, u"GB18030"_s);
    for (const QString& name : {u"UTF-8"_s, u"UTF-16LE"_s, u"UTF-16BE"_s, u"Big5"_s})
        m_ui->编码框->addItem(name, name);
    // The separator is stored as a one-character string; separatorChosen takes its first character
    // back.
    m_ui->分隔符框->addItem(u"逗号 ,"_s, QString(u','));
    m_ui->分隔符框->addItem(u"制表符 Tab"_s, QString(u'\t'));
    m_ui->分隔符框->addItem(u"分号 ;"_s, QString(u';'));
    m_ui->预览表->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows as high as their boxes (the mapping's) or their text (the preview's), not higher.
    const int boxHeight = QComboBox().sizeHint().height() + 2;
    m_ui->对应表->verticalHeader()->setDefaultSectionSize(boxHeight);
    m_ui->等级对应表->verticalHeader()->setDefaultSectionSize(boxHeight);
    m_ui->预览表->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The first pane starts 360 pixels wide and the second takes the rest and all later growth.
    m_ui->分割条1->setSizes({360, width() - 360});
    m_ui->分割条1->setStretchFactor(1, 1);
    m_ui->分割条2->setSizes({250, 300});
    m_ui->对应表->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_ui->对应表->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_ui->对应表->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_ui->等级对应表->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_ui->不导入列表->setColumnWidth(0, 50);
    m_ui->不导入列表->setColumnWidth(1, 110);
    m_ui->结果标签->setWordWrap(true);
    m_ui->新类型标签->setWordWrap(true);

    connect(m_ui->选择文件, &QPushButton::clicked, this, &ImportWindow::chooseFile);
    connect(m_ui->检查, &QPushButton::clicked, this, &ImportWindow::check);
    connect(m_ui->保存未导入, &QPushButton::clicked, this, &ImportWindow::saveRefusedRows);
    connect(m_ui->导入按钮, &QPushButton::clicked, this, &ImportWindow::importRows);
    connect(m_ui->退出, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->编码框, &QComboBox::activated, this, &ImportWindow::encodingChosen);
    connect(m_ui->分隔符框, &QComboBox::activated, this, &ImportWindow::separatorChosen);
    connect(m_ui->工作表框, &QComboBox::activated, this, &ImportWindow::sheetChosen);
    // Only the books button is wired: toggled fires when it is checked and when it is unchecked,
    // so choosing members triggers this too. With a sheet the mapping is guessed again for the new
    // kind; without one the empty mapping of the kind is shown. Either way the last check no
    // longer holds.
    connect(m_ui->图书选项, &QRadioButton::toggled, this, [this] {
        if (m_filling) return;
        if (m_table)
            guessMapping();
        else
            m_mapping->show(NoMapping(kind()), m_table);
        forgetPlan({});
    });
    // The mapping's column titles and level words and the preview all depend on the header row, so
    // all are redone and the plan dropped with the reason.
    connect(m_ui->标题行选择框, &QCheckBox::toggled, this, [this](bool headerRow) {
        if (m_filling || !m_table) return;
        m_mapping->setHeaderRow(headerRow);
        showPreview();
        forgetPlan(u"第一行的用法改了，请再点“检查”。"_s);
    });
    // The reason the mapping gives becomes the result label's text.
    connect(m_mapping, &ImportMappingTables::changed, this, &ImportWindow::forgetPlan);
    // The operator's choices for the checked rows change what is refused, not the check.
    for (QAbstractButton* choice :
         {static_cast<QAbstractButton*>(m_ui->跳过选项), static_cast<QAbstractButton*>(m_ui->更新选项),
          static_cast<QAbstractButton*>(m_ui->新类型选择框)})
        connect(choice, &QAbstractButton::toggled, this, [this] {
            // The plan stays valid; showPlan only recomputes its preview under the new choices.
            // Without a plan there is nothing to redisplay.
            if (m_plan && !m_filling) showPlan();
        });

    // Puts the dialog in its no-file state: read-as boxes disabled, the mapping shown for the
    // default kind and the buttons set.
    clearFile();
}

ImportWindow::~ImportWindow() = default;

ImportKind ImportWindow::kind() const {
    return m_ui->会员选项->isChecked() ? ImportKind::Members : ImportKind::Books;
}

void ImportWindow::chooseFile() {
    // The start folder is the last file's folder, else the documents folder, else the home folder.
    QString startDir = m_path.isEmpty() ? QString() : QFileInfo(m_path).absolutePath();
    if (startDir.isEmpty()) startDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (startDir.isEmpty()) startDir = QDir::homePath();
    const QString path = m_context.fileDialogs->sheetFileName(this, startDir);
    // A cancelled dialog gives an empty path and leaves the current file as it is.
    if (!path.isEmpty()) openFile(path);
}

void ImportWindow::openFile(const QString& path) {
    // Set first because readFile reads m_path; clearFile empties it again on failure.
    m_path = path;
    const Result<QStringList> sheets = SheetNames(path);
    if (!sheets) {
        SayFailure(m_context, this, kPromptTitle, u"读取要导入的文件 "_s + QDir::toNativeSeparators(path),
                   sheets.failure(), SheetTexts());
        clearFile();
        return;
    }
    // Empty options force nothing: neither encoding, separator nor worksheet is chosen.
    if (!readFile({})) {
        clearFile();
        return;
    }
    {
        // The sheet list is filled under m_filling like the other changes the code makes itself.
        const QScopedValueRollback filling(m_filling, true);
        m_ui->工作表框->clear();
        m_ui->工作表框->addItems(sheets.value());
    }
    // showReading needs the new table; guessMapping then sets the header row, the preview and the
    // mapping, and forgetPlan drops the previous file's check and updates the buttons.
    showReading();
    guessMapping();
    forgetPlan({});
}

bool ImportWindow::readFile(const SheetOptions& options) {
    Result<SheetTable> table = ReadSheet(m_path, options);
    // On failure m_table and m_options keep the previous file's values, so the caller decides
    // whether to clear.
    if (!table) {
        SayFailure(m_context, this, kPromptTitle, u"读取要导入的文件 "_s + QDir::toNativeSeparators(m_path),
                   table.failure(), SheetTexts());
        return false;
    }
    m_table = std::move(table.value());
    // Stored only after a successful read, so m_options always describes how the table shown was
    // read.
    m_options = options;
    return true;
}

void ImportWindow::clearFile() {
    m_path.clear();
    m_table.reset();
    m_options = {};
    // Set after the file state is reset, so the controls below are emptied without their handlers
    // acting.
    const QScopedValueRollback filling(m_filling, true);
    m_ui->文件框->clear();
    m_ui->识别标签->clear();
    m_ui->工作表框->clear();
    m_ui->预览表->clear();
    m_ui->预览表->setRowCount(0);
    m_ui->预览表->setColumnCount(0);
    m_ui->预览标签->clear();
    // The read-as boxes stay disabled with their reason until showReading enables those that
    // apply.
    for (QWidget* box : {m_ui->工作表框, m_ui->编码框, m_ui->分隔符框})
        SetUsable(box, false, kChooseFileFirst);
    // m_table is empty here, so the mapping boxes are shown but cannot be used.
    m_mapping->show(NoMapping(kind()), m_table);
    forgetPlan({});
}

void ImportWindow::showReading() {
    const QScopedValueRollback filling(m_filling, true);
    // Callers reach this only with a table read.
    const SheetTable& table = *m_table;
    const bool text = table.format == SheetFormat::Csv;
    m_ui->文件框->setText(QDir::toNativeSeparators(m_path));
    m_ui->文件框->setCursorPosition(0);
    if (text) {
        // An encoding the box does not list is appended as a new entry so the box can still show
        // it.
        int encoding = m_ui->编码框->findData(table.encoding);
        if (encoding < 0) {
            m_ui->编码框->addItem(table.encoding, table.encoding);
            encoding = m_ui->编码框->count() - 1;
        }
        m_ui->编码框->setCurrentIndex(encoding);
        // A separator the box does not list falls back to the first entry, the comma.
        m_ui->分隔符框->setCurrentIndex(qMax(0, m_ui->分隔符框->findData(QString(table.separator))));
        // Anything the operator chose makes the label say the file was read as chosen instead of
        // detected.
        const bool forced = !m_options.encoding.isEmpty() || !m_options.separator.isNull();
        m_ui->识别标签->setText((forced ? u"按所选读入："_s : u"识别为："_s) + m_ui->编码框->currentText() +
                                u"，"_s + SeparatorWord(table.separator));
    } else {
        // A worksheet name the list lacks falls back to the first entry.
        m_ui->工作表框->setCurrentIndex(qMax(0, m_ui->工作表框->findText(table.sheetName)));
        m_ui->识别标签->setText(SheetFormatName(table.format));
    }
    const QString onlyText = u"只有文本文件（.csv、.txt）才要选编码和分隔符"_s;
    SetUsable(m_ui->编码框, text, onlyText);
    SetUsable(m_ui->分隔符框, text, onlyText);
    // The worksheet box is usable only for a workbook with more than one worksheet.
    SetUsable(m_ui->工作表框, !text && m_ui->工作表框->count() > 1,
              text ? u"只有工作簿（.xlsx、.xls）才有工作表"_s : u"这个工作簿只有一个工作表"_s);
}

void ImportWindow::showPreview() {
    QTableWidget* preview = m_ui->预览表;
    preview->clear();
    const SheetTable& table = *m_table;
    // The check box is read rather than the mapping, because its toggled handler redraws the
    // preview.
    const bool headerRow = m_ui->标题行选择框->isChecked();
    const int first = headerRow ? 1 : 0;
    // Clamped so a sheet with only a header row shows no data rows instead of a negative count.
    const int dataRows = qMax(0, int(table.rows.size()) - first);
    const int shown = qMin(dataRows, kPreviewRows);
    const int columns = int(table.columnCount());
    preview->setColumnCount(columns);
    preview->setRowCount(shown);
    QStringList titles;
    for (int c = 0; c < columns; ++c) titles << ColumnTitle(table, headerRow, c);
    preview->setHorizontalHeaderLabels(titles);
    QStringList rowNumbers;
    for (int r = 0; r < shown; ++r) {
        // With a header row, preview row 0 is labelled 2.
        rowNumbers << QString::number(first + r + 1);  // as the spreadsheet counts its rows
        for (int c = 0; c < columns; ++c)
            preview->setItem(r, c, new QTableWidgetItem(table.cell(first + r, c).text));
    }
    preview->setVerticalHeaderLabels(rowNumbers);
    preview->resizeColumnsToContents();
    // Columns fitted to their contents are then capped at 200 pixels.
    for (int c = 0; c < columns; ++c) preview->setColumnWidth(c, qMin(preview->columnWidth(c), 200));
    // For example, 45 data rows give the count with the first 20 shown; 12 rows give only the
    // count.
    m_ui->预览标签->setText(shown < dataRows
                                ? u"文件里有 %1 行数据，上面是前 %2 行。"_s.arg(dataRows).arg(shown)
                                : u"文件里有 %1 行数据。"_s.arg(dataRows));
}

void ImportWindow::guessMapping() {
    // Needs m_table; the settings hold the mapping that check() last remembered.
    const ImportMapping guessed = GuessMapping(kind(), *m_table, m_context.settings);
    {
        // Set under m_filling so the header row handler neither calls setHeaderRow nor drops the
        // plan; show() below takes the guessed header row itself.
        const QScopedValueRollback filling(m_filling, true);
        m_ui->标题行选择框->setChecked(guessed.headerRow);
    }
    showPreview();
    m_mapping->show(guessed, m_table);
}

ImportChoices ImportWindow::formChoices() const {
    ImportChoices choices;
    // Numbers already taken are updated only when the update button is checked, otherwise skipped.
    choices.taken = m_ui->更新选项->isChecked() ? TakenNumbers::Update : TakenNumbers::Skip;
    // New types can be added only for books, whatever the check box shows for members.
    choices.addNewTypes = kind() == ImportKind::Books && m_ui->新类型选择框->isChecked();
    return choices;
}

void ImportWindow::encodingChosen() {
    if (m_filling || !m_table) return;
    // Starting from the current options keeps earlier forced choices, changing only this one.
    SheetOptions options = m_options;
    options.encoding = m_ui->编码框->currentData().toString();
    // On success the mapping is guessed again for the new table, which replaces the operator's
    // edits. On failure the old table stays, and showReading sets the boxes back to how it was
    // read.
    if (readFile(options)) {
        guessMapping();
        forgetPlan({});
    }
    showReading();
}

void ImportWindow::separatorChosen() {
    if (m_filling || !m_table) return;
    SheetOptions options = m_options;
    // The first character of the one-character data string.
    options.separator = m_ui->分隔符框->currentData().toString().at(0);
    if (readFile(options)) {
        guessMapping();
        forgetPlan({});
    }
    showReading();
}

void ImportWindow::sheetChosen() {
    if (m_filling || !m_table) return;
    SheetOptions options = m_options;
    options.sheet = m_ui->工作表框->currentText();
    if (readFile(options)) {
        guessMapping();
        forgetPlan({});
    }
    showReading();
}

void ImportWindow::forgetPlan(const QString& why) {
    m_plan.reset();
    m_ui->不导入列表->clear();
    // Without a reason, or without a sheet, the label asks for a check.
    m_ui->结果标签->setText(why.isEmpty() || !m_table ? kNotChecked : why);
    m_ui->已有编号标题->setText(u"编号已经有了的："_s);
    m_ui->新类型标签->clear();
    // The new types label appears only when showPlan finds new types.
    m_ui->新类型标签->hide();
    updateButtons();
}

void ImportWindow::check() {
    if (!m_table) return;
    const ImportMapping mapping = m_mapping->mapping();
    // The plan is made against the database, the sheet and today's date from the context's clock.
    const Result<ImportPlan> plan = PlanImport(*m_context.db, *m_table, mapping, m_context.clock->today());
    if (!plan) {
        // Dropped before the message, so the buttons already show no check while it is open.
        forgetPlan({});
        SayFailure(m_context, this, kPromptTitle,
                   u"检查要导入的%1 %2"_s.arg(KindWord(mapping.kind), QDir::toNativeSeparators(m_path)),
                   plan.failure(), PlanTexts());
        return;
    }
    // The mapping the operator checked is the one offered for the next file of this kind.
    RememberMapping(*m_context.settings, mapping, *m_table);
    m_plan = plan.value();
    showPlan();
}

// Needs m_plan; called after a check and whenever the operator's choices change.
void ImportWindow::showPlan() {
    const ImportChoices choices = formChoices();
    const ImportSummary summary = m_plan->preview(choices);
    QString result = u"检查完毕：新增 %1 行，更新 %2 行，不导入 %3 行"_s.arg(summary.imported)
                         .arg(summary.updated)
                         .arg(summary.skipped);
    if (m_plan->kind == ImportKind::Books) result += u"（共写入图书 %1 册）"_s.arg(summary.copies);
    m_ui->结果标签->setText(result + u"。"_s);

    QTreeWidget* refused = m_ui->不导入列表;
    refused->clear();
    int taken = 0;
    // Every row with a taken number is counted, whatever its outcome, while only refused rows are
    // listed.
    for (const PlannedRow& row : m_plan->rows) {
        if (row.taken) ++taken;
        if (OutcomeOf(row, choices) != RowOutcome::Refuse) continue;
        auto* item = new QTreeWidgetItem(
            refused, {QString::number(row.row + 1), row.number, RefusalText(row, choices)});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_ui->已有编号标题->setText(u"编号已经有了的（%1 行）："_s.arg(taken));
    const bool newTypes = m_plan->kind == ImportKind::Books && !m_plan->newTypes.isEmpty();
    m_ui->新类型标签->setVisible(newTypes);
    m_ui->新类型标签->setText(newTypes ? u"图书类型里还没有的类型：%1"_s.arg(m_plan->newTypes.join(u"、"_s))
                                       : QString());
    updateButtons();
}

// Everything here is derived from m_table, m_plan and the current choices, so it can be called
// after any change.
void ImportWindow::updateButtons() {
    const bool books = kind() == ImportKind::Books;
    const bool planned = m_plan.has_value();
    const ImportSummary summary = planned ? m_plan->preview(formChoices()) : ImportSummary{};
    bool taken = false;
    if (planned) {
        // Skip and update only make a difference when at least one row's number is already taken.
        for (const PlannedRow& row : m_plan->rows) taken = taken || row.taken;
    }
    const QString notYet = m_table ? kCheckFirst : kChooseFileFirst;

    SetUsable(m_ui->标题行选择框, m_table.has_value(), kChooseFileFirst);
    SetUsable(m_ui->检查, m_table.has_value(), kChooseFileFirst);
    // Saving needs a check with at least one row not imported under the current choices.
    SetUsable(m_ui->保存未导入, planned && summary.skipped > 0, planned ? u"没有不导入的行"_s : notYet);
    const bool readOnly = m_context.db->isReadOnly();
    QString noImport = notYet;
    if (readOnly)
        noImport = u"数据库文件是只读的，不能导入"_s;
    else if (planned)
        noImport = u"没有可以导入的行"_s;
    // Importing needs a writable database, a check and at least one row to add or update; a
    // read-only database's reason comes before the others.
    SetUsable(m_ui->导入按钮, !readOnly && planned && summary.imported + summary.updated > 0, noImport);
    for (QWidget* choice : {static_cast<QWidget*>(m_ui->跳过选项), static_cast<QWidget*>(m_ui->更新选项)})
        SetUsable(choice, planned && taken, planned ? u"没有编号已经有了的行"_s : notYet);
    // The new types box is hidden for members and usable only when the check found new types.
    m_ui->新类型选择框->setVisible(books);
    SetUsable(m_ui->新类型选择框, planned && !m_plan->newTypes.isEmpty(),
              planned ? u"这次没有图书类型里还没有的类型"_s : notYet);
}

void ImportWindow::saveRefusedRows() {
    if (!m_plan || !m_table) return;
    const ImportChoices choices = formChoices();
    // The proposed name carries the kind and today's date in ISO form.
    const QString proposed =
        u"未导入的%1-%2.csv"_s.arg(KindWord(m_plan->kind), m_context.clock->today().toString(Qt::ISODate));
    const QString path =
        m_context.fileDialogs->exportFileName(this, QFileInfo(m_path).absolutePath(), proposed);
    // The export's dialog: a CSV file or a workbook, as the operator chooses.
    if (path.isEmpty()) return;
    // The refused rows are chosen under the current choices; the result is the number of rows
    // saved.
    const Result<int> saved = SaveRefusedRows(*m_table, *m_plan, choices, path);
    if (!saved) {
        SayFailure(m_context, this, kPromptTitle, u"保存未导入的行到 "_s + QDir::toNativeSeparators(path),
                   saved.failure(), SaveTexts());
        return;
    }
    m_context.messages->information(
        this, kPromptTitle,
        u"已把 %1 行未导入的行存到 %2。改好以后可以再导入这个文件。"_s.arg(saved.value())
            .arg(QDir::toNativeSeparators(path)));
}

void ImportWindow::importRows() {
    if (!m_plan) return;
    const ImportChoices choices = formChoices();
    const ImportKind importing = m_plan->kind;
    // The preview's count of added and updated rows is the progress dialog's first maximum.
    const ImportSummary planned = m_plan->preview(choices);

    QProgressDialog progress(u"正在导入%1，请稍候……"_s.arg(KindWord(importing)), u"取消"_s, 0,
                             planned.imported + planned.updated, this);
    progress.setObjectName(u"导入进度"_s);
    progress.setWindowTitle(u"导入"_s);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the write lasts longer than 300 milliseconds.
    progress.setMinimumDuration(300);
    // Neither reset nor closed on reaching the maximum, so it stays until the explicit close
    // below.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // m_progress points at the stack dialog only while the write runs and is set back to null
    // before it goes out of scope.
    m_progress = &progress;
    // The maximum follows the total the write reports; processEvents lets the cancel button be
    // pressed during the write, and returning false asks the write to stop.
    auto report = [&](int done, int total) {
        if (total != progress.maximum()) progress.setMaximum(total);
        progress.setValue(qMin(done, total));
        Q_EMIT progressed(done, total);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    const Result<ImportSummary> written = WriteImport(
        *m_context.db, *m_plan, choices, m_context.currentOperator, m_context.clock->now(), report);
    m_progress = nullptr;
    progress.close();

    const QString file = QDir::toNativeSeparators(m_path);
    // Cancelling is told apart from failing: it is logged and reported as nothing written, and the
    // plan is kept so the import can be started again.
    if (written.failedWith(ImportCase::Cancelled)) {
        Log::Write(u"导入"_s, u"从 %1 导入%2：取消了，什么也没有写入"_s.arg(file, KindWord(importing)));
        m_context.messages->information(this, kPromptTitle, u"导入已取消，什么也没有写入。"_s);
        return;
    }
    if (!written) {
        // Only a database changed since the check drops the plan; after other failures the checked
        // plan stays.
        if (written.failedWith(ImportCase::Changed)) forgetPlan(u"数据库在检查以后改动了，请再点“检查”。"_s);
        SayFailure(m_context, this, kErrorTitle, u"从 %1 导入%2"_s.arg(file, KindWord(importing)),
                   written.failure(), WriteTexts());
        return;
    }
    const ImportSummary& done = written.value();
    QString summary =
        u"新增 %1 行，更新 %2 行，跳过 %3 行"_s.arg(done.imported).arg(done.updated).arg(done.skipped);
    if (importing == ImportKind::Books) summary += u"（共写入图书 %1 册）"_s.arg(done.copies);
    Log::Write(u"导入"_s, u"从 %1 导入%2：%3"_s.arg(file, KindWord(importing), summary));
    // The rows are in: the plan is done, and a second import of the file would find its numbers taken.
    forgetPlan(u"已经导入：%1。再导入别的文件，请重新选择文件。"_s.arg(summary));
    // Emitted with the kind just written, after the plan is dropped.
    Q_EMIT recordsImported(importing);
    m_context.messages->information(this, kPromptTitle, u"导入完成！%1。"_s.arg(summary));
}

void ImportWindow::keyPressEvent(QKeyEvent* event) {
    // An open list (a drop-down's) takes its own Escape and closes; this is the window's.
    if (event->matches(QKeySequence::Cancel)) {
        if (!m_plan || m_context.messages->askYesNo(
                           this, QMessageBox::Question, kPromptTitle,
                           u"检查过的行还没有导入，关闭窗口就不导入了。真的要关闭吗？"_s, QMessageBox::No))
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
