#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "data/Database.h"
#include "gui/TextGuard.h"
#include "support/TestShop.h"

using namespace Qt::Literals::StringLiterals;

// Half a character (a lone surrogate) never reaches the database as "?": the box takes it out and says so;
// whole characters outside the basic plane stay.
class TestTextGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void takesOutHalfCharacters_data();
    void takesOutHalfCharacters();
    void pasteIntoABoxIsRefusedAtTheBox();
};

void TestTextGuard::takesOutHalfCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("whole");
    const QChar high(0xD840), low(0xDC00);  // 𠀀 (U+20000) is high + low
    QTest::newRow("平常的字") << u"张三"_s << u"张三"_s;
    QTest::newRow("整个的扩展字") << (u"李"_s + high + low) << (u"李"_s + high + low);
    QTest::newRow("单个高位") << (u"王"_s + high + u"五"_s) << u"王五"_s;
    QTest::newRow("单个低位在前") << (QString(low) + u"赵"_s) << u"赵"_s;
    QTest::newRow("两个高位再一个整字") << (QString(high) + high + low) << (QString(high) + low);
    QTest::newRow("结尾的高位") << (u"abc"_s + high) << u"abc"_s;
}

void TestTextGuard::takesOutHalfCharacters() {
    QFETCH(QString, text);
    QFETCH(QString, whole);
    QCOMPARE(TextGuard::WithoutHalfCharacters(text), whole);
}

void TestTextGuard::pasteIntoABoxIsRefusedAtTheBox() {
    TestShop shop;
    TextGuard guard(shop.messages());
    QWidget window;
    auto* name = new QLineEdit(&window);
    auto* note = new QPlainTextEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(name);
    layout->addWidget(note);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString seen;
    connect(name, &QLineEdit::textChanged, &window, [&seen](const QString& text) { seen = text; });

    // The box that takes the focus is watched without being named.
    window.activateWindow();
    name->setFocus();
    QTRY_VERIFY(name->property("qinglanTextGuard").toBool());

    shop.messages().expect(QMessageBox::Warning, TextGuard::kMessage);
    QApplication::clipboard()->setText(u"孙"_s + QChar(0xD83D) + u"七"_s);
    name->paste();  // a user's paste: textEdited
    QTRY_COMPARE(name->text(), u"孙七"_s);
    QCOMPARE(seen, u"孙七"_s);  // the window's own handlers see what the box holds
    // What the box holds now is stored and read back as it is, with no "?" in it.
    QVERIFY(shop.addMember(u"0001"_s, name->text()) > 0);
    const ResultSet stored = shop.db().Query(u"SELECT hyxm FROM hyk WHERE hyid = ?"_s, {u"0001"_s});
    QCOMPARE(stored.FieldText(1), u"孙七"_s);

    // The program's own texts are left alone.
    name->setText(u"程序"_s + QChar(0xDC00));
    QCOMPARE(name->text().size(), 3);

    guard.watch(note);
    shop.messages().expect(QMessageBox::Warning, TextGuard::kMessage);
    note->insertPlainText(u"备注"_s + QChar(0xD800));
    QCOMPARE(note->toPlainText(), u"备注"_s);

    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

QTEST_MAIN(TestTextGuard)
#include "tst_textguard.moc"
