#include "members/gui/MemberWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStatusBar>

#include "data/Clock.h"
#include "data/Pinyin.h"
#include "data/RecordNumbers.h"
#include "data/SettingKeys.h"
#include "data/Settings.h"
#include "data/Words.h"
#include "gui/AppContext.h"
#include "gui/BoxFormats.h"
#include "gui/DatePickers.h"
#include "gui/FailureMessages.h"
#include "gui/LabelWindow.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalRunner.h"
#include "gui/RecordPanels.h"
#include "gui/TypedInput.h"
#include "gui/WindowOpener.h"
#include "members/LevelNote.h"
#include "members/MemberLookup.h"
#include "members/MemberRecords.h"
#include "members/gui/AccountTrailWindow.h"
#include "members/gui/SearchWindow.h"
#include "members/gui/TopUpWindow.h"
#include "ui_MemberWindow.h"

namespace {

const QString kPromptTitle = QStringLiteral("提示信息：");
const QString kErrorTitle = QStringLiteral("出错信息：");
constexpr int kClientHeight = 266;
constexpr int kOperatorWidth = 130;

// Latin letters typed into the initials box become capitals, as initials are stored.
class Capitals final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Wide enough to show this text whole (the box's frame and margins added).
void FitText(QLineEdit* box, const QString& longest) {
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(longest) + 14);
}

}  // namespace

MemberWindow::MemberWindow(AppContext& context, Mode mode, const QString& memberNumber, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::MemberWindow>()), m_mode(mode) {
    // The form holds the controls, their captions and the layout. Here: the validators, what the mode
    // changes, and the wiring.
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_statusBar = m_ui->状态条1;
    m_levelNote = m_ui->标签1;
    DatePickers::Prepare(m_ui->登记日期框, *m_context.clock);
    m_ui->帐户金额框->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(-?[0-9]*\.?[0-9]*)")), m_ui->帐户金额框));
    m_ui->姓名拼音框->setValidator(new Capitals(m_ui->姓名拼音框));
    // The longest number, a name of six characters, a telephone number with its area code and an
    // identity card number show whole.
    FitText(m_ui->会员编号框, QString(10, QLatin1Char('0')));
    FitText(m_ui->姓名框, QString(6, QChar(0x9F98)));
    FitText(m_ui->联系号码框, QStringLiteral("0571-88886666"));
    FitText(m_ui->有效证件框, QString(18, QLatin1Char('0')));
    m_statusBar->addWidget(m_ui->操作员标签);
    m_statusBar->addWidget(m_ui->横幅标签, 1);
    m_ui->操作员标签->setMinimumWidth(kOperatorWidth);
    m_ui->操作员标签->setText(QStringLiteral("操作员：") + m_context.currentOperator);
    m_levelNote->setStyleSheet(QStringLiteral("color: rgb(0, 0, 160);"));

    m_ui->查找会员->hide();
    m_ui->充值->hide();
    m_ui->退钱->hide();
    m_ui->帐户明细->hide();
    if (m_mode != Mode::Add) m_ui->打印会员卡按钮->hide();
    m_ui->打印会员卡按钮->setShortcut(QKeySequence(QStringLiteral("Alt+K")));
    switch (m_mode) {
        case Mode::Add:
            // A new member starts as the lowest level, registered today.
            m_ui->会员编号框->setText(m_context.settings->ReadSetting(SettingKeys::NextMemberNumber));
            m_ui->会员类型组合框->setCurrentIndex(0);
            m_ui->登记日期框->setDate(m_context.clock->today());
            break;
        case Mode::Modify:
            setUpModifyMode();
            break;
        case Mode::TopUp:
        case Mode::RentalTopUp:
            setUpTopUpMode();
            break;
    }
    ShowMemberLevelNote();

    connect(m_ui->姓名框, &QLineEdit::textChanged, this,
            [this](const QString& name) { m_ui->姓名拼音框->setText(PinyinInitials(name)); });
    connect(m_ui->会员类型组合框, &QComboBox::textActivated, this, &MemberWindow::ShowMemberLevelNote);
    connect(m_ui->会员编号框, &QLineEdit::returnPressed, this, [this] {
        LookUpMember();
        // A member found: next the top-up button (Space presses it).
        if (m_mode != Mode::Add && !m_ui->会员编号框->text().isEmpty()) m_ui->充值->setFocus();
    });
    m_ui->会员编号框->installEventFilter(this);
    m_ui->帐户金额框->installEventFilter(this);
    connect(m_ui->查找会员, &QPushButton::clicked, this, &MemberWindow::searchMember);
    connect(m_ui->添加, &QPushButton::clicked, this, &MemberWindow::addOrSave);
    connect(m_ui->退钱, &QPushButton::clicked, this, &MemberWindow::deleteOrRefund);
    connect(m_ui->充值, &QPushButton::clicked, this, [this] { openTopUp(false); });
    connect(m_ui->帐户明细, &QPushButton::clicked, this, &MemberWindow::showTrail);
    connect(m_ui->打印会员卡按钮, &QPushButton::clicked, this, &MemberWindow::printCards);
    connect(m_ui->退出, &QPushButton::clicked, this, &QDialog::close);

    resize(std::max(width(), minimumSizeHint().width()), kClientHeight);

    if (!memberNumber.isEmpty() && m_mode != Mode::Add) {
        m_ui->会员编号框->setText(memberNumber);
        LookUpMember();
    }
    markSaved();
}

MemberWindow::~MemberWindow() {
    // Taking the window apart moves the focus out of its boxes: that must not look anything up.
    m_ui->会员编号框->removeEventFilter(this);
    m_ui->帐户金额框->removeEventFilter(this);
    // A top-up window still open goes with this one: it must not ask this one to look anything up.
    for (TopUpWindow* topUp : findChildren<TopUpWindow*>()) topUp->disconnect(this);
}

void MemberWindow::setUpModifyMode() {
    setWindowTitle(QStringLiteral("修改会员信息"));
    m_ui->添加->setText(QStringLiteral("修 改"));
    m_ui->会员编号框->setEnabled(false);
    // Any text the record holds can stand in the two drop-downs.
    m_ui->会员类型组合框->setEditable(true);
    m_ui->姓别组合框->setEditable(true);
    m_ui->退钱->setText(QStringLiteral("删 除"));
    m_ui->退钱->show();
    m_ui->帐户明细->show();
    m_ui->清除选择框->hide();
}

void MemberWindow::setUpTopUpMode() {
    setWindowTitle(QStringLiteral("会员充值窗口"));
    m_ui->查找会员->show();
    m_ui->会员类型组合框->setEditable(true);
    m_ui->添加->hide();
    m_ui->清除选择框->hide();
    m_ui->充值->show();
    m_ui->退钱->show();
    m_ui->帐户明细->show();
    // The balance changes only through a top-up or a refund here.
    m_ui->帐户金额框->setReadOnly(true);
}

bool MemberWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Another window (a message box, or closing this one) or the box's own menu taking the focus
        // is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_ui->会员编号框) {
                LookUpMember();
            } else if (watched == m_ui->帐户金额框 && m_ui->帐户金额框->text().isEmpty()) {
                m_ui->帐户金额框->setText(QStringLiteral("0"));
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MemberWindow::done(int result) {
    if (m_mode == Mode::Add)
        m_context.settings->WriteSetting(SettingKeys::NextMemberNumber, m_ui->会员编号框->text());
    if (m_mode == Mode::RentalTopUp) Q_EMIT rentalLookUpRequested();
    QDialog::done(result);
}

void MemberWindow::keyPressEvent(QKeyEvent* event) {
    // An open list (a drop-down's) takes its own Escape and closes; this is the window's.
    if (event->matches(QKeySequence::Cancel)) {
        // The top-up modes store nothing from the form: a number typed there is only looked up.
        const bool unsaved = (m_mode == Mode::Add || m_mode == Mode::Modify) && formState() != m_savedState;
        if (!unsaved || AskToCloseUnsaved(*m_context.messages, this)) reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString MemberWindow::formState() const {
    return FormState({m_ui->会员编号框, m_ui->登记日期框, m_ui->姓名框, m_ui->姓别组合框, m_ui->姓名拼音框,
                      m_ui->联系号码框, m_ui->有效证件框, m_ui->联系地址框, m_ui->会员类型组合框,
                      m_ui->帐户金额框});
}

void MemberWindow::markSaved() {
    m_savedState = formState();
}

QString MemberWindow::number() const {
    return CleanRecordNumber(m_ui->会员编号框->text());
}

void MemberWindow::ShowMemberLevelNote() {
    m_levelNote->setText(Members::MemberLevelNote(*m_context.settings, m_ui->会员类型组合框->currentText()));
}

void MemberWindow::LookUpMember() {
    if (m_mode == Mode::Add || m_lookingUp) return;
    QScopedValueRollback busy(m_lookingUp, true);
    const QString number = this->number();
    if (number != m_ui->会员编号框->text()) m_ui->会员编号框->setText(number);
    if (number.isEmpty()) return;

    const RecordLookup member = Members::FindMember(*m_context.db, number);
    if (member.failedWith(LookupCase::QueryFailed)) {
        m_context.messages->warning(this, kPromptTitle, kDatabaseTrouble);
        return;
    }
    if (member.failedWith(LookupCase::NotFound)) {
        m_context.messages->information(
            this, kPromptTitle,
            QStringLiteral("没有编号为［") + number + QStringLiteral("］的会员！请重新填或按下后面的查找！"));
        m_ui->会员编号框->clear();
        return;
    }
    FillMemberPanel({m_ui->登记日期框, m_ui->姓名框, m_ui->姓别组合框, m_ui->姓名拼音框, m_ui->联系号码框,
                     m_ui->有效证件框, m_ui->联系地址框, m_ui->会员类型组合框, m_ui->帐户金额框},
                    member.value());
    // The number as the member's record holds it (letter case), and the note for the member's level.
    m_ui->会员编号框->setText(member.value().FieldText(QStringLiteral("hyid")));
    ShowMemberLevelNote();
}

void MemberWindow::addOrSave() {
    if (m_mode == Mode::Modify)
        saveMember();
    else
        addMember();
}

void MemberWindow::addMember() {
    if (m_ui->会员编号框->text().trimmed().isEmpty() || m_ui->姓名框->text().isEmpty()) {
        m_context.messages->warning(
            this, kErrorTitle,
            QStringLiteral("会员编号和姓名是必填的，编号可以是字母或数字但不可以重复！！"));
        return;
    }
    const Members::MemberFields fields = formFields();
    const Result<> added =
        Members::AddMember(*m_context.db, fields, m_context.currentOperator, m_context.clock->now());
    if (!added) {
        const QString failed = QStringLiteral("添加会员出错！");
        SayFailure(m_context, this, kPromptTitle,
                   QStringLiteral("添加会员［") + fields.number + QStringLiteral("］"), added.failure(),
                   {FailureText::For(FailureKind::Conflict, Members::MemberCase::Taken,
                                     QStringLiteral("该会员编号已经被使用，请换个编号！")),
                    FailureText::For(FailureKind::Refused, Members::MemberCase::BadAmount, failed,
                                     QMessageBox::Critical),
                    FailureText{FailureKind::Database, -1, failed, QMessageBox::Critical}});
        return;
    }
    // The new member's card is to print, with those of the members added before it whose cards have not
    // been printed from here yet.
    if (m_cardsPrinted) m_cardMembers.clear();
    m_cardsPrinted = false;
    m_cardMembers << fields.number;
    m_ui->打印会员卡按钮->setEnabled(true);
    m_context.messages->information(this, kPromptTitle, QStringLiteral("会员添加成功"));
    const QString proposed = NextProposedNumber(fields.number);
    m_ui->会员编号框->setText(proposed);
    if (m_ui->清除选择框->isChecked()) {
        for (QLineEdit* box : {m_ui->姓名框, m_ui->联系地址框, m_ui->联系号码框, m_ui->有效证件框})
            box->clear();
        m_ui->帐户金额框->setText(QStringLiteral("0"));
    }
    markSaved();
    // Not the 添加 button: one more key there would register the next number under the same name, with
    // the opening amount booked again. Next comes the new member's name, typed over the last one; or a
    // number, when none is proposed (a number of letters stays as it was, and is taken now).
    QLineEdit* next = proposed.isEmpty() || proposed.compare(fields.number, Qt::CaseInsensitive) == 0
                          ? m_ui->会员编号框
                          : m_ui->姓名框;
    next->setFocus(Qt::OtherFocusReason);
    next->selectAll();
}

Members::MemberFields MemberWindow::formFields() const {
    return {number(),
            DatePickers::Picked(m_ui->登记日期框),
            m_ui->姓名框->text(),
            m_ui->姓名拼音框->text(),
            m_ui->姓别组合框->currentText(),
            m_ui->联系号码框->text(),
            m_ui->有效证件框->text(),
            m_ui->联系地址框->text(),
            m_ui->会员类型组合框->currentText(),
            m_ui->帐户金额框->text()};
}

void MemberWindow::saveMember() {
    const Members::MemberFields fields = formFields();
    const Result<> saved =
        Members::SaveMember(*m_context.db, fields, m_context.currentOperator, m_context.clock->now());
    if (!saved) {
        // A member deleted meanwhile, a full disk or a read-only file is told in the program's words.
        const QString failed = QStringLiteral("会员修改不成功！可能是数据库正在被其它程序占用！");
        SayFailure(m_context, this, kErrorTitle,
                   QStringLiteral("修改会员［") + fields.number + QStringLiteral("］"), saved.failure(),
                   {FailureText::For(FailureKind::Refused, Members::MemberCase::BadAmount, failed),
                    FailureText{FailureKind::Database, -1, failed}});
        return;
    }
    Q_EMIT memberListChanged();
    QWidget* under = parentWidget();
    close();
    m_context.messages->information(under, QStringLiteral("提示信息"),
                                    QStringLiteral("会员信息修改成功！恭喜！恭喜！"));
}

void MemberWindow::deleteOrRefund() {
    if (m_mode == Mode::Modify)
        deleteMember();
    else
        openTopUp(true);
}

void MemberWindow::deleteMember() {
    if (!m_context.messages->askYesNo(this, QMessageBox::Warning, kPromptTitle,
                                      QStringLiteral("删除会员后将不可恢复，是否真的要删除？"),
                                      QMessageBox::No))
        return;
    const Result<> deleted = Members::DeleteMember(*m_context.db, number());
    // A member deleted meanwhile (from another window) is gone as asked.
    if (!deleted && !deleted.failedWith(Members::MemberCase::NoSuchMember)) {
        const bool hasRentals = deleted.failedWith(Members::MemberCase::HasRentals);
        SayFailure(m_context, this, hasRentals ? QStringLiteral("提示信息") : kPromptTitle,
                   QStringLiteral("删除会员［") + number() + QStringLiteral("］"), deleted.failure(),
                   {FailureText::For(FailureKind::Conflict, Members::MemberCase::HasRentals,
                                     QStringLiteral("该用户还有帐没结清，不可以删除！"))});
        return;
    }
    Q_EMIT memberListChanged();
    close();
}

void MemberWindow::openTopUp(bool refund) {
    const QString member = number();
    if (member.isEmpty()) {
        m_context.messages->information(
            this, kPromptTitle,
            refund ? QStringLiteral("请先指定要退钱给哪位会员！") : QStringLiteral("请先指定要充值的会员！"));
        m_ui->会员编号框->setFocus();
        return;
    }
    m_context.windows->open(QStringLiteral("TopUpWindow"),
                            member + (refund ? QStringLiteral(" 退钱") : QStringLiteral(" 充值")),
                            [this, member, refund]() -> QWidget* {
                                auto* window = new TopUpWindow(m_context, member, refund, this);
                                // Whether a sum was booked or not, the balance is read again; a sum
                                // booked changes the member's row in the lists too.
                                connect(window, &QDialog::finished, this, &MemberWindow::LookUpMember);
                                connect(window, &TopUpWindow::booked, this, &MemberWindow::memberListChanged);
                                return window;
                            });
}

void MemberWindow::searchMember() {
    SearchWindow search(m_context, SearchWindow::Mode::TopUpMember, this);
    if (m_context.modals->run(&search) != QDialog::Accepted || search.pickedNumber().isEmpty()) return;
    m_ui->会员编号框->setText(search.pickedNumber());
    LookUpMember();
}

void MemberWindow::showTrail() {
    const QString member = number();
    if (member.isEmpty()) {
        m_context.messages->information(this, kPromptTitle, QStringLiteral("请先指定要查看哪位会员的帐户！"));
        m_ui->会员编号框->setFocus();
        return;
    }
    AccountTrailWindow trail(m_context, member, this);
    m_context.modals->run(&trail);
}

void MemberWindow::printCards() {
    if (m_mode != Mode::Add || m_cardMembers.isEmpty()) return;
    LabelWindow cards(m_context, LabelUse::Cards, m_cardMembers, this);
    m_context.modals->run(&cards);
    // Once printed, the next member added starts a new set; until then the same cards can be printed again.
    if (cards.hasPrinted()) m_cardsPrinted = true;
}
