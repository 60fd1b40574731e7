#include "catalogue/gui/BookWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStatusBar>

#include "catalogue/BookLookup.h"
#include "catalogue/BookRecords.h"
#include "catalogue/BookTypes.h"
#include "catalogue/gui/BookTypeWindow.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Pinyin.h"
#include "data/RecordNumbers.h"
#include "data/Settings.h"
#include "gui/AppContext.h"
#include "gui/BoxFormats.h"
#include "gui/DatePickers.h"
#include "gui/FailureMessages.h"
#include "gui/LabelWindow.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalRunner.h"
#include "gui/RecordPanels.h"
#include "gui/TypedInput.h"
#include "ui_BookWindow.h"

namespace {

constexpr int kClientHeight = 339;
// The pinyin box takes at most this many typed characters; the initials of a long title may be longer.
constexpr int kTypedPinyinLength = 10;

const QString kPromptTitle = QStringLiteral("提示信息：");
const QString kRangeInverted =
    QStringLiteral("自动编号出错！结束编号一定要比起始编号大才对！请换过来！不明白请看帮助！");
const QString kAddFailed = QStringLiteral("图书添加出错，请重新来过！");
const QString kSaveFailed = QStringLiteral("图书修改不成功！可能是数据库正在被其它程序占用！");

void AcceptDigits(QLineEdit* box) {
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
}

// Wide enough to show this text whole.
void FitText(QLineEdit* box, const QString& text) {
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(text) + 12);
}

// The typed letters a to z in upper case; everything else as it is.
QString UpperCaseLetters(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

BookRecords::BookFields FieldsOf(const Ui::BookWindow& ui) {
    BookRecords::BookFields fields;
    fields.stocked = DatePickers::Picked(ui.日期框1);
    fields.title = ui.书名框->text();
    fields.pinyin = ui.书名拼音框->text();
    fields.type = ui.组合框1->currentText();
    fields.author = ui.作者框->text();
    fields.priceText = ui.单价框->text();
    fields.shelf = ui.书架位置框->text();
    fields.edition = ui.图书版本框->text();
    fields.remark = ui.备注框->toPlainText();
    fields.rentText = ui.租金框->text();
    return fields;
}

}  // namespace

BookWindow::BookWindow(AppContext& context, Mode mode, const QString& bookNumber, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::BookWindow>()) {
    // The form holds the controls, their captions and the layout. Here: the validators, the widths that
    // follow the font, what the mode changes, and the wiring.
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_firstCopyBox = m_ui->变量框1;
    m_lastCopyBox = m_ui->变量框2;
    m_typeBox = m_ui->组合框1;
    m_stockedPicker = m_ui->日期框1;
    m_statusBar = m_ui->状态条1;
    m_rangeDash = m_ui->透明标签6;
    m_typesButton = m_ui->按钮1;
    DatePickers::Prepare(m_stockedPicker, *m_context.clock);
    for (QLineEdit* box : {m_ui->图书编号框, m_firstCopyBox, m_lastCopyBox}) AcceptDigits(box);
    for (QLineEdit* box : {m_ui->租金框, m_ui->单价框}) AcceptDecimals(box);
    FitDigits(m_ui->图书编号框, 10);
    FitDigits(m_firstCopyBox, 15);
    FitDigits(m_lastCopyBox, 15);
    FitText(m_ui->书名拼音框, QString(kTypedPinyinLength, QLatin1Char('H')));
    m_ui->操作员标签->setFixedWidth(130);
    m_statusBar->addWidget(m_ui->操作员标签);
    m_statusBar->addWidget(m_ui->横幅标签, 1);
    m_ui->操作员标签->setText(QStringLiteral("操作员：") + m_context.currentOperator);
    m_ui->横幅标签->setText(QStringLiteral("青岚阁租书管理系统 · 图书登记"));
    m_ui->添加->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
    m_ui->删除->setShortcut(QKeySequence(QStringLiteral("Alt+D")));
    m_ui->打印标签按钮->setShortcut(QKeySequence(QStringLiteral("Alt+B")));

    connect(m_ui->书名框, &QLineEdit::textChanged, this,
            [this](const QString& title) { m_ui->书名拼音框->setText(PinyinInitials(title)); });
    connect(m_ui->书名拼音框, &QLineEdit::textEdited, this, &BookWindow::pinyinEdited);
    connect(m_ui->书名拼音框, &QLineEdit::textChanged, this,
            [this] { m_pinyinBefore = m_ui->书名拼音框->text(); });
    m_firstCopyBox->installEventFilter(this);
    m_lastCopyBox->installEventFilter(this);
    connect(m_ui->添加, &QPushButton::clicked, this, &BookWindow::addOrSave);
    connect(m_ui->删除, &QPushButton::clicked, this, &BookWindow::deleteBook);
    connect(m_ui->打印标签按钮, &QPushButton::clicked, this, &BookWindow::printLabels);
    connect(m_ui->退出, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_typesButton, &QPushButton::clicked, this, &BookWindow::openBookTypes);

    if (mode == Mode::Modify) {
        setUpModifyMode(bookNumber);
    } else {
        m_ui->删除->hide();
        m_stockedPicker->setDate(m_context.clock->today());
        m_ui->图书编号框->setText(m_context.settings->ReadSetting(SettingKeys::NextBookNumber));
        FillBookTypeCombo();
    }
    resize(width(), kClientHeight);
    markSaved();
}

BookWindow::~BookWindow() {
    // Taking the window apart moves the focus out of its boxes: that must check nothing.
    m_firstCopyBox->removeEventFilter(this);
    m_lastCopyBox->removeEventFilter(this);
}

void BookWindow::setUpModifyMode(const QString& bookNumber) {
    m_mode = Mode::Modify;
    setWindowTitle(QStringLiteral("修改图书信息"));
    m_ui->添加->setText(QStringLiteral("修 改"));
    m_ui->添加->setToolTip(QStringLiteral("修改（Alt+M）"));
    m_ui->添加->setShortcut(QKeySequence(QStringLiteral("Alt+M")));
    // The box shows the book's whole number now, whatever its length: ten digits, the dash and a copy
    // number of five fit without scrolling.
    m_ui->图书编号框->setEnabled(false);
    m_ui->图书编号框->setMaxLength(32767);
    FitDigits(m_ui->图书编号框, 16);
    for (QWidget* range : {static_cast<QWidget*>(m_firstCopyBox), static_cast<QWidget*>(m_lastCopyBox),
                           static_cast<QWidget*>(m_rangeDash)})
        range->hide();
    // Any type can stand in the box, also one no longer in the list of types.
    m_typeBox->setEditable(true);
    FillBookTypeCombo();
    m_hasBook = loadBook(bookNumber);
    m_ui->书名框->setFocus();
    m_ui->打印标签按钮->hide();
    m_ui->清除->setText(QStringLiteral("丢失"));
    m_ui->清除->setToolTip(QStringLiteral("修改时把此书记为丢失"));
}

bool BookWindow::loadBook(const QString& bookNumber) {
    const RecordLookup book = Catalogue::FindBook(*m_context.db, bookNumber);
    // The window is not on show yet: what went wrong is said over the window that asked for it.
    if (book.failedWith(LookupCase::QueryFailed)) {
        m_context.messages->warning(parentWidget(), kPromptTitle, kDatabaseTrouble);
        return false;
    }
    if (book.failedWith(LookupCase::NotFound)) {
        m_context.messages->information(
            parentWidget(), kPromptTitle,
            QStringLiteral("库里没有编号为［") + bookNumber + QStringLiteral("］的图书！"));
        return false;
    }
    m_bookNumber = bookNumber;
    m_ui->图书编号框->setText(bookNumber);
    m_ui->备注框->setPlainText(book.value().FieldText(QStringLiteral("bz")));
    // The title comes before its pinyin: the box ends with the stored pinyin, not the initials.
    FillBookPanel({nullptr, m_ui->书名框, m_ui->书名拼音框, m_stockedPicker, m_ui->图书版本框, m_ui->租金框,
                   m_ui->单价框, m_ui->书架位置框, m_ui->作者框, m_typeBox},
                  book.value());
    m_storedType = book.value().FieldText(QStringLiteral("lx"));
    // Each box shows the beginning of its text.
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->setCursorPosition(0);
    return true;
}

void BookWindow::FillBookTypeCombo(const QString& keep) {
    bool ok = false;
    const QStringList names = BookTypes::TypeNames(*m_context.db, &ok);
    if (!ok) return;  // a list that could not be read is not an empty one: the box keeps what it has
    QComboBox* box = m_typeBox;
    const QString shown = box->currentText();
    box->clear();
    box->addItems(names);
    if (m_mode == Mode::Modify) {
        box->setEditText(keep.isEmpty() ? shown : keep);
        return;
    }
    const int kept = keep.isEmpty() ? -1 : box->findText(keep);
    box->setCurrentIndex(kept >= 0 ? kept : (names.isEmpty() ? -1 : 0));
}

void BookWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Types may have been added or renamed meanwhile (in the types window, or another book window). A
    // type the operator chose stays chosen: coming back from a message is no reason to lose it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FillBookTypeCombo(m_typeBox->currentText());
}

void BookWindow::keyPressEvent(QKeyEvent* event) {
    // An open list (the type box's) takes its own Escape and closes; this is the window's.
    if (event->matches(QKeySequence::Cancel)) {
        if (formState() == m_savedState || AskToCloseUnsaved(*m_context.messages, this)) reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString BookWindow::formState() const {
    // The type box is left out: choosing a type is no typing, and the box follows the types window.
    return FormState({m_ui->图书编号框, m_firstCopyBox, m_lastCopyBox, m_stockedPicker, m_ui->书名框,
                      m_ui->书名拼音框, m_ui->图书版本框, m_ui->租金框, m_ui->单价框, m_ui->书架位置框,
                      m_ui->作者框, m_ui->备注框, m_ui->清除});
}

void BookWindow::markSaved() {
    m_savedState = formState();
}

void BookWindow::openBookTypes() {
    const QString shown = m_typeBox->currentText();
    // The chosen type stays chosen, under its new name when it is renamed (once or more).
    QString chosen = shown;
    {
        BookTypeWindow types(m_context, this);
        connect(&types, &BookTypeWindow::typeRenamed, this,
                [&chosen](const QString& from, const QString& to) {
                    if (chosen == from) chosen = to;
                });
        m_context.modals->run(&types);
    }
    FillBookTypeCombo(chosen);
    if (m_mode != Mode::Modify || shown != m_storedType) return;
    // A renamed type is renamed in its books too: unless the operator typed another type, the box
    // follows the book's type as it is stored now.
    const RecordLookup book = Catalogue::FindBook(*m_context.db, m_bookNumber);
    if (!book.ok()) return;
    m_storedType = book.value().FieldText(QStringLiteral("lx"));
    m_typeBox->setEditText(m_storedType);
}

void BookWindow::pinyinEdited(const QString& text) {
    QLineEdit* box = m_ui->书名拼音框;
    if (text.size() > kTypedPinyinLength && text.size() > m_pinyinBefore.size()) {
        const int cursor = box->cursorPosition() - int(text.size() - m_pinyinBefore.size());
        box->setText(m_pinyinBefore);
        box->setCursorPosition(qMax(0, cursor));
        return;
    }
    const QString upper = UpperCaseLetters(text);
    if (upper == text) return;
    const int cursor = box->cursorPosition();
    box->setText(upper);
    box->setCursorPosition(cursor);
}

bool BookWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Another window (a message box, or closing this one) or the box's own menu taking the focus
        // is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_firstCopyBox)
                checkFirstCopy();
            else if (watched == m_lastCopyBox)
                checkRange();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BookWindow::checkFirstCopy() {
    if (NumberFromText(m_firstCopyBox->text()) - 1 < -1e-7) m_firstCopyBox->setText(QStringLiteral("1"));
}

void BookWindow::checkRange() {
    if (NumberFromText(m_lastCopyBox->text()) - NumberFromText(m_firstCopyBox->text()) < -1e-7)
        m_context.messages->information(this, kPromptTitle, kRangeInverted);
}

void BookWindow::addOrSave() {
    if (m_mode == Mode::Add)
        addCopies();
    else
        saveChanges();
}

void BookWindow::addCopies() {
    const QString typed = m_ui->图书编号框->text();
    const QString bookNumber = CleanRecordNumber(typed);
    if (bookNumber.isEmpty() || m_ui->书名框->text().isEmpty()) {
        m_context.messages->information(this, kPromptTitle, QStringLiteral("图书编号和书名是必填的！！"));
        return;
    }
    // A button's shortcut presses it without leaving the box: the first copy number is checked here too;
    // a range that runs backwards is refused by the registration.
    checkFirstCopy();
    const long long first = TruncateTowardZero(NumberFromText(m_firstCopyBox->text()));
    const long long last = TruncateTowardZero(NumberFromText(m_lastCopyBox->text()));

    const Result<int> added = BookRecords::AddCopies(*m_context.db, bookNumber, first, last, FieldsOf(*m_ui));
    if (!added) {
        using BookRecords::BookCase;
        const bool range =
            added.failedWith(BookCase::RangeInverted) || added.failedWith(BookCase::TooManyCopies);
        SayFailure(
            m_context, this, range ? kPromptTitle : QStringLiteral("出错信息："),
            QStringLiteral("图书登记［") + BookRecords::CopyNumber(bookNumber, first) +
                QStringLiteral("］到［") + BookRecords::CopyNumber(bookNumber, last) + QStringLiteral("］"),
            added.failure(),
            {FailureText::For(FailureKind::Refused, BookCase::RangeInverted, kRangeInverted,
                              QMessageBox::Information),
             FailureText::For(
                 FailureKind::Refused, BookCase::TooManyCopies,
                 QStringLiteral("一次最多登记%1本，请分几次登记！").arg(BookRecords::kMostCopiesPerRun),
                 QMessageBox::Information),
             // %1: the copy number in use, after the book number as typed.
             FailureText::For(
                 FailureKind::Conflict, BookCase::NumberTaken,
                 QStringLiteral("图书编号 ［") + typed + QStringLiteral("-%1 ］已经被使用，清换个编号！")),
             FailureText::For(FailureKind::Refused, BookCase::BadNumbers, kAddFailed, QMessageBox::NoIcon),
             FailureText{FailureKind::Database, -1, kAddFailed, QMessageBox::NoIcon}});
        if (range) m_lastCopyBox->setFocus();
        return;
    }
    // The labels of the run just stored can be printed now.
    m_lastRun.clear();
    for (long long copy = first; copy <= last; ++copy) m_lastRun << BookRecords::CopyNumber(bookNumber, copy);
    m_ui->打印标签按钮->setEnabled(true);
    m_context.messages->information(this, kPromptTitle, QStringLiteral("图书添加成功！恭喜！恭喜！"));
    m_ui->图书编号框->setText(NextProposedNumber(bookNumber));
    if (m_ui->清除->isChecked()) {
        // Emptying the title empties its pinyin too.
        for (QLineEdit* box : {m_ui->书名框, m_ui->作者框, m_ui->图书版本框}) box->clear();
        m_ui->备注框->clear();
        m_ui->单价框->setText(QStringLiteral("0.00"));
    }
    markSaved();
    // Not the 添加 button: one more key there would store the next number under the same title. The
    // next book's number is proposed, so the operator types its title next, over the last one.
    QLineEdit* next = m_ui->图书编号框->text().isEmpty() ? m_ui->图书编号框 : m_ui->书名框;
    next->setFocus(Qt::OtherFocusReason);
    next->selectAll();
}

void BookWindow::printLabels() {
    if (m_mode != Mode::Add || m_lastRun.isEmpty()) return;
    LabelWindow labels(m_context, LabelUse::Books, m_lastRun, this);
    m_context.modals->run(&labels);
}

void BookWindow::saveChanges() {
    const Result<> saved =
        BookRecords::SaveBook(*m_context.db, m_bookNumber, FieldsOf(*m_ui), m_ui->清除->isChecked());
    if (!saved) {
        // A book deleted meanwhile, a full disk or a read-only file is told in the program's words.
        SayFailure(m_context, this, QStringLiteral("出错信息"),
                   QStringLiteral("修改图书［") + m_bookNumber + QStringLiteral("］"), saved.failure(),
                   {FailureText::For(FailureKind::Refused, BookRecords::BookCase::BadNumbers, kSaveFailed),
                    FailureText{FailureKind::Database, -1, kSaveFailed}});
        return;
    }
    Q_EMIT bookChanged();
    // The window goes first; the message then stands over the window that opened it.
    MessageBoxes* messages = m_context.messages;
    QWidget* owner = parentWidget();
    accept();
    messages->information(owner, QStringLiteral("提示信息"),
                          QStringLiteral("图书信息修改成功！恭喜！恭喜！"));
}

void BookWindow::deleteBook() {
    if (m_mode != Mode::Modify) return;
    if (!m_context.messages->askYesNo(this, QMessageBox::NoIcon, kPromptTitle,
                                      QStringLiteral("图书删除后将不可恢复，是否真的要删除"),
                                      QMessageBox::No))
        return;
    const Result<> deleted = BookRecords::DeleteBook(*m_context.db, m_bookNumber);
    if (!deleted) {
        using BookRecords::BookCase;
        const bool kept = deleted.failedWith(BookCase::Lent) || deleted.failedWith(BookCase::Owed);
        SayFailure(m_context, this, kept ? QStringLiteral("提示信息") : QStringLiteral("出错信息"),
                   QStringLiteral("删除图书［") + m_bookNumber + QStringLiteral("］"), deleted.failure(),
                   {FailureText::For(FailureKind::Conflict, BookCase::Lent,
                                     QStringLiteral("此书出借还没还呢，不可以删除！")),
                    FailureText::For(FailureKind::Conflict, BookCase::Owed,
                                     QStringLiteral("此书还有未结清的租借记录，不可以删除！")),
                    FailureText{FailureKind::Database, -1,
                                QStringLiteral("图书删除不成功！可能是数据库正在被其它程序占用！")}});
        return;
    }
    Q_EMIT bookChanged();
    accept();
}

void BookWindow::done(int result) {
    // Closing the add window keeps the proposed number for the next registration.
    if (m_mode == Mode::Add)
        m_context.settings->WriteSetting(SettingKeys::NextBookNumber, m_ui->图书编号框->text());
    QDialog::done(result);
}
