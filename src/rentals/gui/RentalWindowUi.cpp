/*
 * Builds the whole rental counter window in code: the member panel, the book panel, the
 * rental-info panel, the stacked terms area, the rental list, the bottom row of buttons and the
 * status bar, stacked top to bottom in one vertical layout on the dialog. setup must run first,
 * and its order matters: setupInfoPanel and setupTermsArea take their parent from bookPanel's
 * parent, and setupBottomRow takes its parent from memberPanel's, so those two panels must already
 * exist. The book-number row is a child of the window, not of the book panel, and
 * placeBookNumberRow moves it between two empty slot layouts so that it stays on show in either
 * mode. The helpers in the anonymous namespace give boxes, buttons and amount labels their shared
 * settings.
 */
#include "rentals/gui/RentalWindowUi.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The earliest day a date picker shows: the day a record without a date reads as.
const QDate kNoDate(100, 1, 1);

// The parent is optional because the info panel's rows add captions to a layout, and installing
// that layout on its panel gives the captions their parent.
QLabel* Caption(const QString& text, QWidget* parent = nullptr) {
    return new QLabel(text, parent);
}

QLineEdit* Edit(const QString& name, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // A length of 0 or less keeps QLineEdit's own limit; DecimalEdit passes 0 for this reason.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

// A box for money: digits with one point; other text can only come from a program.
QLineEdit* DecimalEdit(const QString& name, QWidget* parent) {
    auto* edit = Edit(name, 0, parent);
    // The validator also accepts an empty box, a lone "-" and a lone "." because every part of the
    // pattern is optional. "-12.5" is accepted and "1.2.3" is refused. Parenting the validator to
    // the box deletes it along with the box.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(-?[0-9]*\.?[0-9]*)")), edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

// Wide enough to show a number of this many digits whole.
void FitDigits(QLineEdit* edit, int digits) {
    // For 10 digits this measures "0000000000" in the box's own font and adds 12 pixels for the
    // frame and margins.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 12);
}

QDateEdit* DatePicker(const QString& name, QWidget* parent) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    // QDateEdit clamps any date below its minimum. Lowering the minimum to kNoDate lets a record
    // without a date show as that day instead of being moved up to the default minimum.
    picker->setMinimumDate(kNoDate);
    picker->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    picker->setCalendarPopup(true);
    return picker;
}

QComboBox* Combo(const QString& name, const QStringList& items, bool editable, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    combo->addItems(items);
    // An editable combo starts with empty text rather than its first item, while the items stay
    // available as choices.
    if (editable) combo->setEditText(QString());
    return combo;
}

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);  // Enter in a number box looks the number up; it never lends or returns
    return button;
}

QLabel* Amount(const QString& name, const QString& start) {
    auto* label = new QLabel(start);
    label->setObjectName(name);
    // The label has no parent until its info-panel row is installed. The minimum width stops a
    // short figure such as "0" from shrinking the label.
    label->setMinimumWidth(44);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    return label;
}

// A small closed book: the cover, a light page edge, and for a new book a yellow star.
QIcon BookIcon(const QColor& cover, bool star) {
    // Filling the pixmap with transparency first means only the drawn book shows. The half-pixel
    // coordinates below put each 1-pixel antialiased edge on a whole pixel column or row.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(cover.darker(160), 1));
    p.setBrush(QColor(250, 246, 230));
    // The pages sit 2 pixels right and 1 pixel down from the cover and are drawn first. The cover
    // then hides them except for a strip on the right (12.5 to 14.5) and along the bottom (13.5 to
    // 14.5).
    p.drawRect(QRectF(4.5, 2.5, 10, 12));  // pages
    p.setBrush(cover);
    p.drawRect(QRectF(2.5, 1.5, 10, 12));  // cover
    p.setPen(QPen(cover.lighter(150), 1));
    p.drawLine(QPointF(4.5, 2.5), QPointF(4.5, 12.5));  // spine
    if (star) {
        QPainterPath path;
        // The star has ten points alternating between an outer radius of 4 and an inner radius of
        // 1.7. It starts straight up at -π/2 and steps π/5 each time around the centre (8.5, 7.5).
        // For example, i = 0 gives the tip (8.5, 3.5), giving five tips in all.
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 4.0 : 1.7;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const QPointF point(8.5 + radius * std::cos(angle), 7.5 + radius * std::sin(angle));
            // The first point starts the path and every later point draws a line to it.
            i == 0 ? path.moveTo(point) : path.lineTo(point);
        }
        path.closeSubpath();
        p.setPen(QPen(QColor(160, 110, 0), 0.6));
        p.setBrush(QColor(255, 214, 40));
        p.drawPath(path);
    }
    return QIcon(pixmap);
}

}  // namespace

void RentalWindowUi::setup(QDialog* window) {
    // The new-book icon is green with a star; the old-book icon is brown with none. Both are made
    // once, here.
    newBookIcon = BookIcon(QColor(40, 150, 70), true);
    oldBookIcon = BookIcon(QColor(140, 110, 80), false);

    // These panel builders run first because setupInfoPanel and setupTermsArea read bookPanel's
    // parent, and setupBottomRow (below) reads memberPanel's.
    setupMemberPanel(window);
    setupBookPanel(window);
    setupInfoPanel();
    setupTermsArea();
    setupList();

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    // The member panel and the right-hand column of book and info panels take equal shares of the
    // width, stretch 1 each.
    top->addWidget(memberPanel, 1);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(bookPanel);
    right->addWidget(infoPanel);
    top->addLayout(right, 1);

    auto* listGroup = new QGroupBox(QStringLiteral("借书记录（帐未清部份）："), window);
    listGroup->setObjectName(QStringLiteral("分组框1"));
    auto* listLayout = new QVBoxLayout(listGroup);
    listLayout->setContentsMargins(6, 4, 6, 6);
    // The list is created without a parent and takes listGroup as its parent here.
    listLayout->addWidget(list);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("状态条1"));
    statusBar->setSizeGripEnabled(false);
    statusOperator = new QLabel(statusBar);
    statusClock = new QLabel(statusBar);
    // The operator text takes the stretching space on the left. The clock is a permanent widget,
    // so it stays at the right end.
    statusBar->addWidget(statusOperator, 1);
    statusBar->addPermanentWidget(statusClock);

    auto* layout = new QVBoxLayout(window);
    // The bottom margin is 0 so the status bar sits on the dialog's lower edge.
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(termsArea);
    // Only the list group stretches, so any extra height when the dialog grows goes to the rental
    // list.
    layout->addWidget(listGroup, 1);
    layout->addWidget(setupBottomRow());
    layout->addWidget(statusBar);
}

void RentalWindowUi::setupMemberPanel(QDialog* window) {
    memberPanel = new QGroupBox(QStringLiteral("会员信息："), window);
    memberPanel->setObjectName(QStringLiteral("分组框2"));
    QWidget* p = memberPanel;

    memberNumber = Edit(QStringLiteral("会员编号"), 10, p);
    findMember = Button(QStringLiteral("查找会员"), QStringLiteral("查找"), p);
    findMember->setFixedWidth(36);
    // Ten digits fit, matching the box's maximum length of 10.
    FitDigits(memberNumber, 10);
    registered = DatePicker(QStringLiteral("登记日期框"), p);
    name = Edit(QStringLiteral("姓名框"), 10, p);
    sex = Combo(QStringLiteral("姓别组合框"), {QStringLiteral("男"), QStringLiteral("女")}, false, p);
    // Index -1 leaves the combo blank until a member is shown.
    sex->setCurrentIndex(-1);
    namePinyin = Edit(QStringLiteral("姓名拼音框"), 10, p);
    phone = Edit(QStringLiteral("联系号码框"), 20, p);
    document = Edit(QStringLiteral("有效证件框"), 20, p);
    address = Edit(QStringLiteral("联系地址框"), 50, p);
    level = Combo(QStringLiteral("会员类型组合框"),
                  {QStringLiteral("普通会员"), QStringLiteral("包时间型"), QStringLiteral("包数量型"),
                   QStringLiteral("租金优惠型")},
                  true, p);
    balance = DecimalEdit(QStringLiteral("帐户金额框"), p);

    // Two captions share the place before the balance; the program shows the first.
    auto* balanceCaption = Caption(QStringLiteral("帐户金额："), p);
    balanceCaption->setObjectName(QStringLiteral("可变标签"));
    auto* balanceCaption2 = Caption(QStringLiteral("帐户余额："), p);
    balanceCaption2->setObjectName(QStringLiteral("可变标签1"));
    // The second caption starts hidden because both captions are placed in the same grid cell (row
    // 4, column 2) and would otherwise overlap.
    balanceCaption2->hide();

    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(2);
    numberRow->addWidget(memberNumber);
    numberRow->addWidget(findMember);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(2);
    nameRow->addWidget(name, 1);
    nameRow->addWidget(sex);
    sex->setFixedWidth(48);

    auto* grid = new QGridLayout(memberPanel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(5);
    grid->addWidget(Caption(QStringLiteral("会员编号："), p), 0, 0);
    grid->addLayout(numberRow, 0, 1);
    grid->addWidget(Caption(QStringLiteral("登记日期："), p), 0, 2);
    grid->addWidget(registered, 0, 3);
    grid->addWidget(Caption(QStringLiteral("姓    名："), p), 1, 0);
    grid->addLayout(nameRow, 1, 1);
    grid->addWidget(Caption(QStringLiteral("姓名拼音："), p), 1, 2);
    grid->addWidget(namePinyin, 1, 3);
    grid->addWidget(Caption(QStringLiteral("联系号码："), p), 2, 0);
    grid->addWidget(phone, 2, 1);
    grid->addWidget(Caption(QStringLiteral("有效证件："), p), 2, 2);
    grid->addWidget(document, 2, 3);
    grid->addWidget(Caption(QStringLiteral("联系地址："), p), 3, 0);
    // The address, at up to 50 characters, spans columns 1 to 3 of its row.
    grid->addWidget(address, 3, 1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("会员类型："), p), 4, 0);
    grid->addWidget(level, 4, 1);
    grid->addWidget(balanceCaption, 4, 2);
    grid->addWidget(balanceCaption2, 4, 2);
    grid->addWidget(balance, 4, 3);
    grid->setColumnStretch(1, 3);  // the number and its search button share the first column
    grid->setColumnStretch(3, 2);
    // The empty row 5 takes any spare height, so the five filled rows stay packed at the top.
    grid->setRowStretch(5, 1);
}

void RentalWindowUi::setupBookPanel(QDialog* window) {
    bookPanel = new QGroupBox(QStringLiteral("图书信息："), window);
    bookPanel->setObjectName(QStringLiteral("分组框图书信息"));
    QWidget* p = bookPanel;

    // The number and its search button belong to the window: they stay when the book panel is hidden.
    bookNumberRow = new QWidget(window);
    bookNumber = Edit(QStringLiteral("图书编号框"), 15, bookNumberRow);
    findBook = Button(QStringLiteral("查找图书"), QStringLiteral("查找"), bookNumberRow);
    findBook->setFixedWidth(36);
    // The box fits 12 digits although it accepts 15, so a longer number scrolls within the box.
    FitDigits(bookNumber, 12);
    auto* numberRow = new QHBoxLayout(bookNumberRow);
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->setSpacing(2);
    numberRow->addWidget(Caption(QStringLiteral("图书编号："), bookNumberRow));
    numberRow->addWidget(bookNumber, 1);
    numberRow->addWidget(findBook);

    title = Edit(QStringLiteral("书名框"), 50, p);
    titlePinyin = Edit(QStringLiteral("书名拼音框"), 10, p);
    // Fixing the pinyin box's width gives all the remaining width of the title row to the title.
    titlePinyin->setFixedWidth(64);
    stocked = DatePicker(QStringLiteral("入库日期框"), p);
    edition = Edit(QStringLiteral("图书版本框"), 50, p);
    baseRent = DecimalEdit(QStringLiteral("租金框"), p);
    price = DecimalEdit(QStringLiteral("单价框"), p);
    shelf = Edit(QStringLiteral("书架位置框"), 20, p);
    author = Edit(QStringLiteral("作者框"), 20, p);
    bookType = Combo(QStringLiteral("组合框1"),
                     {QStringLiteral("魔幻类"), QStringLiteral("修真类"), QStringLiteral("网游类"),
                      QStringLiteral("军事类"), QStringLiteral("都市类"), QStringLiteral("言情类"),
                      QStringLiteral("漫画类"), QStringLiteral("武侠类")},
                     true, p);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(2);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(titlePinyin);

    // This empty slot spans the grid's first two columns. placeBookNumberRow puts the number row
    // here in renting mode.
    bookNumberSlotInBook = new QHBoxLayout;
    auto* grid = new QGridLayout(bookPanel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(5);
    grid->addLayout(bookNumberSlotInBook, 0, 0, 1, 2);
    grid->addWidget(Caption(QStringLiteral("入库时间："), p), 0, 2);
    grid->addWidget(stocked, 0, 3);
    grid->addWidget(Caption(QStringLiteral("书    名："), p), 1, 0);
    grid->addLayout(titleRow, 1, 1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("图书版本："), p), 2, 0);
    grid->addWidget(edition, 2, 1);
    grid->addWidget(Caption(QStringLiteral("图书类型："), p), 2, 2);
    grid->addWidget(bookType, 2, 3);
    grid->addWidget(Caption(QStringLiteral("日 租 金："), p), 3, 0);
    grid->addWidget(baseRent, 3, 1);
    grid->addWidget(Caption(QStringLiteral("图书单价："), p), 3, 2);
    grid->addWidget(price, 3, 3);
    grid->addWidget(Caption(QStringLiteral("书架位置："), p), 4, 0);
    grid->addWidget(shelf, 4, 1);
    grid->addWidget(Caption(QStringLiteral("图书作者："), p), 4, 2);
    grid->addWidget(author, 4, 3);
    grid->setColumnStretch(1, 3);  // the number and its search button share the first column
    grid->setColumnStretch(3, 2);
    grid->setRowStretch(5, 1);
}

void RentalWindowUi::setupInfoPanel() {
    // The parent is the dialog, taken from the book panel, so setupBookPanel must have run before
    // this.
    infoPanel = new QGroupBox(QStringLiteral("租借信息："), bookPanel->parentWidget());
    infoPanel->setObjectName(QStringLiteral("分组框租借信息"));

    outCount = Amount(QStringLiteral("共未还书标签"), QStringLiteral("0"));
    returningCount = Amount(QStringLiteral("归还数标签"), QStringLiteral("0"));
    owed = Amount(QStringLiteral("以前欠标签"), QStringLiteral("0.00"));
    collect = Amount(QStringLiteral("此次收标签"), QStringLiteral("0.00"));
    depositTotal = Amount(QStringLiteral("押金标签"), QStringLiteral("0.00"));
    rentTotal = Amount(QStringLiteral("租金标签"), QStringLiteral("0.00"));

    // Each row reads caption, figure, caption, figure, caption, for example "共未还书 0 本；此次归还 0 本".
    // The trailing stretch keeps the figures at the left. The captions get their parent when the
    // row is installed in the panel.
    auto line = [](const QString& a, QLabel* first, const QString& b, QLabel* second, const QString& c) {
        auto* row = new QHBoxLayout;
        row->setSpacing(3);
        row->addWidget(Caption(a));
        row->addWidget(first);
        row->addWidget(Caption(b));
        row->addWidget(second);
        row->addWidget(Caption(c));
        row->addStretch(1);
        return row;
    };

    // The three radio buttons share this group box as their parent, so Qt makes them mutually
    // exclusive. Cash is the choice at start.
    auto* choice = new QGroupBox(infoPanel);
    choice->setObjectName(QStringLiteral("分组框6"));
    payAccount = new QRadioButton(QStringLiteral("帐户上扣"), choice);
    payAccount->setObjectName(QStringLiteral("帐户单选框"));
    payCash = new QRadioButton(QStringLiteral("现金支付"), choice);
    payCash->setObjectName(QStringLiteral("现金单选框"));
    payOwe = new QRadioButton(QStringLiteral("欠着先"), choice);
    payOwe->setObjectName(QStringLiteral("欠帐单选框"));
    payCash->setChecked(true);
    auto* choiceRow = new QHBoxLayout(choice);
    choiceRow->setContentsMargins(8, 2, 8, 2);
    choiceRow->addWidget(payAccount);
    choiceRow->addWidget(payCash);
    choiceRow->addWidget(payOwe);

    // This is the slot where placeBookNumberRow puts the number row in settling mode, so it sits
    // at the top of the info panel.
    bookNumberSlotInInfo = new QHBoxLayout;
    auto* layout = new QVBoxLayout(infoPanel);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(5);
    layout->addLayout(bookNumberSlotInInfo);
    layout->addLayout(line(QStringLiteral("共未还书"), outCount, QStringLiteral("本；此次归还"),
                           returningCount, QStringLiteral("本")));
    layout->addLayout(line(QStringLiteral("以前还欠"), owed, QStringLiteral("元；此次先收"), collect,
                           QStringLiteral("元")));
    layout->addLayout(line(QStringLiteral("应退押金"), depositTotal, QStringLiteral("元；应收租金"),
                           rentTotal, QStringLiteral("元")));
    layout->addWidget(choice);
    layout->addStretch(1);
}

void RentalWindowUi::setupTermsArea() {
    // Page 0, the terms row, is added first and so is on show at start; page 1 is the greeting.
    termsArea = new QStackedWidget(bookPanel->parentWidget());
    termsRow = new QGroupBox(termsArea);
    termsRow->setObjectName(QStringLiteral("分组框5"));
    deposit = DecimalEdit(QStringLiteral("押金框"), termsRow);
    dailyRent = DecimalEdit(QStringLiteral("日租金框"), termsRow);
    rentalDay = DatePicker(QStringLiteral("租书日期框"), termsRow);
    // Read-only, with no popup and no buttons, the rental day only displays its date and cannot be
    // changed by the operator.
    rentalDay->setReadOnly(true);
    rentalDay->setCalendarPopup(false);
    rentalDay->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* row = new QHBoxLayout(termsRow);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(Caption(QStringLiteral("本书押金："), termsRow));
    row->addWidget(deposit, 1);
    row->addSpacing(12);
    row->addWidget(Caption(QStringLiteral("您的日租金："), termsRow));
    row->addWidget(dailyRent, 1);
    row->addSpacing(12);
    row->addWidget(Caption(QStringLiteral("租书日期："), termsRow));
    row->addWidget(rentalDay, 1);

    greeting = new QLabel(QStringLiteral("好好学习，天天向上！谢谢惠顾，欢迎下次再来！"), termsArea);
    greeting->setObjectName(QStringLiteral("提示标签"));
    greeting->setAlignment(Qt::AlignCenter);
    greeting->setStyleSheet(QStringLiteral("color: #1d5fa8; font-size: 14px; font-weight: bold;"));

    termsArea->addWidget(termsRow);
    termsArea->addWidget(greeting);
    // The height is fixed to the terms row's, so switching to the greeting page leaves the rows
    // below it where they are.
    termsArea->setFixedHeight(termsRow->sizeHint().height());
}

void RentalWindowUi::setupList() {
    // The list has no parent until setup adds it to the list group's layout.
    list = new QTreeWidget;
    list->setObjectName(QStringLiteral("超级列表框1"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    // One row at a time can be selected, and the whole row is highlighted.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setColumnCount(9);
    list->setHeaderLabels({QString(), QStringLiteral("图书编号"), QStringLiteral("图   书   名   称"),
                           QStringLiteral("借书日期"), QStringLiteral("天  数"), QStringLiteral("日租金"),
                           QStringLiteral("合计金额"), QStringLiteral("押  金"), QStringLiteral("还否")});
    // Wide enough for a ten-character book number and a date with a two-digit month and day.
    const int widths[] = {76, 86, 200, 106, 50, 56, 66, 56, 48};
    // The nine widths match the nine columns; column 0, under the blank header, holds the check
    // boxes.
    for (int c = 0; c < 9; ++c) list->setColumnWidth(c, widths[c]);
    list->header()->setStretchLastSection(false);

    // An empty label over the left end of the header, above the check boxes.
    auto* cover = new QLabel(list->header());
    cover->setObjectName(QStringLiteral("透明标签1"));
    // Passing mouse events through lets clicks reach the header beneath. The label covers column
    // 0's width of 76 pixels and is 4 pixels tall.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setGeometry(0, 0, widths[0], 4);
}

QWidget* RentalWindowUi::setupBottomRow() {
    // The row's parent is the dialog, taken from the member panel, so setupMemberPanel must have
    // run before this.
    auto* row = new QWidget(memberPanel->parentWidget());
    auto* frame = new QFrame(row);
    frame->setObjectName(QStringLiteral("外形框1"));
    frame->setFrameShape(QFrame::StyledPanel);
    // 全选 and 全清 share the frame as their parent, so they are mutually exclusive: choosing one
    // clears the other.
    tickAll = new QRadioButton(QStringLiteral("全选"), frame);
    tickAll->setObjectName(QStringLiteral("全选"));
    untickAll = new QRadioButton(QStringLiteral("全清"), frame);
    untickAll->setObjectName(QStringLiteral("全清"));
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(8, 2, 8, 2);
    frameRow->addWidget(tickAll);
    frameRow->addWidget(untickAll);

    rentButton = Button(QStringLiteral("租借按钮"), QStringLiteral("租借确认"), row);
    returnButton = Button(QStringLiteral("归还按钮"), QStringLiteral("结帐归还"), row);
    exitButton = Button(QStringLiteral("退出按钮"), QStringLiteral("退    出"), row);
    // The three action buttons get the same minimum width of 96 pixels, so they line up at the
    // same size.
    for (QPushButton* b : {rentButton, returnButton, exitButton}) b->setMinimumWidth(96);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    layout->addStretch(1);
    layout->addWidget(rentButton);
    layout->addWidget(returnButton);
    layout->addWidget(exitButton);
    return row;
}

void RentalWindowUi::placeBookNumberRow(bool renting) {
    // The row is removed from both slots first. removeWidget does nothing on a slot that does not
    // hold it, so the row is never left in both slots at once.
    bookNumberSlotInBook->removeWidget(bookNumberRow);
    bookNumberSlotInInfo->removeWidget(bookNumberRow);
    (renting ? bookNumberSlotInBook : bookNumberSlotInInfo)->addWidget(bookNumberRow);
    // Adding the row to the slot reparents it to that slot's panel, and a reparented widget is
    // hidden, so it has to be shown again.
    bookNumberRow->show();
}
