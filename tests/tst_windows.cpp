#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QtTest>

#include "gui/WindowOpener.h"
#include "support/ScriptedWindowOpener.h"

using namespace Qt::StringLiterals;

// The opener of the windows that stay open beside the others: one window per kind and record.
class TestWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneWindowPerKindAndRecord();
    void closedWindowIsForgotten();
    void modalFormOpensNotModal();
    void scriptedOpenerTakesItsWindowsAlong();

private:
    // A factory of top-level windows owned by `m_owner`, counting what it makes.
    WindowOpener::Make window(const QString& name) {
        return [this, name] {
            ++m_made;
            auto* made = new QWidget(&m_owner, Qt::Window);
            made->setObjectName(name);
            return made;
        };
    }

    QWidget m_owner;
    int m_made = 0;
};

void TestWindows::oneWindowPerKindAndRecord() {
    ShowingWindowOpener opener;
    m_made = 0;
    QWidget* m1 = opener.open(u"RentalWindow"_s, u"M1"_s, window(u"m1"_s));
    QVERIFY(m1);
    QVERIFY(m1->isVisible());
    QVERIFY(m1->testAttribute(Qt::WA_DeleteOnClose));
    QWidget* m2 = opener.open(u"RentalWindow"_s, u"M2"_s, window(u"m2"_s));
    QWidget* topUp = opener.open(u"TopUpWindow"_s, QString(), window(u"top-up"_s));
    QWidget* otherKind = opener.open(u"MemberWindow"_s, u"M1"_s, window(u"member"_s));
    QCOMPARE(m_made, 4);
    QCOMPARE((QSet<QWidget*>{m1, m2, topUp, otherKind}).size(), 4);
    QVERIFY(QTest::qWaitForWindowActive(otherKind));

    // Asked again, the open window comes forward and nothing new is made; an empty record is a key too.
    QCOMPARE(opener.open(u"RentalWindow"_s, u"M1"_s, window(u"again"_s)), m1);
    QVERIFY(QTest::qWaitForWindowActive(m1));
    QCOMPARE(opener.open(u"TopUpWindow"_s, QString(), window(u"again"_s)), topUp);
    QCOMPARE(m_made, 4);
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M2"_s), m2);
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M3"_s), nullptr);

    // A window hidden behind the others by being minimized comes back too.
    m2->showMinimized();
    QCOMPARE(opener.open(u"RentalWindow"_s, u"M2"_s, window(u"again"_s)), m2);
    QVERIFY(!(m2->windowState() & Qt::WindowMinimized));
    QCOMPARE(m_made, 4);
    qDeleteAll(m_owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TestWindows::closedWindowIsForgotten() {
    ShowingWindowOpener opener;
    m_made = 0;
    QPointer<QWidget> closed = opener.open(u"RentalWindow"_s, u"M1"_s, window(u"first"_s));
    QVERIFY(closed->close());
    // Gone at once, though deleted only a moment later: asking again makes a new window.
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M1"_s), nullptr);
    QWidget* second = opener.open(u"RentalWindow"_s, u"M1"_s, window(u"second"_s));
    QCOMPARE(m_made, 2);
    QVERIFY(second != closed);
    QTRY_VERIFY(closed.isNull());
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M1"_s), second);

    // A window deleted by its owner is forgotten too.
    delete second;
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M1"_s), nullptr);
    QVERIFY(opener.open(u"RentalWindow"_s, u"M1"_s, window(u"third"_s)));
    QCOMPARE(m_made, 3);
    qDeleteAll(m_owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));

    // A factory that makes nothing opens nothing.
    QCOMPARE(opener.open(u"RentalWindow"_s, u"M9"_s, [] { return nullptr; }), nullptr);
    QCOMPARE(opener.openWindow(u"RentalWindow"_s, u"M9"_s), nullptr);
}

void TestWindows::modalFormOpensNotModal() {
    // A form saved as modal still opens beside the others: the operator can go on using the list.
    ShowingWindowOpener opener;
    QPointer<QDialog> dialog = new QDialog(&m_owner);
    dialog->setModal(true);
    QCOMPARE(opener.open(u"RentalWindow"_s, u"M1"_s, [&] { return dialog.data(); }), dialog.data());
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    delete dialog;
}

void TestWindows::scriptedOpenerTakesItsWindowsAlong() {
    QPointer<QWidget> left;
    {
        ScriptedWindowOpener opener;
        opener.open(u"TopUpWindow"_s, u"M1"_s, [] {
            auto* made = new QWidget;
            made->setObjectName(u"TopUpWindow"_s);
            return made;
        });
        left = opener.last();
        QVERIFY(left);
        QCOMPARE(opener.opened().first().objectName, u"TopUpWindow"_s);
    }
    QVERIFY(left.isNull());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
