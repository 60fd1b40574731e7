#pragma once

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QVector>
#include <memory>
#include <optional>

#include "rentals/Receipt.h"
#include "rentals/RentRules.h"
#include "rentals/RentalCounter.h"

struct AppContext;
class ResultSet;
class QAbstractButton;
class QLineEdit;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QStatusBar;
class QTreeView;
class RentalListModel;

namespace Ui {
class RentalWindow;
}  // namespace Ui

// The counter (图书租借管理窗口): the operator looks a member up, sees the member's unpaid rentals with
// the rent they have run up, lends books (renting mode) and takes books back while settling their rent
// (settling mode).
class RentalWindow : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Renting, Settling };

    // Opens in this mode. A member number, when given, is looked up at once (the main list and the
    // reminder open the window for a member, to settle).
    RentalWindow(AppContext& context, Mode mode, const QString& memberNumber = QString(),
                 QWidget* parent = nullptr);
    ~RentalWindow() override;

    Mode mode() const { return m_mode; }
    void SetRentalWindowMode(Mode mode);

    // Shows the member typed into 会员编号 with the member's unpaid rentals, then looks the book up again
    // so that its terms follow the member's level. A member number that is not found clears the panel
    // and the list. The member shown looked up again (after a rental, a top-up, or passing through the
    // box) keeps the rows ticked so far. The totals are recomputed for the list on show. True when the
    // member was found.
    bool LookUpRentalMember();
    // Shows the book typed into 图书编号框 with this member's daily rent and deposit for it. True when
    // the book was found and is not out.
    bool LookUpRentalBook();
    void ClearRentalBookPanel();
    // A number picked in the search window: put into 会员编号 or 图书编号框 and looked up as if typed.
    void LookUpPickedMember(const QString& number);
    void LookUpPickedBook(const QString& number);

    // The clock of the main window writes the date and time here every second.
    void showClockText(const QString& text);
    // The text of part 0 (operator) or part 1 (clock) of the status bar.
    QString statusText(int part) const;

    // The selections and totals of the last recompute of the ticked rows.
    const RentalTotals& totals() const { return m_totals; }
    // The rentals the list shows, in its order, with their ticks.
    const QVector<RentalListRow>& listRows() const;

    // The slip of the last rental or return made in this window, printed or not; none before the first.
    const std::optional<Receipt>& lastReceipt() const { return m_lastReceipt; }
    // Ctrl+P: prints the last slip again, or says there is none yet.
    void reprintLastSlip();

protected:
    // Leaving 会员编号 or 图书编号框 looks the number up again, changed or not, unless it was looked up
    // since the box was entered and nothing was typed since (Enter, then leaving, looks up once). In
    // settling mode leaving 图书编号框 looks nothing up, and in renting mode a book that is out is passed
    // over without a word: a book is taken back on Enter only. Enter on a push button presses it.
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The member's account does not cover the rent: the member window should open for a top-up.
    void topUpRequested(const QString& memberNumber);
    // 查找会员 or 查找图书 was pressed: the search window should open for a member or a book in stock.
    void memberSearchRequested();
    void bookSearchRequested();

private:
    void setUpList();
    // The function keys of the buttons, in their tooltips and the status bar.
    void setUpKeys();
    // Enter in 会员编号: a member found moves the focus on to 图书编号框.
    void onMemberEntered();
    // What a book number scanned into 图书编号框 came to.
    enum class BookScan { TakenBack, ForRenting, Refused };
    // Enter in 图书编号框, in either mode: a book out to the member shown is ticked for the return and
    // the keyboard stays in the box; a book that can be lent is shown for renting with the focus on
    // 租借确认; anything else is refused with a message and changes nothing.
    void onBookEntered();
    BookScan scanBook();
    // A book out on this rental (id, member, book number): its row is ticked, showing its member first
    // when none is shown. A book of another member than the one shown is refused.
    BookScan takeBack(const ResultSet& rental);
    // The member's row of a rental of this book that came back with its rent still owed.
    bool owedOnList(const QString& bookNumber) const;
    // The book look-up; `quietWhenOut` passes over a book that is out without a word, emptying the
    // panel but keeping the number (leaving the box, or looking the member up again).
    bool lookUpBookForRenting(bool quietWhenOut);
    // A book look-up that could not run: says so, empties the panel and keeps the number.
    void bookLookUpFailed(const QString& number, const Failure& failure);
    // Says a look-up that could not run, with the kind of failure of the database's last statement.
    void sayLookUpFailed(const QString& doing, const Failure& failure);
    // Ticks the row of this rental; false when the list has no such row.
    bool tickRental(qint64 rentalId);
    // The rows ticked, by rental id, with the return state they were ticked in.
    QHash<qint64, QString> tickedRentals() const;
    // A function key: the number typed into the box the focus is in is looked up first, as leaving the
    // box to press the button would, then the button is pressed.
    void pressByKey(QAbstractButton* button);
    // F6: settles the rows ticked, whatever the mode; with nothing ticked in renting mode it only
    // switches to settling.
    void settleByKey();
    // Looks the number in the box the focus is in up, when it has not been since it was typed.
    void lookUpTypedNumber();
    // Puts the focus into a number box with its text selected, so that the next scan replaces it.
    void focusNumberBox(QLineEdit* box);
    // Where the keyboard goes when the mode changes or a member is shown: the book box, or the member
    // box when there is no member to lend to.
    void focusNextNumberBox();
    // Puts the book-number row into the panel that is on show, so that it stays visible in both modes.
    void placeBookNumberRow(bool renting);
    void recomputeTotals();
    void rentOut();
    void returnAndSettle();
    void tickAll();
    void untickAll();
    // The operator ticked or unticked a row.
    void onRowTicked();
    void setAllTicks(bool on);
    void clearCommandChoices();
    void clearMemberPanel();
    // Fills the list with the member's rentals; a rental in `ticked` (by id, with the return state it
    // was ticked in) is ticked again while it is still in that state.
    void loadRentals(const QString& memberNumber, const QHash<qint64, QString>& ticked);
    PaymentChoice paymentChoice() const;
    void setPaymentChoice(PaymentChoice choice);
    // After a transaction: keeps its slip, read from the database, and prints it when 打印小票 is on.
    // `what` names the transaction ("租借", "结帐") in a message when the slip cannot be made or printed;
    // the transaction stands either way.
    void takeSlip(const Result<Receipt>& read, const QString& what);
    void printSlip(const Receipt& receipt, const QString& what);
    // The slip's head: the transaction's time as recorded, not the time of printing.
    ReceiptHead receiptHead(const QDateTime& when) const;
    // What a return paid from the account did, for the member.
    QString accountSettledText(const RentalCounter::Settlement& settled) const;

    AppContext& m_context;
    const std::unique_ptr<Ui::RentalWindow> m_ui;
    QTreeView* m_rentalList = nullptr;         // 超级列表框1
    QStatusBar* m_statusBar = nullptr;         // 状态条1
    QComboBox* m_bookTypeBox = nullptr;        // 组合框1
    QHBoxLayout* m_rentingBookRow = nullptr;   // 图书编号位置1
    QHBoxLayout* m_settlingBookRow = nullptr;  // 图书编号位置2
    QLabel* m_balanceCaption = nullptr;        // 可变标签1
    QGroupBox* m_termsGroup = nullptr;         // 分组框5
    const QIcon m_newBookIcon;
    const QIcon m_oldBookIcon;
    Mode m_mode = Mode::Renting;
    RentalTotals m_totals;
    // The rentals of the member shown, one for each row of 超级列表框1 and in its order: the totals and
    // the settlement are computed from these, never from the cells' texts.
    RentalListModel* m_rows = nullptr;
    std::optional<Failure> m_titleFailure;  // a title read that failed, to be told
    bool m_lookingUpMember = false;
    bool m_lookingUpBook = false;
    // The box's text has been looked up since the focus entered the box and nothing was typed since.
    bool m_memberLookedUp = false;
    bool m_bookLookedUp = false;
    // The member whose panel and rentals are shown, as stored; empty when none is.
    QString m_shownMember;
    // The book number whose terms the book panel shows; empty when it shows none.
    QString m_bookOnPanel;
    std::optional<Receipt> m_lastReceipt;
};
