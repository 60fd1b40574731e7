#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

#include "members/MemberRecords.h"

struct AppContext;
class QLabel;
class QStatusBar;

namespace Ui {
class MemberWindow;
}  // namespace Ui

// The member window (会员登记窗口): registers members (add mode, modal, open for any number of
// additions), changes or deletes one member (modify mode), and tops up or refunds a member's account
// through TopUpWindow (the top-up modes: from the menu, or from the counter when an account cannot pay a
// return). Modify and the top-up modes list the member's account trail.
class MemberWindow : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Add, Modify, TopUp, RentalTopUp };

    // Add: registering members (the menu's 会员登记); Modify: one member, from the member list; TopUp: the
    // menu's 会员充值; RentalTopUp: the counter's top-up of a member whose account cannot pay. A member
    // number, when given, is looked up at once (modify mode and the counter's top-up open the window for a
    // member).
    MemberWindow(AppContext& context, Mode mode, const QString& memberNumber = QString(),
                 QWidget* parent = nullptr);
    ~MemberWindow() override;

    Mode mode() const { return m_mode; }

    // Shows the member whose number is in 会员编号框 (nothing in add mode or for an empty box); a number
    // that is not found is emptied after a message.
    void LookUpMember();
    // The note on what the chosen level means.
    void ShowMemberLevelNote();
    // `打印会员卡` (add mode, once a member is added): the card window with the members added here since
    // the last cards printed from it, in the order they were added; after a print, the members printed
    // until the next one is added.
    void printCards();

    // Closing: in add mode the proposed number is kept for the next time; in the counter's top-up mode
    // the counter is asked to look its member up again.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the window; with typed input not yet saved (adding or changing), after asking.
    void keyPressEvent(QKeyEvent* event) override;

Q_SIGNALS:
    // A member was changed or deleted, or an account topped up or paid out: the main list should show
    // its current page again.
    void memberListChanged();
    // Leaving RentalTopUp: the counter that asked for the top-up should look its member up again.
    void rentalLookUpRequested();

private:
    void setUpTopUpMode();
    void setUpModifyMode();
    void addOrSave();
    void addMember();
    void saveMember();
    void deleteOrRefund();
    void deleteMember();
    void openTopUp(bool refund);
    void searchMember();
    void showTrail();
    QString number() const;
    // The member as the form holds it, for adding or saving.
    Members::MemberFields formFields() const;
    // What the boxes hold, to tell typed input from what was loaded or last stored.
    QString formState() const;
    void markSaved();

    AppContext& m_context;
    const std::unique_ptr<Ui::MemberWindow> m_ui;
    QStatusBar* m_statusBar = nullptr;  // 状态条1
    QLabel* m_levelNote = nullptr;      // 标签1
    Mode m_mode = Mode::Add;
    bool m_lookingUp = false;
    // formState() when the window opened or last stored a member.
    QString m_savedState;
    QStringList m_cardMembers;    // whose cards 打印会员卡 lists
    bool m_cardsPrinted = false;  // m_cardMembers' cards were printed
};
