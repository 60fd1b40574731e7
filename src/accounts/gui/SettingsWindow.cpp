/*
 * Builds the shop's settings dialog over a designer form, fills it from the stored shop rules and
 * the owner's label layouts, and writes both back when the owner confirms. The constructor gives
 * the form's numbered controls readable pointers, keys status-bar hints by control, and installs
 * this window as their event filter, so eventFilter can show a hint on focus or hover. A text
 * snapshot from formState, taken right after showRules, lets Escape close at once when nothing
 * changed. Layouts are edited in the private copy m_customLayouts and reach the settings only in
 * store, and only after every numeric rule has passed FirstNonNumber.
 */
#include "accounts/gui/SettingsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include "accounts/gui/LabelLayoutDialog.h"
#include "gui/AppContext.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalRunner.h"
#include "gui/SlipPrinter.h"
#include "gui/TypedInput.h"
#include "ui_SettingsWindow.h"

namespace {

// Title of every warning, question and notice raised here, including the success notice that store
// shows on the parent after this window has closed.
const QString kPromptTitle = QStringLiteral("提示信息：");
constexpr int kWidth = 363;
constexpr int kClientHeight = 231;

// The hint of each payment list, by level.
// A layout as the list shows it: its name, and what it is for.
QString LayoutCaption(const LabelLayout& layout) {
    // Any use other than LabelUse::Cards gets the book-label suffix.
    QString caption = layout.name + (layout.use == LabelUse::Cards ? QStringLiteral("（会员卡）")
                                                                   : QStringLiteral("（图书标签）"));
    // The mark for shipped layouts goes with the greyed text that fillLayoutList gives them.
    if (layout.shipped) caption += QStringLiteral("　自带");
    return caption;
}

// A layout in one line of text, to tell a changed list from the one loaded.
QString LayoutState(const LabelLayout& l) {
    // The placeholders take, in order, the name, the use as a number, roll, rows x columns, the
    // label size, the first label's position and the gap; for example, 3 rows and 2 columns become
    // "3x2". The shipped flag is left out, so only what the owner can edit counts as a change.
    return QStringLiteral("%1|%2|%3|%4x%5|%6x%7|%8,%9|%10x%11")
        .arg(l.name)
        .arg(int(l.use))
        .arg(l.roll)
        .arg(l.rows)
        .arg(l.columns)
        .arg(l.label.width())
        .arg(l.label.height())
        .arg(l.firstLabel.x())
        .arg(l.firstLabel.y())
        .arg(l.gap.width())
        .arg(l.gap.height());
}

// Shared by all four payment lists, including the VIP one.
QString PaymentHint(const QString& level) {
    return QStringLiteral("设置【") + level + QStringLiteral("】的默认收款方式，在还书的时候还可以改的！");
}

}  // namespace

SettingsWindow::SettingsWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::SettingsWindow>()) {
    // Must run first: every pointer taken below reads a widget that setupUi creates inside m_ui.
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_autoBackupBox = m_ui->选择框1;
    m_oldBookBillingBox = m_ui->选择框2;
    m_printSlipsBox = m_ui->选择框3;
    m_juniorPaymentBox = m_ui->组合框1;
    m_middlePaymentBox = m_ui->组合框2;
    m_seniorPaymentBox = m_ui->组合框3;
    m_vipPaymentBox = m_ui->组合框4;
    m_juniorDiscountBox = m_ui->折扣1;
    m_middleDiscountBox = m_ui->折扣2;
    m_seniorDiscountBox = m_ui->折扣3;
    m_juniorDepositBox = m_ui->押金1;
    m_middleDepositBox = m_ui->押金2;
    m_seniorDepositBox = m_ui->押金3;
    m_pages = m_ui->高级选择夹1;
    m_hintPart = m_ui->状态条1部分0;
    m_statusBar = m_ui->状态条1;
    // A stretch factor of 1 gives the hint label the status bar's spare width.
    m_statusBar->addWidget(m_hintPart, 1);
    // The window's height is that of its client area: the frame the style draws comes on top.
    resize(kWidth, kClientHeight);

    // Index order junior, middle, senior matches the discount, deposit and payment arrays below
    // and rules.levels[0..2].
    const QString levels[] = {QStringLiteral("初级会员"), QStringLiteral("中级会员"),
                              QStringLiteral("高级会员")};
    // Focus hints go to edit boxes and the style list, which are entered by keyboard; check boxes
    // and payment lists get hover hints instead.
    m_focusHints = {
        {m_ui->界面组合框, QStringLiteral("请选择您要的风格，不推荐用无风格，嘻，因为很难看会！")},
        {m_ui->新旧书框, QStringLiteral("入库时间在此天数以内的书为新书！")},
        {m_ui->提醒时间框, QStringLiteral("出借超过此天数还未还的书将自动提醒！")},
        {m_ui->新书计费本数, QStringLiteral("在此设置新书多少本以上（包括多少本）将按后面的天数计费！")},
        {m_ui->新书计费天数, QStringLiteral("在此设置新书多少天计一次费（如果为1则每天都计费）")},
        {m_ui->旧书计费本数, QStringLiteral("在此设置旧书多少本以上（包括多少本）将按后面的天数计费！")},
        {m_ui->旧书计费天数, QStringLiteral("在此设置旧书多少天计一次费（如果为1则每天都计费）")},
    };
    QLineEdit* discounts[] = {m_juniorDiscountBox, m_middleDiscountBox, m_seniorDiscountBox};
    QLineEdit* deposits[] = {m_juniorDepositBox, m_middleDepositBox, m_seniorDepositBox};
    QComboBox* payments[] = {m_juniorPaymentBox, m_middlePaymentBox, m_seniorPaymentBox};
    // Covers the three ordinary levels only; the VIP payment list is added after the loop.
    for (int i = 0; i < 3; ++i) {
        m_focusHints.insert(discounts[i], QStringLiteral("设置【") + levels[i] +
                                              QStringLiteral("】的折扣率，请用‘0.X’表示！"));
        m_focusHints.insert(deposits[i],
                            QStringLiteral("设置【") + levels[i] + QStringLiteral("】借一本书所需的押金！"));
        m_hoverHints.insert(payments[i], PaymentHint(levels[i]));
    }
    m_hoverHints.insert(m_vipPaymentBox, PaymentHint(QStringLiteral("VIP会员")));
    m_hoverHints.insert(m_autoBackupBox, QStringLiteral("选中它，每次关闭软件前都将自动为您备份数据！"));
    m_hoverHints.insert(m_oldBookBillingBox, QStringLiteral("根据当天所借旧书本数自动计费！"));
    m_focusHints.insert(m_ui->店名框, QStringLiteral("印在小票最上面的店名，不填就是“青岚阁书店”！"));
    m_focusHints.insert(m_ui->纸宽组合框, QStringLiteral("小票打印机的纸宽，用普通打印机就选 A4 纸！"));
    m_hoverHints.insert(m_printSlipsBox,
                        QStringLiteral("不选它也可以在租借窗口按 Ctrl+P 打印最近一张小票！"));
    // Without the filter eventFilter never sees a control's FocusIn or Enter, so every key of both
    // maps must get it; the layout list is added and filtered separately below.
    for (QObject* control : m_focusHints.keys()) control->installEventFilter(this);
    for (QObject* control : m_hoverHints.keys()) control->installEventFilter(this);

    m_layoutList = m_ui->标签版式列表;
    m_hoverHints.insert(m_layoutList,
                        QStringLiteral("打印标签和会员卡用的标签纸，自带的不能改，可以照着它新建一种！"));
    m_layoutList->installEventFilter(this);
    connect(m_ui->新建版式, &QPushButton::clicked, this, &SettingsWindow::newLayout);
    connect(m_ui->修改版式, &QPushButton::clicked, this, &SettingsWindow::changeLayout);
    connect(m_ui->删除版式, &QPushButton::clicked, this, &SettingsWindow::removeLayout);
    // A double-click on a shipped layout does nothing, because changeLayout returns when
    // chosenCustomLayout gives -1.
    connect(m_layoutList, &QListWidget::itemDoubleClicked, this, &SettingsWindow::changeLayout);
    // Editing and deleting are offered only for the owner's layouts; fillLayoutList repeats this
    // after it rebuilds the list.
    connect(m_layoutList, &QListWidget::currentRowChanged, this, [this] {
        const bool own = chosenCustomLayout() >= 0;
        m_ui->修改版式->setEnabled(own);
        m_ui->删除版式->setEnabled(own);
    });
    // Loaded before fillLayoutList and before the snapshot below, so the loaded layouts count as
    // unchanged.
    m_customLayouts = CustomLabelLayouts(*m_context.settings);
    fillLayoutList();

    connect(m_ui->确定, &QPushButton::clicked, this, &SettingsWindow::store);
    connect(m_ui->取消, &QPushButton::clicked, this, &QDialog::reject);

    // Order matters: the controls are filled first, and only then is the snapshot taken, so it
    // matches what was loaded; m_loadedStyle lets store tell whether styleChanged must be emitted.
    const ShopRules rules = LoadShopRules(*m_context.settings);
    m_loadedStyle = rules.style;
    showRules(rules);
    m_loadedState = formState();
}

SettingsWindow::~SettingsWindow() = default;

// Only FocusIn and Enter pick a map, and a hint stays until another hinted control replaces it;
// whatever the event, its outcome is left to QDialog::eventFilter.
bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    const QHash<QObject*, QString>* hints = event->type() == QEvent::FocusIn ? &m_focusHints
                                            : event->type() == QEvent::Enter ? &m_hoverHints
                                                                             : nullptr;
    if (hints) {
        const auto hint = hints->constFind(watched);
        if (hint != hints->constEnd()) m_hintPart->setText(*hint);
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // An open list (a drop-down's) takes its own Escape and closes; this is the window's.
    if (event->matches(QKeySequence::Cancel)) {
        // An unchanged form closes at once; otherwise AskToCloseUnsaved decides, and a refusal
        // keeps the window open. Returning without calling the base class stops QDialog from
        // rejecting on its own Escape.
        if (formState() == m_loadedState || AskToCloseUnsaved(*m_context.messages, this)) reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString SettingsWindow::formState() const {
    // Two snapshots are equal only when every listed control and every custom layout, in the same
    // order, match; deleting a layout and making it again at the end of the list still counts as a
    // change.
    return FormState({m_ui->界面组合框,    m_autoBackupBox,     m_ui->新旧书框,     m_ui->提醒时间框,
                      m_oldBookBillingBox, m_ui->新书计费本数,  m_ui->新书计费天数, m_ui->旧书计费本数,
                      m_ui->旧书计费天数,  m_juniorDiscountBox, m_juniorDepositBox, m_juniorPaymentBox,
                      m_middleDiscountBox, m_middleDepositBox,  m_middlePaymentBox, m_seniorDiscountBox,
                      m_seniorDepositBox,  m_seniorPaymentBox,  m_ui->VIP租金,      m_vipPaymentBox,
                      m_ui->店名框,        m_ui->纸宽组合框,    m_printSlipsBox}) +
           [this] {
               QString layouts;
               for (const LabelLayout& layout : m_customLayouts)
                   layouts += QLatin1Char('\n') + LayoutState(layout);
               return layouts;
           }();
}

// Shipped layouts come first, then the owner's. Each item keeps the layout's name under
// Qt::UserRole and its shipped flag under UserRole + 1 for chosenCustomLayout. With an empty
// select, no item is current after clear(), so both edit buttons end up disabled.
void SettingsWindow::fillLayoutList(const QString& select) {
    m_layoutList->clear();
    QVector<LabelLayout> all = ShippedLabelLayouts();
    all += m_customLayouts;
    for (const LabelLayout& layout : all) {
        auto* item = new QListWidgetItem(LayoutCaption(layout), m_layoutList);
        item->setData(Qt::UserRole, layout.name);
        item->setData(Qt::UserRole + 1, layout.shipped);
        // Greyed but still selectable, so newLayout can start a copy from a shipped layout.
        if (layout.shipped) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        if (!select.isEmpty() && layout.name == select) m_layoutList->setCurrentItem(item);
    }
    const bool own = chosenCustomLayout() >= 0;
    m_ui->修改版式->setEnabled(own);
    m_ui->删除版式->setEnabled(own);
}

// Looks up by name rather than row, because shipped rows come first: with two shipped layouts, row
// 3 is m_customLayouts[1]. This relies on names being unique, which editLayout's taken list keeps.
int SettingsWindow::chosenCustomLayout() const {
    const QListWidgetItem* item = m_layoutList->currentItem();
    if (!item || item->data(Qt::UserRole + 1).toBool()) return -1;
    const QString name = item->data(Qt::UserRole).toString();
    for (int i = 0; i < m_customLayouts.size(); ++i) {
        if (m_customLayouts[i].name == name) return i;
    }
    return -1;
}

// The taken names are every shipped name plus the owner's names other than ownName, so an edited
// layout may keep its own name, while a new one (empty ownName) must avoid all of them. On a
// cancel, layout is left untouched and false is returned.
bool SettingsWindow::editLayout(LabelLayout& layout, const QString& ownName) {
    QStringList taken;
    for (const LabelLayout& shipped : ShippedLabelLayouts()) taken << shipped.name;
    for (const LabelLayout& custom : m_customLayouts) {
        if (custom.name != ownName) taken << custom.name;
    }
    LabelLayoutDialog dialog(*m_context.messages, layout, taken, this);
    if (m_context.modals->run(&dialog) != QDialog::Accepted) return false;
    layout = dialog.layout();
    return true;
}

void SettingsWindow::newLayout() {
    // A new layout starts from the one chosen (a sheet much like a shipped one is the usual case), else
    // from the first shipped sheet; its name is the owner's to give.
    LabelLayout layout = ShippedLabelLayouts().first();
    if (const QListWidgetItem* item = m_layoutList->currentItem()) {
        QVector<LabelLayout> all = ShippedLabelLayouts();
        all += m_customLayouts;
        for (const LabelLayout& candidate : all) {
            // No break is needed: names are unique, so at most one candidate matches.
            if (candidate.name == item->data(Qt::UserRole).toString()) layout = candidate;
        }
    }
    // The cleared name makes the dialog ask for a fresh one; clearing shipped makes the copy
    // editable and captions it as the owner's.
    layout.name.clear();
    layout.shipped = false;
    if (!editLayout(layout, QString())) return;
    // Only the window's copy changes; nothing is written until 确定. Passing the name to
    // fillLayoutList selects the new entry.
    m_customLayouts.append(layout);
    fillLayoutList(layout.name);
}

void SettingsWindow::changeLayout() {
    const int chosen = chosenCustomLayout();
    if (chosen < 0) return;
    LabelLayout layout = m_customLayouts[chosen];
    if (!editLayout(layout, layout.name)) return;
    // Replaced in place, so the layout keeps its position in the list and in the stored order.
    m_customLayouts[chosen] = layout;
    fillLayoutList(layout.name);
}

void SettingsWindow::removeLayout() {
    const int chosen = chosenCustomLayout();
    if (chosen < 0) return;
    if (!m_context.messages->askYesNo(
            this, QMessageBox::Question, kPromptTitle,
            QStringLiteral("要删除版式「%1」吗？").arg(m_customLayouts[chosen].name)))
        return;
    // After removal no item is selected, so fillLayoutList leaves both edit buttons disabled.
    m_customLayouts.removeAt(chosen);
    fillLayoutList();
}

// Maps a field that FirstNonNumber reports to its edit box, so store can bring it into view.
// VipRent leaves the switch and falls through to the VIP rent box at the end.
QLineEdit* SettingsWindow::box(ShopRuleField field) const {
    switch (field) {
        case ShopRuleField::NewBookDays:
            return m_ui->新旧书框;
        case ShopRuleField::ReminderDays:
            return m_ui->提醒时间框;
        case ShopRuleField::NewBookCount:
            return m_ui->新书计费本数;
        case ShopRuleField::NewBookPeriod:
            return m_ui->新书计费天数;
        case ShopRuleField::OldBookCount:
            return m_ui->旧书计费本数;
        case ShopRuleField::OldBookPeriod:
            return m_ui->旧书计费天数;
        case ShopRuleField::Discount1:
            return m_juniorDiscountBox;
        case ShopRuleField::Deposit1:
            return m_juniorDepositBox;
        case ShopRuleField::Discount2:
            return m_middleDiscountBox;
        case ShopRuleField::Deposit2:
            return m_middleDepositBox;
        case ShopRuleField::Discount3:
            return m_seniorDiscountBox;
        case ShopRuleField::Deposit3:
            return m_seniorDepositBox;
        case ShopRuleField::VipRent:
            break;
    }
    return m_ui->VIP租金;
}

void SettingsWindow::showRules(const ShopRules& rules) {
    // A stored index outside a list selects nothing (and is stored back as -1).
    auto select = [](QComboBox* list, long long index) {
        // For example, a stored style of 5 with three styles in the list selects nothing.
        list->setCurrentIndex(index >= 0 && index < list->count() ? int(index) : -1);
    };
    select(m_ui->界面组合框, rules.style);
    m_autoBackupBox->setChecked(rules.autoBackup);
    m_ui->新旧书框->setText(rules.newBookDays);
    m_ui->提醒时间框->setText(rules.reminderDays);
    m_oldBookBillingBox->setChecked(rules.automaticBilling);
    m_ui->新书计费本数->setText(rules.newBookCount);
    m_ui->旧书计费本数->setText(rules.oldBookCount);
    m_ui->新书计费天数->setText(rules.newBookPeriod);
    m_ui->旧书计费天数->setText(rules.oldBookPeriod);
    m_juniorDiscountBox->setText(rules.levels[0].discount);
    m_middleDiscountBox->setText(rules.levels[1].discount);
    m_seniorDiscountBox->setText(rules.levels[2].discount);
    // Level 3 is VIP: its discount field is shown in the VIP rent box, and it has no deposit box.
    m_ui->VIP租金->setText(rules.levels[3].discount);
    m_juniorDepositBox->setText(rules.levels[0].deposit);
    m_middleDepositBox->setText(rules.levels[1].deposit);
    m_seniorDepositBox->setText(rules.levels[2].deposit);
    QComboBox* payments[] = {m_juniorPaymentBox, m_middlePaymentBox, m_seniorPaymentBox, m_vipPaymentBox};
    for (int i = 0; i < 4; ++i) select(payments[i], rules.levels[i].payment);
    m_ui->店名框->setText(rules.shopName);
    m_printSlipsBox->setChecked(rules.printSlips);
    // The list's order is the papers': 58 mm, 80 mm, A4.
    m_ui->纸宽组合框->setCurrentIndex(int(SlipPaperFromText(rules.slipWidth)));
}

// The reverse of showRules. A list with nothing selected gives -1, and levels[3].deposit keeps
// ShopRules' default because there is no VIP deposit box.
ShopRules SettingsWindow::rulesFromForm() const {
    ShopRules rules;
    rules.style = m_ui->界面组合框->currentIndex();
    rules.autoBackup = m_autoBackupBox->isChecked();
    rules.newBookDays = m_ui->新旧书框->text();
    rules.reminderDays = m_ui->提醒时间框->text();
    rules.automaticBilling = m_oldBookBillingBox->isChecked();
    rules.newBookCount = m_ui->新书计费本数->text();
    rules.newBookPeriod = m_ui->新书计费天数->text();
    rules.oldBookCount = m_ui->旧书计费本数->text();
    rules.oldBookPeriod = m_ui->旧书计费天数->text();
    const QLineEdit* discounts[] = {m_juniorDiscountBox, m_middleDiscountBox, m_seniorDiscountBox,
                                    m_ui->VIP租金};
    const QLineEdit* deposits[] = {m_juniorDepositBox, m_middleDepositBox, m_seniorDepositBox};
    const QComboBox* payments[] = {m_juniorPaymentBox, m_middlePaymentBox, m_seniorPaymentBox,
                                   m_vipPaymentBox};
    for (int i = 0; i < 4; ++i) {
        rules.levels[i].discount = discounts[i]->text();
        if (i < 3) rules.levels[i].deposit = deposits[i]->text();
        rules.levels[i].payment = payments[i]->currentIndex();
    }
    rules.shopName = m_ui->店名框->text();
    rules.printSlips = m_printSlipsBox->isChecked();
    rules.slipWidth = SlipPaperText(SlipPaper(m_ui->纸宽组合框->currentIndex()));
    return rules;
}

// Steps run in order: check the numbers, store the layouts, store the rules, close. A failure at
// either of the first two leaves the window open with nothing of the rules written.
void SettingsWindow::store() {
    const ShopRules rules = rulesFromForm();
    ShopRuleField wrong{};
    if (FirstNonNumber(rules, &wrong)) {
        // A text the rules cannot read as a number would make every rental it touches fail or free.
        m_context.messages->warning(
            this, kPromptTitle,
            QStringLiteral("「") + ShopRuleFieldName(wrong) + QStringLiteral("」必须是数字！"));
        QLineEdit* field = box(wrong);
        // The tab holding the box is brought to the front first; a widget on a hidden page would
        // take focus without being seen.
        for (int page = 0; page < m_pages->count(); ++page) {
            if (m_pages->widget(page)->isAncestorOf(field)) m_pages->setCurrentIndex(page);
        }
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The layouts were checked one by one as the owner made them; a refusal here is a fault of the file.
    const Result<> layoutsStored = StoreCustomLabelLayouts(*m_context.settings, m_customLayouts);
    if (!layoutsStored) {
        m_context.messages->warning(this, kPromptTitle,
                                    QStringLiteral("标签纸版式没有存好：") + layoutsStored.failure().reason);
        return;
    }
    StoreShopRules(*m_context.settings, rules);
    // Closed before the signal and the notice; the notice is parented to parentWidget because this
    // window is no longer shown.
    accept();
    // Emitted only when the style differs from what the window loaded.
    if (rules.style != m_loadedStyle) Q_EMIT styleChanged(int(rules.style));
    m_context.messages->information(parentWidget(), kPromptTitle,
                                    QStringLiteral("恭喜！恭喜！系统设置成功！！"));
}
