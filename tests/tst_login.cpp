/*
 * Qt Test cases that drive LoginWindow only through its named controls, found with WindowDriver.
 * TestShop supplies the database, the context and scripted message boxes, and it also supplies a
 * time setter. Each message a step should raise is queued on shop.messages() before the click that
 * shows it. Most tests end by asking the shop whether those seams were satisfied and print its
 * problems if not. The cases cover logging in each mode, wrong passwords, the modal loop, password
 * changes by owner and employee, refused closing, clock adjustment and tab order.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include "app/OperatorAccounts.h"
#include "app/gui/LoginWindow.h"
#include "gui/MessageBoxes.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;

namespace {

// Each lookup builds a throwaway WindowDriver on the window; as the tab-order test relies on, a
// missing control ends the run, so a bare call works as a presence check.
template <typename T>
T* control(QWidget* window, const QString& name) {
    return WindowDriver(window).find<T>(name);
}

// Chooses an operator, types a password and presses the login button.
void tryLogin(LoginWindow& login, int operatorIndex, const QString& password) {
    // The operator is chosen before the password is typed, so the press always checks the chosen
    // operator's password.
    WindowDriver driver(&login);
    driver.find<QComboBox>(u"组合框1"_s)->setCurrentIndex(operatorIndex);
    driver.find<QLineEdit>(u"口令框"_s)->setText(password);
    driver.press(u"登录"_s);
}

// Shared by the queued expectations and by the probe's recorded texts, so both compare against the
// same wording.
const QString kWrongPassword = u"密码不对，注意大小写，请重新输入！！"_s;

// Answers every message with OK and notes whether the window behind it was still always on top.
class OnTopProbe final : public MessageBoxes {
public:
    // Reads the stay-on-top flag from the parent's top-level native window; a null parent or a
    // window without a handle counts as not on top. Returning Ok at once means no box ever blocks
    // the modal loop.
    Button show(QWidget* parent, Icon, const QString&, const QString& text, Buttons, Button) override {
        texts << text;
        QWindow* window = parent ? parent->window()->windowHandle() : nullptr;
        onTopWhileShown << (window && window->flags().testFlag(Qt::WindowStaysOnTopHint));
        return QMessageBox::Ok;
    }
    // Parallel to onTopWhileShown: one entry per message shown, in order.
    QStringList texts;
    QList<bool> onTopWhileShown;
};

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyPasswordsLetEitherOperatorIn_data();
    void emptyPasswordsLetEitherOperatorIn();
    void wrongPasswordKeepsOperatorAndEmptiesBox();
    void wrongPasswordKeepsTheModalLoginOpen();
    void enterInPasswordBoxLogsIn();
    void passwordChangeForOwnerAndEmployee();
    void cancelAndSystemClose();
    void clockAdjustment();
    void namedControlsAndTabOrder_data();
    void namedControlsAndTabOrder();
};

// Index 0 is the owner and 1 the employee; a fresh shop leaves both passwords empty, so an empty
// password must let either in.
void TestLogin::emptyPasswordsLetEitherOperatorIn_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("老板") << 0 << u"书店老板"_s;
    QTest::newRow("员工") << 1 << u"书店员工"_s;
}

void TestLogin::emptyPasswordsLetEitherOperatorIn() {
    QFETCH(int, index);
    QFETCH(QString, name);
    TestShop shop;
    LoginWindow login(shop.context(), LoginMode::Startup);
    QSignalSpy loggedIn(&login, &LoginWindow::loggedIn);
    login.show();
    tryLogin(login, index, QString());
    QCOMPARE(loggedIn.count(), 1);
    QCOMPARE(shop.context().currentOperator, name);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(!login.isVisible());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// Only the owner gets a password, and the current operator is set to the employee so that a failed
// attempt can be seen not to switch operators.
void TestLogin::wrongPasswordKeepsOperatorAndEmptiesBox() {
    TestShop shop;
    QVERIFY(ChangeOperatorPassword(shop.db(), u"书店老板"_s, u"Abc"_s));
    shop.context().currentOperator = u"书店员工"_s;
    for (LoginMode mode : {LoginMode::Startup, LoginMode::LogInAgain, LoginMode::FromTray}) {
        LoginWindow login(shop.context(), mode);
        QSignalSpy loggedIn(&login, &LoginWindow::loggedIn);
        login.show();
        // Wrong in case, with a trailing space, or empty: the match is exact and case-sensitive,
        // and an empty password stops working once one is set.
        for (const QString& wrong : {u"abc"_s, u"ABC"_s, u"Abc "_s, QString()}) {
            shop.messages().expect(QMessageBox::Warning, kWrongPassword, QMessageBox::Ok, u"出错信息"_s);
            tryLogin(login, 0, wrong);
            QCOMPARE(control<QLineEdit>(&login, u"口令框"_s)->text(), QString());
            QVERIFY(login.isVisible());
        }
        QCOMPARE(shop.messages().shown().last().icon, QMessageBox::Warning);
        QCOMPARE(loggedIn.count(), 0);
        QCOMPARE(shop.context().currentOperator, u"书店员工"_s);
        tryLogin(login, 0, u"Abc"_s);
        QCOMPARE(loggedIn.count(), 1);
        QCOMPARE(shop.context().currentOperator, u"书店老板"_s);
        // Reset so the next mode again starts from the employee and the switch to the owner stays
        // visible.
        shop.context().currentOperator = u"书店员工"_s;
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestLogin::wrongPasswordKeepsTheModalLoginOpen() {
    // At start-up and on a new login the window runs in its own modal loop: the message box, with
    // the window's always-on-top switched off around it, must not end that loop.
    TestShop shop;
    QVERIFY(ChangeOperatorPassword(shop.db(), u"书店老板"_s, u"Abc"_s));
    OnTopProbe probe;
    // The probe replaces the scripted boxes, so no expectations are queued and the seams are not
    // checked here.
    shop.context().messages = &probe;
    LoginWindow login(shop.context(), LoginMode::Startup);
    QSignalSpy loggedIn(&login, &LoginWindow::loggedIn);
    bool openAfterWrongPassword = false;
    bool onTopAfterMessage = false;
    // A zero-delay timer fires only once exec() has started its own loop; the nested one runs
    // after the probe has answered, to see the window still open and its on-top flag restored.
    QTimer::singleShot(0, &login, [&] {
        tryLogin(login, 0, u"abc"_s);
        QTimer::singleShot(0, &login, [&] {
            openAfterWrongPassword = login.isVisible();
            onTopAfterMessage = login.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            tryLogin(login, 0, u"Abc"_s);
        });
    });
    // If the loop never ends on its own, done(-1) makes the result -1, so the Accepted check fails
    // instead of hanging.
    QTimer::singleShot(10000, &login, [&] { login.done(-1); });  // never hang the test run
    const int result = login.exec();
    QVERIFY(openAfterWrongPassword);
    QCOMPARE(probe.texts, QStringList{kWrongPassword});
    // The single message was shown while the login window was not on top.
    QCOMPARE(probe.onTopWhileShown, QList<bool>{false});
    QVERIFY(onTopAfterMessage);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(loggedIn.count(), 1);
}

void TestLogin::enterInPasswordBoxLogsIn() {
    TestShop shop;
    LoginWindow login(shop.context(), LoginMode::Startup);
    QSignalSpy loggedIn(&login, &LoginWindow::loggedIn);
    login.show();
    // The window must be active before a focus widget exists; the password box is expected to hold
    // the first focus.
    login.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&login));
    auto* password = control<QLineEdit>(&login, u"口令框"_s);
    QCOMPARE(QApplication::focusWidget(), password);
    // Return with the fresh shop's empty password is enough to log in.
    QTest::keyClick(password, Qt::Key_Return);
    QCOMPARE(loggedIn.count(), 1);
}

void TestLogin::passwordChangeForOwnerAndEmployee() {
    TestShop shop;
    // The employee may change only the employee's password.
    shop.context().currentOperator = u"书店员工"_s;
    {
        LoginWindow change(shop.context(), LoginMode::ChangePassword);
        change.show();
        // In the change layout the operator box is locked to the current operator, the
        // confirmation box appears, the date picker hides and the login button reads 修改.
        auto* choice = control<QComboBox>(&change, u"组合框1"_s);
        QCOMPARE(choice->currentText(), u"书店员工"_s);
        QVERIFY(!choice->isEnabled());
        QVERIFY(control<QLineEdit>(&change, u"口令框1"_s)->isVisible());
        QVERIFY(!control<QDateEdit>(&change, u"日期框1"_s)->isVisible());
        QCOMPARE(control<QPushButton>(&change, u"登录"_s)->text(), u"修改"_s);

        control<QLineEdit>(&change, u"口令框"_s)->setText(u"Secret1"_s);
        // Differs only in case, so the change is refused; afterwards only the confirmation is
        // emptied, and the next step relies on 口令框 still holding Secret1.
        control<QLineEdit>(&change, u"口令框1"_s)->setText(u"secret1"_s);
        shop.messages().expect(QMessageBox::Information, u"口令验证出错，请注意大小写，再填一次！"_s,
                               QMessageBox::Ok, u"提示信息："_s);
        QTest::mouseClick(control<QPushButton>(&change, u"登录"_s), Qt::LeftButton);
        QVERIFY(change.isVisible());
        QCOMPARE(control<QLineEdit>(&change, u"口令框1"_s)->text(), QString());

        control<QLineEdit>(&change, u"口令框1"_s)->setText(u"Secret1"_s);
        shop.messages().expect(QMessageBox::Information, u"密码修改成功，请一定要记住！！"_s, QMessageBox::Ok,
                               u"提示信息："_s);
        QTest::mouseClick(control<QPushButton>(&change, u"登录"_s), Qt::LeftButton);
        QVERIFY(!change.isVisible());
    }
    // Id 2 is the employee and id 1 the owner, whose empty password must be untouched.
    QVERIFY(CheckOperatorPassword(shop.db(), 2, u"Secret1"_s));
    QVERIFY(!CheckOperatorPassword(shop.db(), 2, QString()));
    QVERIFY(CheckOperatorPassword(shop.db(), 1, QString()));

    // The owner can change the employee's password without knowing it.
    shop.context().currentOperator = u"书店老板"_s;
    {
        LoginWindow change(shop.context(), LoginMode::ChangePassword);
        auto* choice = control<QComboBox>(&change, u"组合框1"_s);
        QVERIFY(choice->isEnabled());
        choice->setCurrentIndex(1);
        control<QLineEdit>(&change, u"口令框"_s)->setText(u"new"_s);
        control<QLineEdit>(&change, u"口令框1"_s)->setText(u"new"_s);
        shop.messages().expect(QMessageBox::Information, u"密码修改成功，请一定要记住！！"_s);
        QTest::mouseClick(control<QPushButton>(&change, u"登录"_s), Qt::LeftButton);
    }
    QVERIFY(CheckOperatorPassword(shop.db(), 2, u"new"_s));
    // Reads the stored yfmm column to show that the plain text new is not kept in the database.
    const QString stored = shop.db().Query(u"SELECT yfmm FROM yfk WHERE id = 2"_s).ReadField(1).toString();
    QVERIFY(!stored.contains(u"new"_s));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestLogin::cancelAndSystemClose() {
    TestShop shop;
    shop.context().currentOperator = u"书店老板"_s;
    LoginWindow login(shop.context(), LoginMode::LogInAgain);
    QSignalSpy cancelled(&login, &LoginWindow::cancelled);
    login.show();
    // The title-bar close and Escape are both ignored; only 退出 rejects, emits cancelled once and
    // keeps the current operator.
    login.close();  // the title-bar close and Alt+F4 are refused
    QVERIFY(login.isVisible());
    QTest::keyClick(&login, Qt::Key_Escape);
    QVERIFY(login.isVisible());
    QTest::mouseClick(control<QPushButton>(&login, u"退出"_s), Qt::LeftButton);
    QVERIFY(!login.isVisible());
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QCOMPARE(shop.context().currentOperator, u"书店老板"_s);
}

void TestLogin::clockAdjustment() {
    // The shop's date seeds the date picker, so it starts at 2026-03-10.
    TestShop shop(QDate(2026, 3, 10));
    LoginWindow login(shop.context(), LoginMode::Startup);
    auto* date = control<QDateEdit>(&login, u"日期框1"_s);
    QCOMPARE(date->date(), QDate(2026, 3, 10));
    date->setDate(QDate(2005, 3, 7));
    // The notice formats the requested date as yyyy年MM月dd日, so 2005-03-07 becomes 2005年03月07日.
    shop.messages().expect(QMessageBox::Information, u"系统时间已调整为：2005年03月07日"_s, QMessageBox::Ok,
                           u"提示信息："_s);
    QTest::mouseClick(control<QPushButton>(&login, u"按钮1"_s), Qt::LeftButton);
    QCOMPARE(shop.timeSetter().requested().date(), QDate(2005, 3, 7));

    // A refusal by the system is silent.
    shop.timeSetter().setAccept(false);
    QTest::mouseClick(control<QPushButton>(&login, u"按钮1"_s), Qt::LeftButton);
    QCOMPARE(shop.timeSetter().calls(), 2);

    // The button is there in the password-change layout too, with the date picker's date.
    shop.timeSetter().setAccept(true);
    // The date picker is hidden in this layout but still holds the shop's date, which is what the
    // button requests.
    LoginWindow change(shop.context(), LoginMode::ChangePassword);
    change.show();
    auto* adjust = control<QPushButton>(&change, u"按钮1"_s);
    QVERIFY(adjust->isVisible());
    shop.messages().expect(QMessageBox::Information, u"系统时间已调整为：2026年03月10日"_s, QMessageBox::Ok,
                           u"提示信息："_s);
    QTest::mouseClick(adjust, Qt::LeftButton);
    QCOMPARE(shop.timeSetter().calls(), 3);
    QCOMPARE(shop.timeSetter().requested().date(), QDate(2026, 3, 10));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestLogin::namedControlsAndTabOrder_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QStringList>("tabOrder");
    // The sign-in layouts share one order, and the tray mode follows the startup layout.
    const QStringList login = {u"组合框1"_s, u"口令框"_s, u"日期框1"_s, u"按钮1"_s, u"登录"_s, u"退出"_s};
    QTest::newRow("登录") << int(LoginMode::Startup) << QString() << login;
    QTest::newRow("显示") << int(LoginMode::FromTray) << u"书店员工"_s << login;
    // The confirmation follows the new password; the employee's own name cannot be changed.
    QTest::newRow("修改 老板") << int(LoginMode::ChangePassword) << u"书店老板"_s
                               << QStringList{u"组合框1"_s, u"口令框"_s, u"口令框1"_s,
                                              u"按钮1"_s,   u"登录"_s,   u"退出"_s};
    // The employee's operator box is disabled, so Tab skips it and the order starts at the
    // password box.
    QTest::newRow("修改 员工") << int(LoginMode::ChangePassword) << u"书店员工"_s
                               << QStringList{u"口令框"_s, u"口令框1"_s, u"按钮1"_s, u"登录"_s, u"退出"_s};
}

void TestLogin::namedControlsAndTabOrder() {
    QFETCH(int, mode);
    QFETCH(QString, operatorName);
    QFETCH(QStringList, tabOrder);
    TestShop shop;
    shop.context().currentOperator = operatorName;
    LoginWindow login(shop.context(), LoginMode(mode));
    // These labels are looked up only to prove that they exist.
    for (const QString& label : {u"透明标签1"_s, u"透明标签2"_s, u"透明标签3"_s, u"透明标签4"_s, u"标签1"_s})
        control<QLabel>(&login, label);  // a missing control ends the run
    control<QLineEdit>(&login, u"口令框1"_s);
    login.show();
    login.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&login));

    // Tab visits what the operator types into or presses, in this order, and comes round again (in
    // the date picker it steps through year, month and day first).
    auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        while (widget && (widget->objectName().isEmpty() || widget->objectName().startsWith(u"qt_"_s)))
            widget = widget->parentWidget();
        return widget ? widget->objectName() : QString();
    };
    control<QWidget>(&login, tabOrder.first())->setFocus(Qt::TabFocusReason);
    QStringList visited{focused()};
    // At most 20 presses guard against focus never coming round. Repeats of the last name are
    // skipped, so several steps inside the date picker count once. The loop stops once one more
    // name than the order holds has been seen, for example 7 names for the owner's 6-entry change
    // layout.
    for (int step = 0; step < 20 && visited.size() <= tabOrder.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (focused() != visited.last()) visited << focused();
    }
    QCOMPARE(visited, tabOrder + QStringList{tabOrder.first()});
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
