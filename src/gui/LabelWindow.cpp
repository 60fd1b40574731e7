/*
 * Runs the label and card printing dialog. The layout combo, the start spin boxes, the offset
 * boxes and the ticked rows of the list together make the current job. After each change, showJob
 * turns that job into a count line and a picture of the first page. showItems rebuilds the rows
 * and m_items together, so row i stands for m_items[i]. Code that changes several controls blocks
 * their signals and then calls showJob once itself. The buttons end in run, which checks the job,
 * hands it to the context's label printer and, when it went through, stores the layout and offset.
 */
#include "gui/LabelWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>

#include "catalogue/BookLabels.h"
#include "data/Clock.h"
#include "data/Settings.h"
#include "data/labels/Barcode.h"
#include "gui/AppContext.h"
#include "gui/BoxFormats.h"
#include "gui/FailureMessages.h"
#include "gui/LabelPainter.h"
#include "gui/LabelPrinter.h"
#include "gui/MessageBoxes.h"
#include "members/MemberCards.h"
#include "rentals/Receipt.h"
#include "ui_LabelWindow.h"

namespace {

const QString kPromptTitle = QStringLiteral("提示信息：");
// The numbers without bars named in the warning before a print; more are counted.
constexpr int kNamedWithoutBars = 10;

}  // namespace

LabelWindow::LabelWindow(AppContext& context, LabelUse use, const QStringList& numbers, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::LabelWindow>()), m_use(use) {
    // The form holds the controls, their captions and the layout. Here: what the use changes, the widths
    // that follow the font, and the wiring.
    m_ui->setupUi(this);
    m_list = m_ui->标签列表;
    const bool cards = m_use == LabelUse::Cards;
    setWindowTitle(cards ? QStringLiteral("打印会员卡") : QStringLiteral("打印标签"));
    // word() can run this early because m_use is already set in the initializer list.
    m_ui->分组框清单->setTitle(QStringLiteral("要打印的%1：").arg(word()));
    if (cards) {
        m_list->setHeaderLabels(
            {QStringLiteral("会员编号"), QStringLiteral("姓名"), QStringLiteral("会员类型")});
    } else {
        m_list->setHeaderLabels({QStringLiteral("图书编号"), QStringLiteral("书名")});
    }
    // A ten-digit book number with its copy number, a name of six characters, a level.
    m_list->setColumnWidth(0, CellWidth(m_list, QStringLiteral("0000000000-10000")) + 24);
    if (cards) m_list->setColumnWidth(1, CellWidth(m_list, QString(6, QChar(0x9F98))));
    m_list->setMinimumWidth(380);
    FitDigits(m_ui->起始编号框, 16);
    FitDigits(m_ui->结束编号框, 16);
    m_ui->列出按钮->setShortcut(QKeySequence(QStringLiteral("Alt+L")));
    m_ui->测试页按钮->setShortcut(QKeySequence(QStringLiteral("Alt+T")));
    m_ui->预览按钮->setShortcut(QKeySequence(QStringLiteral("Alt+V")));
    m_ui->打印按钮->setShortcut(QKeySequence(QStringLiteral("Alt+P")));

    // This runs before the connections below, so the combo, spin boxes and offsets it sets call no
    // slot; layoutChosen draws the job once itself.
    fillLayouts();
    if (!numbers.isEmpty()) {
        // The numbers are looked up in the order given; on failure the list stays empty and focus
        // goes to the range box below.
        const Result<QVector<LabelItem>> items =
            cards ? MemberCardItems(*m_context.db, numbers) : BookLabelItems(*m_context.db, numbers);
        if (items)
            showItems(items.value());
        else  // the window is not on show yet: said over the window that opened it
            SayFailure(m_context, parentWidget(), kPromptTitle,
                       QStringLiteral("读取要打印的%1（%2 个编号，第一个是［%3］）")
                           .arg(word())
                           .arg(numbers.size())
                           .arg(numbers.first()),
                       items.failure());
    }

    // A new layout goes through layoutChosen, so its start limits and stored offset are loaded
    // before showJob draws; the other controls redraw directly.
    connect(m_ui->版式框, &QComboBox::currentIndexChanged, this, &LabelWindow::layoutChosen);
    for (QSpinBox* box : {m_ui->起始行框, m_ui->起始列框})
        connect(box, &QSpinBox::valueChanged, this, &LabelWindow::showJob);
    for (QDoubleSpinBox* box : {m_ui->水平偏移框, m_ui->垂直偏移框})
        connect(box, &QDoubleSpinBox::valueChanged, this, &LabelWindow::showJob);
    // itemChanged fires when a tick is toggled, so the count and picture follow the ticks;
    // showItems blocks it while refilling the list.
    connect(m_list, &QTreeWidget::itemChanged, this, &LabelWindow::showJob);
    // A number typed (or scanned) into the first box leads to the second; Enter there lists the range.
    connect(m_ui->起始编号框, &QLineEdit::returnPressed, m_ui->结束编号框, [this] {
        m_ui->结束编号框->setFocus(Qt::OtherFocusReason);
        m_ui->结束编号框->selectAll();
    });
    connect(m_ui->结束编号框, &QLineEdit::returnPressed, this, &LabelWindow::listRange);
    connect(m_ui->列出按钮, &QPushButton::clicked, this, &LabelWindow::listRange);
    connect(m_ui->预览按钮, &QPushButton::clicked, this, &LabelWindow::preview);
    connect(m_ui->打印按钮, &QPushButton::clicked, this, &LabelWindow::print);
    connect(m_ui->测试页按钮, &QPushButton::clicked, this, &LabelWindow::printTestPage);
    connect(m_ui->退出按钮, &QPushButton::clicked, this, &QDialog::reject);

    // With something to print the window waits on 打 印; with nothing, on the range.
    if (m_items.isEmpty())
        m_ui->起始编号框->setFocus();
    else
        m_ui->打印按钮->setFocus();
    // Grows the window to its minimum size hint, so the column widths and minimum list width set
    // above fit without cutting.
    resize(std::max(width(), minimumSizeHint().width()), std::max(height(), minimumSizeHint().height()));
}

LabelWindow::~LabelWindow() = default;

QString LabelWindow::word() const {
    return m_use == LabelUse::Cards ? QStringLiteral("会员卡") : QStringLiteral("标签");
}

// The layout last used is chosen by name; with no match, the first one. The blocker stops the
// first addItem's index change from calling layoutChosen early, so layoutChosen is called once at
// the end.
void LabelWindow::fillLayouts() {
    m_layouts = LabelLayouts(*m_context.settings, m_use);
    const QString last = LastLabelLayout(*m_context.settings, m_use).name;
    const QSignalBlocker quiet(m_ui->版式框);
    int chosen = 0;
    for (int i = 0; i < m_layouts.size(); ++i) {
        m_ui->版式框->addItem(m_layouts[i].name);
        if (m_layouts[i].name == last) chosen = i;
    }
    m_ui->版式框->setCurrentIndex(chosen);
    layoutChosen();
}

LabelLayout LabelWindow::currentLayout() const {
    const int at = m_ui->版式框->currentIndex();
    // With no layouts in the combo the index is -1, and the stored last layout is used instead.
    return at >= 0 && at < m_layouts.size() ? m_layouts[at] : LastLabelLayout(*m_context.settings, m_use);
}

// The four boxes are blocked because setMaximum can clamp a value and emit valueChanged. For
// example, a start row of 6 becomes 4 on a layout with 4 rows; without the blockers showJob would
// run up to four times.
void LabelWindow::layoutChosen() {
    const LabelLayout layout = currentLayout();
    {
        // A sheet starts where the operator says, within its rows and columns; a roll at its next label.
        // The offset is the one this layout printed with last (it belongs to the printer and paper).
        const QSignalBlocker rowQuiet(m_ui->起始行框), columnQuiet(m_ui->起始列框), xQuiet(m_ui->水平偏移框),
            yQuiet(m_ui->垂直偏移框);
        // max(1, …) keeps the upper bound at 1 or more when a layout has no rows or columns.
        m_ui->起始行框->setMaximum(std::max(1, layout.rows));
        m_ui->起始列框->setMaximum(std::max(1, layout.columns));
        for (QSpinBox* box : {m_ui->起始行框, m_ui->起始列框}) {
            if (layout.roll) box->setValue(1);
            box->setEnabled(!layout.roll);
        }
        // Only the offsets come back from the stored placement; the start row and column keep what
        // the boxes hold.
        const LabelPlacement last = LastLabelPlacement(*m_context.settings, layout);
        m_ui->水平偏移框->setValue(last.offsetX);
        m_ui->垂直偏移框->setValue(last.offsetY);
    }
    showJob();
}

LabelPlacement LabelWindow::placement() const {
    LabelPlacement placement;
    placement.startRow = m_ui->起始行框->value();
    placement.startColumn = m_ui->起始列框->value();
    placement.offsetX = m_ui->水平偏移框->value();
    placement.offsetY = m_ui->垂直偏移框->value();
    return placement;
}

// A test page carries no items. Otherwise the ticked rows are taken in list order, row i giving
// m_items[i]; both counts bound the loop.
LabelJob LabelWindow::currentJob(bool testPage) const {
    LabelJob job;
    job.layout = currentLayout();
    job.placement = placement();
    job.shopName = ShopName(*m_context.settings);
    job.testPage = testPage;
    if (!testPage) {
        for (int row = 0; row < m_list->topLevelItemCount() && row < m_items.size(); ++row) {
            if (m_list->topLevelItem(row)->checkState(0) == Qt::Checked) job.items << m_items[row];
        }
    }
    const QString what =
        testPage ? QStringLiteral("标签测试页")
                 : (m_use == LabelUse::Cards ? QStringLiteral("会员卡") : QStringLiteral("图书标签"));
    // For example, a card job is named 会员卡 plus a hyphen plus the context clock's time as
    // yyyyMMdd-HHmmss. The same name is offered for a PDF file.
    job.name = what + QLatin1Char('-') + m_context.clock->now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return job;
}

// Every row starts ticked. The blocker keeps clear() and the new rows from calling showJob before
// m_items and the list match; showJob runs once afterwards.
void LabelWindow::showItems(const QVector<LabelItem>& items) {
    m_items = items;
    {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        QList<QTreeWidgetItem*> rows;
        rows.reserve(items.size());
        for (const LabelItem& item : items) {
            auto* row = new QTreeWidgetItem(QStringList{item.number, item.title, item.detail});
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Checked);
            rows << row;
        }
        m_list->addTopLevelItems(rows);
    }
    showJob();
}

void LabelWindow::showJob() {
    const LabelJob job = currentJob();
    const int count = int(job.items.size());
    // The page count comes from LabelPages with the layout and the start position, so a sheet
    // started part way can need one page more than the count alone.
    m_ui->张数标签->setText(count == 0 ? QStringLiteral("没有勾上要打印的%1").arg(word())
                                       : QStringLiteral("共 %1 张%2，%3 页")
                                             .arg(count)
                                             .arg(word())
                                             .arg(LabelPages(job.layout, job.placement, count)));
    // The first page as it prints, drawn at the screen's resolution and made as small as the box.
    QLabel* picture = m_ui->预览图;
    // The picture is drawn at no less than 72 dpi, even if the screen reports less.
    const QImage page = RenderLabelPage(job, 0, std::max(72, logicalDpiY()));
    // A null image cannot be scaled, so the picture is emptied instead.
    if (page.isNull()) {
        picture->clear();
        return;
    }
    // For example, a 200×150 box at ratio 2 gets an image fitted into 400×300 and marked ratio 2.
    // It shows at the box's size with every device pixel used.
    const qreal ratio = devicePixelRatioF();
    QPixmap shown = QPixmap::fromImage(
        page.scaled(picture->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    shown.setDevicePixelRatio(ratio);
    picture->setPixmap(shown);
}

// On success the list and m_items are replaced, all ticked. An empty range tells the operator and
// leaves the list as it was.
void LabelWindow::listRange() {
    const QString first = m_ui->起始编号框->text().trimmed();
    const QString last = m_ui->结束编号框->text().trimmed();
    const bool cards = m_use == LabelUse::Cards;
    const Result<QVector<LabelItem>> items = cards ? MemberCardItemsInRange(*m_context.db, first, last)
                                                   : BookLabelItemsInRange(*m_context.db, first, last);
    if (!items) {
        const QString badRange = QStringLiteral("请填好起始编号和结束编号，结束编号不能比起始编号小！");
        // .arg(word()) applies only to the last piece, so the %1 of the first piece stays open in
        // the text handed to SayFailure.
        const QString tooMany = (cards ? QStringLiteral("这个范围里有%1位会员，一次最多打印")
                                       : QStringLiteral("这个范围里有%1本书，一次最多打印")) +
                                QString::number(cards ? kMostCards : kMostLabels) +
                                QStringLiteral("张%1，请把范围分小一些！").arg(word());
        // Only BadRange and TooMany get these texts; any other failure is said the usual way by
        // SayFailure.
        QVector<FailureText> own;
        if (cards) {
            own = {FailureText::For(FailureKind::Refused, MemberCardsCase::BadRange, badRange,
                                    QMessageBox::Information),
                   FailureText::For(FailureKind::Refused, MemberCardsCase::TooMany, tooMany,
                                    QMessageBox::Information)};
        } else {
            own = {FailureText::For(FailureKind::Refused, BookLabelsCase::BadRange, badRange,
                                    QMessageBox::Information),
                   FailureText::For(FailureKind::Refused, BookLabelsCase::TooMany, tooMany,
                                    QMessageBox::Information)};
        }
        SayFailure(m_context, this, kPromptTitle,
                   QStringLiteral("列出%1［%2］到［%3］").arg(word(), first, last), items.failure(), own);
        return;
    }
    if (items->isEmpty()) {
        m_context.messages->information(
            this, kPromptTitle,
            cards ? QStringLiteral("这个范围里没有会员！") : QStringLiteral("这个范围里没有图书！"));
        return;
    }
    showItems(items.value());
}

bool LabelWindow::acceptNumbersWithoutBars(const LabelJob& job) {
    QStringList without;
    for (const LabelItem& item : job.items) {
        // A number that EncodeCode128 cannot encode prints as text only.
        if (!EncodeCode128(item.number)) without << item.number;
    }
    if (without.isEmpty()) return true;
    // For example, 13 such numbers: the first 10 are named, joined by 、, then " 等 13 个" is added.
    QString named = without.mid(0, kNamedWithoutBars).join(QStringLiteral("、"));
    if (without.size() > kNamedWithoutBars) named += QStringLiteral(" 等 %1 个").arg(without.size());
    return m_context.messages->askYesNo(
        this, QMessageBox::Warning, kPromptTitle,
        QStringLiteral("这些编号里有条码装不下的字（如汉字），打印出来没有条码，只有文字：\n%1\n还要打印吗？")
            .arg(named));
}

void LabelWindow::preview() {
    run(Output::Preview, false);
}

void LabelWindow::print() {
    run(Output::Print, false);
}

void LabelWindow::printTestPage() {
    run(Output::Print, true);
}

// The order matters: an empty job is stopped first, then the barcode question is asked, then the
// printer is called. A test page has no items, so it skips both checks.
void LabelWindow::run(Output output, bool testPage) {
    const LabelJob job = currentJob(testPage);
    if (!testPage && job.items.isEmpty()) {
        m_context.messages->information(
            this, kPromptTitle, QStringLiteral("没有要打印的%1：请先列出，再勾上要打印的！").arg(word()));
        return;
    }
    if (!testPage && !acceptNumbersWithoutBars(job)) return;
    const Result<> printed =
        output == Output::Preview ? m_context.labels->preview(this, job) : m_context.labels->print(this, job);
    if (!printed) {
        // No PDF file wanted in place of a missing printer, or a preview closed: the operator's choice.
        if (printed.failedWith(LabelPrinter::Case::Cancelled)) return;
        SayFailure(
            m_context, this, QStringLiteral("出错信息："),
            QStringLiteral("打印%1（%2）").arg(word(), job.name), printed.failure(),
            {FailureText::For(FailureKind::Refused, LabelPrinter::Case::NotPrinted,
                              QStringLiteral("%1没有打印出来：%2").arg(word(), QStringLiteral("%1")))});
        return;
    }
    // The layout and offset that printed well are the ones to start from next time.
    RememberLabelLayout(*m_context.settings, job.layout, job.placement);
    if (!testPage) m_hasPrinted = true;
}
