#pragma once

#include <QDialog>
#include <QIcon>
#include <QVector>
#include <memory>

#include "rentals/RentRules.h"

struct AppContext;
class QTreeWidgetItem;
namespace Ui {
class RentalWindow;
}

// The counter (图书租借管理窗口): the operator looks a member up, sees the member's unpaid rentals with
// the rent they have run up, lends books (renting mode) and takes books back while settling their rent
// (settling mode).
class RentalWindow : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Renting, Settling };

    // `modeWord` "租" opens the window for renting, any other word for settling. A member number, when
    // given, is looked up at once (the main list and the reminder open the window for a member).
    RentalWindow(AppContext& context, const QString& modeWord, const QString& memberNumber = QString(),
                 QWidget* parent = nullptr);
    ~RentalWindow() override;

    Mode mode() const { return m_mode; }
    void SetRentalWindowMode(Mode mode);

    // Shows the member typed into 会员编号 with the member's unpaid rentals, then looks the book up again
    // so that its terms follow the member's level. A member number that is not found clears the panel
    // and the list.
    void LookUpRentalMember();
    // Shows the book typed into 图书编号框 with this member's daily rent and deposit for it.
    void LookUpRentalBook();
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
    // The rows of the rental list as their cells and check marks show them.
    QVector<RentalListRow> listRows() const;

protected:
    // Leaving 会员编号 or 图书编号框 looks the number up again, changed or not.
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The member's account does not cover the rent: the member window should open for a top-up.
    void topUpRequested(const QString& memberNumber);
    // 查找会员 or 查找图书 was pressed: the search window should open for a member or a book in stock.
    void memberSearchRequested();
    void bookSearchRequested();

private:
    void setUpList();
    // Puts the book-number row into the panel that is on show, so that it stays visible in both modes.
    void placeBookNumberRow(bool renting);
    void recomputeTotals();
    void rentOut();
    void returnAndSettle();
    void tickAll();
    void untickAll();
    void onRowChanged(QTreeWidgetItem* item, int column);
    void setAllTicks(Qt::CheckState state);
    void clearCommandChoices();
    void clearMemberPanel();
    void loadRentals(const QString& memberNumber);
    PaymentChoice paymentChoice() const;
    void setPaymentChoice(PaymentChoice choice);

    AppContext& m_context;
    const std::unique_ptr<Ui::RentalWindow> m_ui;
    const QIcon m_newBookIcon;
    const QIcon m_oldBookIcon;
    Mode m_mode = Mode::Renting;
    RentalTotals m_totals;
    bool m_lookingUpMember = false;
    bool m_lookingUpBook = false;
};
