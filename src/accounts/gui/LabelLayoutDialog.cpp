/*
 * Edits one label layout on a form. The constructor fills the form from `start` and wires every
 * field change to describe, which rebuilds a layout from the form with layout() and shows how it
 * fits the paper. paperChosen enables the sheet-only fields to match the paper choice. accept
 * closes the dialog only after CheckLabelLayout passes and the name clashes with no name in
 * `taken`.
 */
#include "accounts/gui/LabelLayoutDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include "gui/MessageBoxes.h"
#include "ui_LabelLayoutDialog.h"

namespace {

const QString kPromptTitle = QStringLiteral("提示信息：");
// A sheet is A4, upright.
constexpr double kSheetWidth = 210;
constexpr double kSheetHeight = 297;

QString Millimetres(double value) {
    // Trailing zeros and a bare point are stripped: 100.00 gives "100", 2.50 gives "2.5", 0.00
    // gives "0".
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

}  // namespace

LabelLayoutDialog::LabelLayoutDialog(MessageBoxes& messages, const LabelLayout& start, QStringList taken,
                                     QWidget* parent)
    : QDialog(parent),
      m_messages(messages),
      m_ui(std::make_unique<Ui::LabelLayoutDialog>()),
      m_taken(std::move(taken)) {
    m_ui->setupUi(this);
    showLayout(start);
    connect(m_ui->纸张框, &QComboBox::currentIndexChanged, this, &LabelLayoutDialog::paperChosen);
    for (QSpinBox* box : {m_ui->行数框, m_ui->列数框})
        connect(box, &QSpinBox::valueChanged, this, &LabelLayoutDialog::describe);
    for (QDoubleSpinBox* box :
         {m_ui->标签宽框, m_ui->标签高框, m_ui->上边距框, m_ui->左边距框, m_ui->横向间距框, m_ui->纵向间距框})
        connect(box, &QDoubleSpinBox::valueChanged, this, &LabelLayoutDialog::describe);
    connect(m_ui->确定, &QPushButton::clicked, this, &LabelLayoutDialog::accept);
    connect(m_ui->取消, &QPushButton::clicked, this, &QDialog::reject);
    paperChosen();
}

LabelLayoutDialog::~LabelLayoutDialog() = default;

void LabelLayoutDialog::showLayout(const LabelLayout& layout) {
    m_ui->版式名称框->setText(layout.name);
    // Index 1 means cards and 0 means books; layout() reads the box with the same mapping, so the
    // two must change together.
    m_ui->用途框->setCurrentIndex(layout.use == LabelUse::Cards ? 1 : 0);
    // Index 1 is the roll and 0 the A4 sheet, as in layout() and paperChosen.
    m_ui->纸张框->setCurrentIndex(layout.roll ? 1 : 0);
    m_ui->行数框->setValue(layout.rows);
    m_ui->列数框->setValue(layout.columns);
    m_ui->标签宽框->setValue(layout.label.width());
    m_ui->标签高框->setValue(layout.label.height());
    m_ui->上边距框->setValue(layout.firstLabel.y());
    m_ui->左边距框->setValue(layout.firstLabel.x());
    m_ui->横向间距框->setValue(layout.gap.width());
    m_ui->纵向间距框->setValue(layout.gap.height());
}

LabelLayout LabelLayoutDialog::layout() const {
    LabelLayout layout;
    layout.name = m_ui->版式名称框->text().trimmed();
    layout.use = m_ui->用途框->currentIndex() == 1 ? LabelUse::Cards : LabelUse::Books;
    layout.roll = m_ui->纸张框->currentIndex() == 1;
    layout.label = QSizeF(m_ui->标签宽框->value(), m_ui->标签高框->value());
    // For a roll, rows, columns, first label and gap are not read from the form and keep
    // LabelLayout's defaults.
    if (layout.roll) {
        // A roll feeds one label a page: the page is the label, nothing around it.
        layout.page = layout.label;
    } else {
        layout.page = QSizeF(kSheetWidth, kSheetHeight);
        layout.rows = m_ui->行数框->value();
        layout.columns = m_ui->列数框->value();
        layout.firstLabel = QPointF(m_ui->左边距框->value(), m_ui->上边距框->value());
        layout.gap = QSizeF(m_ui->横向间距框->value(), m_ui->纵向间距框->value());
    }
    return layout;
}

void LabelLayoutDialog::paperChosen() {
    const bool sheet = m_ui->纸张框->currentIndex() == 0;
    for (QWidget* box : std::initializer_list<QWidget*>{m_ui->行数框, m_ui->列数框, m_ui->上边距框,
                                                        m_ui->左边距框, m_ui->横向间距框, m_ui->纵向间距框})
        box->setEnabled(sheet);
    describe();
}

void LabelLayoutDialog::describe() {
    const LabelLayout now = layout();
    if (now.roll) {
        m_ui->版式说明->setText(QStringLiteral("每页一张 %1×%2 毫米的标签。")
                                    .arg(Millimetres(now.label.width()), Millimetres(now.label.height())));
        return;
    }
    // How much room the labels leave at the right and bottom edges of the sheet.
    const double right = now.page.width() - now.firstLabel.x() - now.columns * now.label.width() -
                         (now.columns - 1) * now.gap.width();
    const double bottom = now.page.height() - now.firstLabel.y() - now.rows * now.label.height() -
                          (now.rows - 1) * now.gap.height();
    QString text = QStringLiteral("A4 纸每页 %1 张（%2 行 %3 列），右边余 %4 毫米，下边余 %5 毫米。")
                       .arg(now.perPage())
                       .arg(now.rows)
                       .arg(now.columns)
                       .arg(Millimetres(right), Millimetres(bottom));
    m_ui->版式说明->setText(text);
}

void LabelLayoutDialog::accept() {
    const LabelLayout now = layout();
    const Result<> checked = CheckLabelLayout(now);
    if (!checked) {
        // The check's first value holds the message for the operator; the reason is shown only
        // when there are no values.
        const QVariantList& values = checked.failure().values;
        // The check says what is wrong in the owner's words ("标签排不下：…").
        m_messages.warning(
            this, kPromptTitle,
            (values.isEmpty() ? checked.failure().reason : values.first().toString()) + QStringLiteral("！"));
        // Focus goes back to the name only when the name itself was refused; other failures leave
        // focus where it was.
        if (checked.failedWith(LabelLayoutCase::BadName)) m_ui->版式名称框->setFocus(Qt::OtherFocusReason);
        return;
    }
    // This test runs only after the check passes, so at most one warning appears. Names that
    // differ only in letter case count as taken.
    for (const QString& name : m_taken) {
        if (name.compare(now.name, Qt::CaseInsensitive) == 0) {
            m_messages.warning(this, kPromptTitle,
                               QStringLiteral("已经有名叫「%1」的版式了，请换个名字！").arg(now.name));
            m_ui->版式名称框->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The dialog is accepted only when both checks pass.
    QDialog::accept();
}
