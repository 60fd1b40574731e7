/*
 * Shows the book types from the database in a three-column list (record id, number, name), with
 * two boxes for a type's number and name. Choosing a row copies its number and name into the
 * boxes. The add, change and delete buttons pass the boxes and the chosen row's record id to
 * BookTypes, report any failure through SayFailure, and then refill the list. m_savedState holds a
 * snapshot of the two boxes, taken when the window opens, when a row is chosen and after a
 * successful add or rename. Escape compares the boxes with that snapshot and asks before closing
 * only when they differ; a successful rename also emits typeRenamed.
 */
#include "catalogue/gui/BookTypeWindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>

#include "catalogue/BookTypes.h"
#include "data/Database.h"
#include "gui/AppContext.h"
#include "gui/FailureMessages.h"
#include "gui/MessageBoxes.h"
#include "gui/RecordList.h"
#include "gui/TypedInput.h"
#include "ui_BookTypeWindow.h"

namespace {

const QString kPromptTitle = QStringLiteral("提示信息：");
const QString kTypeRowFailed = QStringLiteral("修改图书类型库时出错！");
const QString kDeleteFailed = QStringLiteral("删除数据时出错！");
// Height the window is resized to at construction; the form's own width is kept.
constexpr int kClientHeight = 281;

// Indexes into a row's text(): RecordId reads column 0, and showSelected reads columns 1 and 2.
enum Column { Record, Number, Name };

// The type's id from a row's record cell ("  12").
qint64 RecordId(const QTreeWidgetItem* row) {
    bool ok = false;
    // A null row, or a cell that does not parse as a whole number, gives 0: "  12" trims to "12"
    // and gives 12, while "" fails the parse and gives 0.
    const qint64 id = row ? row->text(Record).trimmed().toLongLong(&ok) : 0;
    return ok ? id : 0;
}

}  // namespace

BookTypeWindow::BookTypeWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::BookTypeWindow>()) {
    // The form holds the controls and the layout. Here: the digits-only number, the columns that follow
    // the font, and the wiring.
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_typeList = m_ui->超级列表框1;
    m_statusBar = m_ui->状态条1;
    // The pattern also accepts an empty box, so addType still has to check for an empty number.
    m_ui->编号框->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_ui->编号框));
    m_statusBar->addWidget(m_ui->操作员标签, 1);
    m_ui->操作员标签->setText(QStringLiteral("操作员：") + m_context.currentOperator);

    // Columns wide enough for a record number of four digits, a number of five and a name of ten
    // characters; the list asks for room to show them all without scrolling.
    QTreeWidget* list = m_typeList;
    const QFontMetrics metrics = list->fontMetrics();
    const int widths[] = {metrics.horizontalAdvance(QStringLiteral("  0000")) + 14,
                          metrics.horizontalAdvance(QStringLiteral("00000")) + 20,
                          metrics.horizontalAdvance(QString(10, QChar(0x9F98))) + 14};
    int total = 0;
    for (int c = 0; c < 3; ++c) {
        list->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    // The sum of the column widths, plus the frame on both sides and a vertical scrollbar, keeps
    // every column visible when the scrollbar appears.
    list->setMinimumWidth(total + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
    resize(width(), kClientHeight);

    connect(m_typeList, &QTreeWidget::currentItemChanged, this, &BookTypeWindow::showSelected);
    connect(m_ui->添加按钮, &QPushButton::clicked, this, &BookTypeWindow::addType);
    connect(m_ui->修改按钮, &QPushButton::clicked, this, &BookTypeWindow::changeType);
    connect(m_ui->删除按钮, &QPushButton::clicked, this, &BookTypeWindow::deleteType);
    connect(m_ui->退出按钮, &QPushButton::clicked, this, &QDialog::reject);

    reloadTypeList();
    // Taken after the list is filled, so the empty boxes count as saved and Escape closes without
    // asking until something is typed.
    markSaved();
}

BookTypeWindow::~BookTypeWindow() = default;

void BookTypeWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        // The question is asked only when the boxes differ from the snapshot; answering no keeps
        // the window open.
        if (formState() == m_savedState || AskToCloseUnsaved(*m_context.messages, this)) reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString BookTypeWindow::formState() const {
    return FormState({m_ui->编号框, m_ui->类型框});
}

void BookTypeWindow::markSaved() {
    m_savedState = formState();
}

void BookTypeWindow::reloadTypeList() {
    ResultSet types = BookTypes::ListTypes(*m_context.db);
    // Refilling is not choosing a row: the boxes keep what the operator typed.
    const QSignalBlocker quiet(m_typeList);
    FillRecordList(m_typeList, types);
}

void BookTypeWindow::showSelected() {
    const QTreeWidgetItem* row = m_typeList->currentItem();
    // With no current row, for example on an empty list, the boxes are left as they are.
    if (!row) return;
    m_ui->编号框->setText(row->text(Number));
    m_ui->类型框->setText(row->text(Name));
    markSaved();
}

void BookTypeWindow::addType() {
    if (m_ui->编号框->text().isEmpty()) {
        m_context.messages->information(
            this, kPromptTitle, QStringLiteral("请先填好要添加的类型编号，编号为显示顺序，最好不要重复！"));
        m_ui->编号框->setFocus();
        return;
    }
    if (m_ui->类型框->text().isEmpty()) {
        m_context.messages->information(this, kPromptTitle, QStringLiteral("请先填好要添加的类型名称！"));
        m_ui->类型框->setFocus();
        return;
    }
    // Only success matters here; the returned value is not used.
    if (const Result<qint64> added =
            BookTypes::AddType(*m_context.db, m_ui->编号框->text(), m_ui->类型框->text());
        added) {
        // The boxes still hold the added values after the signal-blocked reload, so the snapshot
        // taken here stays equal to them.
        markSaved();
    } else {
        SayFailure(
            m_context, this, QStringLiteral("出错信息："),
            QStringLiteral("添加图书类型［") + m_ui->类型框->text() + QStringLiteral("］"), added.failure(),
            {FailureText{FailureKind::Database, -1,
                         QStringLiteral("数据添加出错，可能是数据库被其它程序占用，请重新退出再进来！")}});
    }
    // The list is refilled whether the add succeeded or failed.
    reloadTypeList();
}

void BookTypeWindow::changeType() {
    const QTreeWidgetItem* row = m_typeList->currentItem();
    // The old name is taken from the row before the rename, for the message and the signal.
    const QString oldName = row ? row->text(Name) : QString();
    const QString newName = m_ui->类型框->text();
    // Without a chosen row there is no type to change, and nothing changes.
    if (!row) {
        m_context.messages->information(this, kPromptTitle, kTypeRowFailed);
        return;
    }
    const Result<> renamed =
        BookTypes::RenameType(*m_context.db, RecordId(row), oldName, m_ui->编号框->text(), newName);
    if (!renamed) {
        // A type removed meanwhile, a full disk or a read-only file is told in the program's words.
        SayFailure(m_context, this, kPromptTitle,
                   QStringLiteral("修改图书类型［") + oldName + QStringLiteral("］为［") + newName +
                       QStringLiteral("］"),
                   renamed.failure(),
                   {FailureText::For(FailureKind::Database, BookTypes::TypeCase::TypeRow, kTypeRowFailed,
                                     QMessageBox::Information),
                    FailureText::For(FailureKind::Database, BookTypes::TypeCase::Books,
                                     QStringLiteral("修改图书库时出错！"), QMessageBox::Information)});
        return;
    }
    markSaved();
    // Emitted before the success message opens, so listeners already have the new name while it is
    // shown.
    Q_EMIT typeRenamed(oldName, newName);
    m_context.messages->information(this, kPromptTitle,
                                    QStringLiteral("图书类型修改成功！库里所有原为［") + oldName +
                                        QStringLiteral("］的图书都改为［") + newName +
                                        QStringLiteral("］了！"));
    reloadTypeList();
}

void BookTypeWindow::deleteType() {
    const QTreeWidgetItem* row = m_typeList->currentItem();
    if (!row) {
        // Nothing chosen: there is nothing to ask about, and nothing is removed.
        m_context.messages->information(this, kPromptTitle, kDeleteFailed);
        // The list is refilled even when no row was chosen.
        reloadTypeList();
        return;
    }
    if (m_context.messages->askYesNo(
            this, QMessageBox::Warning, kPromptTitle,
            QStringLiteral("不推荐使用删除功能，尤其是对已经使过的类型！是否确定要删除此类型！"))) {
        if (const Result<> deleted = BookTypes::DeleteType(*m_context.db, RecordId(row)); deleted)
            m_context.messages->information(this, kPromptTitle, QStringLiteral("数据已经删除，将不可恢复！"));
        else
            SayFailure(m_context, this, kPromptTitle,
                       QStringLiteral("删除图书类型［") + row->text(Name) + QStringLiteral("］"),
                       deleted.failure(),
                       {FailureText{FailureKind::Database, -1, kDeleteFailed, QMessageBox::Information}});
    }
    // The list is refilled whether the answer was yes or no.
    reloadTypeList();
}
