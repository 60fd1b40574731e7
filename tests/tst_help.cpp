/*
 * Tests the manual built into the program and the help window that shows it. HelpPages supplies
 * the page list, each page's Markdown text and its picture names; HelpDesk chooses a page for the
 * window that has focus, opens help.chm through a viewer callback when that file exists and the
 * viewer accepts it, and otherwise shows a HelpWindow. HelpWindow keeps the current page, a back
 * and forward history, a search that swaps the contents list for a results list, and picture
 * widths that fit the page. Each test builds its own TestShop, HelpDesk or HelpWindow, so no state
 * carries from one test to the next.
 */
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "accounts/gui/DayTakingsWindow.h"
#include "accounts/gui/ProfitWindow.h"
#include "accounts/gui/SettingsWindow.h"
#include "app/gui/ImportWindow.h"
#include "app/gui/LoginWindow.h"
#include "app/gui/MainWindow.h"
#include "catalogue/gui/BookTypeWindow.h"
#include "catalogue/gui/BookWindow.h"
#include "catalogue/gui/StockTakingWindow.h"
#include "data/Database.h"
#include "gui/HelpDesk.h"
#include "gui/HelpPages.h"
#include "gui/HelpWindow.h"
#include "gui/LabelWindow.h"
#include "members/gui/AccountTrailWindow.h"
#include "members/gui/MemberWindow.h"
#include "members/gui/SearchWindow.h"
#include "members/gui/TopUpWindow.h"
#include "rentals/gui/ReminderWindow.h"
#include "rentals/gui/RentalWindow.h"
#include "support/TestShop.h"

using namespace Qt::StringLiterals;

// The manual built into the program and the help window that shows it: every page there with its
// pictures, F1 in each kind of window landing on that window's page, the search, help.chm first.
class TestHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyPageHasItsPicturesAndItsLinksLead();
    void eachWindowKindOpensItsPage();
    void f1InTheMainAndRentalWindows();
    void searchFindsThePagesHoldingAWord();
    void backAndForward();
    void picturesFitThePageWidth();
    void chmGoesFirstWhenItsViewerTakesIt();
    void overAModalWindowTheHelpBelongsToIt();
    void escapeClosesOnlyTheHelpWindow();
};

namespace {

// Returns one message for each problem on a page: one if HelpPages lists no pictures for it, and
// one for each listed picture that QImage cannot load. An empty list means the page passes.
QStringList pictureProblems(const QString& file) {
    QStringList problems;
    const QStringList pictures = HelpPages::Pictures(file);
    if (pictures.isEmpty()) problems << file + u": no picture"_s;
    for (const QString& picture : pictures) {
        // The picture name is appended directly to the folder given by HelpPages::kFolder. A null
        // QImage means the file could not be read or decoded.
        const QImage image(QString::fromUtf16(HelpPages::kFolder) + picture);
        if (image.isNull()) problems << file + u": picture "_s + picture + u" missing"_s;
    }
    return problems;
}

}  // namespace

void TestHelp::everyPageHasItsPicturesAndItsLinksLead() {
    const QList<HelpPages::Page> pages = HelpPages::All();
    // The loops below depend on index.md coming first, because every other page is checked against
    // its contents.
    QVERIFY(pages.size() >= 12);
    QCOMPARE(pages.first().file, u"index.md"_s);
    QStringList files;
    for (const HelpPages::Page& page : pages) files << page.file;

    QStringList problems;
    // The lookbehind (?<!!) skips Markdown image syntax, so only real links are matched. Group 1
    // is the target, up to the first ')' or whitespace. For example, "[租书](05-rentals.md)" yields
    // "05-rentals.md", while "![图](pictures/rental.png)" is not matched. A target must equal a
    // page's file name exactly.
    static const QRegularExpression link(u"(?<!!)\\[[^\\]]*\\]\\(([^)\\s]+)\\)"_s);
    for (const HelpPages::Page& page : pages) {
        // A page whose title is just its file name is reported as having no heading.
        if (page.title == page.file) problems << page.file + u": no heading"_s;
        problems << pictureProblems(page.file);
        for (const QRegularExpressionMatch& m : link.globalMatch(HelpPages::Text(page.file))) {
            if (!files.contains(m.captured(1))) problems << page.file + u": link to "_s + m.captured(1);
        }
    }
    // Every page is in the contents of the first page.
    const QString contents = HelpPages::Text(u"index.md"_s);
    // mid(1) skips index.md itself. Every other page must appear in the index text as "(file)",
    // which is the target part of a Markdown link.
    for (const QString& file : files.mid(1)) {
        if (!contents.contains(u"("_s + file + u")"_s)) problems << file + u": not in the contents"_s;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_s)));

    QVERIFY(HelpPages::Text(u"no-such-page.md"_s).isEmpty());
    // A path leading out of the manual's folder yields no text, the same result as an unknown page
    // name.
    QVERIFY(HelpPages::Text(u"../resources/resources.qrc"_s).isEmpty());
}

void TestHelp::eachWindowKindOpensItsPage() {
    TestShop shop;
    QVERIFY(shop.addMember(u"M1"_s, u"张三"_s) > 0);
    QVERIFY(shop.addBook(u"B1"_s, u"天龙八部"_s) > 0);
    QVERIFY(shop.addRental(u"M1"_s, u"B1"_s, QDate(2026, 1, 1)) > 0);
    AppContext& ctx = shop.context();

    // Each entry holds a label used in failure messages, a factory for one kind of window, and the
    // page that F1 is expected to open for it.
    struct Kind {
        const char* name;
        std::function<QWidget*()> make;
        QString page;
    };
    const QList<Kind> kinds = {
        {"main window", [&] { return new MainWindow(ctx); }, u"02-main.md"_s},
        {"rental window", [&] { return new RentalWindow(ctx, RentalWindow::Mode::Renting); },
         u"05-rentals.md"_s},
        {"book window", [&] { return new BookWindow(ctx, BookWindow::Mode::Add); }, u"03-books.md"_s},
        {"book types", [&] { return new BookTypeWindow(ctx); }, u"03-books.md"_s},
        {"member window", [&] { return new MemberWindow(ctx, MemberWindow::Mode::Add); }, u"04-members.md"_s},
        {"top-up", [&] { return new TopUpWindow(ctx, u"M1"_s, false); }, u"04-members.md"_s},
        {"account trail", [&] { return new AccountTrailWindow(ctx, u"M1"_s); }, u"04-members.md"_s},
        {"search", [&] { return new SearchWindow(ctx, SearchWindow::Mode::TopUpMember); }, u"06-lists.md"_s},
        {"import", [&] { return new ImportWindow(ctx); }, u"12-import.md"_s},
        {"labels", [&] { return new LabelWindow(ctx, LabelUse::Books, {u"B1"_s}); }, u"13-labels.md"_s},
        {"member cards", [&] { return new LabelWindow(ctx, LabelUse::Cards, {u"M1"_s}); }, u"13-labels.md"_s},
        {"stock-taking", [&] { return new StockTakingWindow(ctx); }, u"14-stocktaking.md"_s},
        {"reminder", [&] { return new ReminderWindow(ctx, QDate(2026, 3, 1)); }, u"07-overdue.md"_s},
        {"profit", [&] { return new ProfitWindow(ctx); }, u"08-profit.md"_s},
        {"day's takings", [&] { return new DayTakingsWindow(ctx); }, u"08-profit.md"_s},
        {"settlement",
         [&] {
             // A plain QMessageBox asking the settlement question must still lead to the profit
             // page.
             auto* box = new QMessageBox(QMessageBox::Question, u"提示信息："_s,
                                         u"帐簿结算将清除所有今天以前帐已结清的租借记录？是否继续？"_s);
             return box;
         },
         u"08-profit.md"_s},
        {"settings", [&] { return new SettingsWindow(ctx); }, u"09-settings.md"_s},
        {"login", [&] { return new LoginWindow(ctx, LoginMode::Startup); }, u"01-start.md"_s},
    };
    for (const Kind& kind : kinds) {
        // The window is owned for one pass only. A fresh HelpDesk is also built for each kind, so
        // no help window from an earlier kind is reused.
        std::unique_ptr<QWidget> window(kind.make());
        // F1 is taken in any control of the window, not only in the window itself.
        QList<QWidget*> inside = window->findChildren<QWidget*>();
        // The last of the window's descendants stands in for a control deep inside it. A window
        // with no children falls back to itself.
        QWidget* target = inside.isEmpty() ? window.get() : inside.last();
        HelpDesk desk(shop.dir());
        desk.openFor(target);
        QVERIFY2(desk.window(), kind.name);
        QCOMPARE(desk.window()->currentPage(), kind.page);
        QVERIFY2(!HelpPages::Text(kind.page).isEmpty(), kind.name);
        QVERIFY2(pictureProblems(kind.page).isEmpty(), kind.name);
        // The page is shown with its pictures, not as Markdown text.
        auto* browser = desk.window()->findChild<QTextBrowser*>(u"帮助页面"_s);
        // The characters "![" would only remain if the Markdown were shown as raw text.
        QVERIFY(!browser->toPlainText().contains(u"!["_s));
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestHelp::f1InTheMainAndRentalWindows() {
    TestShop shop;
    {
        MainWindow main(shop.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTest::keyClick(&main, Qt::Key_F1);
        QVERIFY(main.help()->window());
        QCOMPARE(main.help()->window()->currentPage(), u"02-main.md"_s);

        // The menu's 帮助 opens the contents.
        main.runCommand(Command::Help);
        // The Help command reuses the same help window and replaces its page with the contents.
        QCOMPARE(main.help()->window()->currentPage(), u"index.md"_s);
    }
    {
        HelpDesk desk(shop.dir());
        // As an application-wide event filter, the desk sees the F1 pressed in the member box even
        // though it is not part of the rental window.
        qApp->installEventFilter(&desk);
        RentalWindow rental(shop.context(), RentalWindow::Mode::Renting);
        rental.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rental));
        auto* member = rental.findChild<QLineEdit*>(u"会员编号"_s);
        QVERIFY(member);
        QTest::keyClick(member, Qt::Key_F1);
        QVERIFY(desk.window());
        QCOMPARE(desk.window()->currentPage(), u"05-rentals.md"_s);
        // Shift+F1 and other keys are the window's own.
        desk.window()->showPage(u"index.md"_s);
        // The page is set to index.md first, so any page change caused by Shift+F1 would be
        // visible.
        QTest::keyClick(member, Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(desk.window()->currentPage(), u"index.md"_s);
    }
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

void TestHelp::searchFindsThePagesHoldingAWord() {
    HelpWindow help;
    // A new HelpWindow starts on the contents page.
    QCOMPARE(help.currentPage(), u"index.md"_s);
    auto* results = help.findChild<QListWidget*>(u"查找结果"_s);
    auto* contents = help.findChild<QListWidget*>(u"目录列表"_s);
    QVERIFY(results && contents);

    // search returns the matching page files. It also fills the results list and opens the first
    // match.
    const QStringList topUp = help.search(u"充值"_s);
    QVERIFY2(topUp.contains(u"04-members.md"_s), qPrintable(topUp.join(u' ')));
    QVERIFY(!topUp.contains(u"11-install.md"_s));
    QCOMPARE(results->count(), topUp.size());
    QCOMPARE(help.currentPage(), topUp.first());
    // The word is selected in the page opened.
    auto* browser = help.findChild<QTextBrowser*>(u"帮助页面"_s);
    QCOMPARE(browser->textCursor().selectedText(), u"充值"_s);

    // Any case; Markdown marks and link targets are not the text.
    QVERIFY(help.search(u"ZSX.DB"_s).contains(u"10-backup.md"_s));
    // "pictures/" appears only in image paths, so finding nothing here shows that link targets are
    // not searched.
    QVERIFY(help.search(u"pictures/"_s).isEmpty());
    QVERIFY(help.search(u"不会出现在手册里的词"_s).isEmpty());
    // When nothing matches, search returns an empty list, but the results list shows a single line
    // saying so.
    QCOMPARE(results->count(), 1);  // says nothing was found

    // An empty search brings the contents back.
    QVERIFY(help.search(QString()).isEmpty());
    QVERIFY(contents->isVisibleTo(&help));
    QVERIFY(!results->isVisibleTo(&help));
    // The contents list has one entry per page.
    QCOMPARE(contents->count(), HelpPages::All().size());
}

void TestHelp::backAndForward() {
    HelpWindow help;
    auto* back = help.findChild<QToolButton*>(u"后退"_s);
    auto* forward = help.findChild<QToolButton*>(u"前进"_s);
    QVERIFY(back && forward);
    // The history starts with index.md only, so there is nothing to go back to.
    QVERIFY(!back->isEnabled());
    help.showPage(u"05-rentals.md"_s);
    help.showPage(u"09-settings.md"_s);
    QVERIFY(back->isEnabled());
    // History is index, 05, 09 at this point. Two presses of back lead to 05 and then to index,
    // where back is disabled again; forward then returns to 05.
    back->click();
    QCOMPARE(help.currentPage(), u"05-rentals.md"_s);
    back->click();
    QCOMPARE(help.currentPage(), u"index.md"_s);
    QVERIFY(!back->isEnabled());
    forward->click();
    QCOMPARE(help.currentPage(), u"05-rentals.md"_s);

    // A link in a page leads to its page; an unknown page falls back on the first.
    help.showPage(u"no-such-page.md"_s);
    QCOMPARE(help.currentPage(), u"index.md"_s);
    auto* browser = help.findChild<QTextBrowser*>(u"帮助页面"_s);
    // Setting the source on the browser acts like following a link. The help window picks up the
    // new page from the qrc:/manual/ URL and selects that page's title in the contents list.
    browser->setSource(QUrl(u"qrc:/manual/07-overdue.md"_s), QTextDocument::MarkdownResource);
    QCOMPARE(help.currentPage(), u"07-overdue.md"_s);
    QCOMPARE(help.findChild<QListWidget*>(u"目录列表"_s)->currentItem()->text(), u"超期的图书（提醒器）"_s);
}

// A window's picture wider than the page is shown at the page's width, so that no page of the window at
// its own size scrolls sideways; on a wide window every picture is at its own size.
void TestHelp::picturesFitThePageWidth() {
    HelpWindow help;
    auto* browser = help.findChild<QTextBrowser*>(u"帮助页面"_s);
    // The page is chosen before the window has a size, so its widths must be recomputed once the
    // window is shown.
    help.showPage(u"05-rentals.md"_s);  // as F1 does, before the window is shown
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    // A maximum of 0 on the horizontal scroll bar means there is nothing to scroll sideways.
    QCOMPARE(browser->horizontalScrollBar()->maximum(), 0);
    // Collects the width set on every image fragment in the current page's document.
    const auto pictureWidths = [browser] {
        QList<qreal> widths;
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    widths << it.fragment().charFormat().toImageFormat().width();
        return widths;
    };
    help.show();  // at its own size
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    for (const HelpPages::Page& page : HelpPages::All()) {
        help.showPage(page.file);
        // processEvents lets the layout settle before the scroll bar is read.
        QCoreApplication::processEvents();
        QCOMPARE(browser->horizontalScrollBar()->maximum(), 0);
    }
    help.showPage(u"05-rentals.md"_s);
    const QImage rentalPicture(u":/manual/pictures/rental.png"_s);
    // At the window's own size the rental picture is wider than the viewport, so it has to be
    // scaled down.
    QVERIFY(rentalPicture.width() > browser->viewport()->width());
    // The expected width is the viewport width less the document margin on both sides and 4 more.
    // For example, a 600-pixel viewport with a margin of 4 gives 600 - 8 - 4 = 588.
    QVERIFY(pictureWidths().contains(browser->viewport()->width() -
                                     2 * browser->document()->documentMargin() - 4));

    // At 1400 pixels wide the viewport is wider than the picture, so the picture is shown at its
    // own width.
    help.resize(1400, 900);
    QCoreApplication::processEvents();
    QVERIFY(pictureWidths().contains(rentalPicture.width()));
    QCOMPARE(browser->horizontalScrollBar()->maximum(), 0);
}

void TestHelp::chmGoesFirstWhenItsViewerTakesIt() {
    TestShop shop;
    QList<QUrl> handed;
    bool viewerTakesIt = true;
    // The viewer callback records each URL it is handed and reports whether a viewer accepted it.
    HelpDesk desk(shop.dir(), [&](const QUrl& url) {
        handed << url;
        return viewerTakesIt;
    });

    // No help.chm: the manual, and nothing handed to a viewer.
    desk.open(u"05-rentals.md"_s);
    QVERIFY(handed.isEmpty());
    QVERIFY(desk.window());
    QCOMPARE(desk.window()->currentPage(), u"05-rentals.md"_s);
    desk.window()->close();

    // An empty help.chm file in the shop's directory is enough for the desk to try the viewer
    // first.
    QFile chm(shop.dir() + u"/help.chm"_s);
    QVERIFY(chm.open(QIODevice::WriteOnly));
    chm.close();
    // Resetting the page to index.md shows whether opening help.chm left the manual window's page
    // untouched.
    desk.window()->showPage(u"index.md"_s);
    desk.open(u"05-rentals.md"_s);
    QCOMPARE(handed, QList<QUrl>{QUrl::fromLocalFile(shop.dir() + u"/help.chm"_s)});
    QVERIFY(!desk.window()->isVisible());
    QCOMPARE(desk.window()->currentPage(), u"index.md"_s);

    // No viewer for it: the manual after all.
    viewerTakesIt = false;
    // When the viewer declines, it has still been handed help.chm once more, making two in total,
    // and the manual is shown on the requested page.
    desk.open(u"05-rentals.md"_s);
    QCOMPARE(handed.size(), 2);
    QVERIFY(desk.window()->isVisible());
    QCOMPARE(desk.window()->currentPage(), u"05-rentals.md"_s);
}

void TestHelp::overAModalWindowTheHelpBelongsToIt() {
    TestShop shop;
    HelpDesk desk(shop.dir());
    // A QPointer is used so the window's deletion can be observed. With no modal window open, the
    // help window has no parent.
    QPointer<HelpWindow> help = desk.showManual(u"index.md"_s);
    QCOMPARE(help->parentWidget(), nullptr);
    {
        QDialog modal;
        modal.setModal(true);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        QCOMPARE(QApplication::activeModalWidget(), &modal);
        // The same help window is returned, now reparented to the modal dialog while remaining a
        // top-level window.
        QCOMPARE(desk.showManual(u"05-rentals.md"_s), help.data());
        QCOMPARE(help->parentWidget(), &modal);
        QVERIFY(help->isWindow());
        QVERIFY(help->isVisible());
    }
    // It goes with its modal window; the next time makes a new one.
    QVERIFY(help.isNull());
    QVERIFY(desk.showManual(u"index.md"_s));
}

void TestHelp::escapeClosesOnlyTheHelpWindow() {
    TestShop shop;
    HelpDesk desk(shop.dir());
    // Over a modal window, which stays open: Escape from wherever the focus is in the help window.
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modal));
    for (const QString& part : {u"查找框"_s, u"帮助页面"_s, u"目录列表"_s}) {
        QPointer<HelpWindow> help = desk.showManual(u"05-rentals.md"_s);
        // Waiting for the help window to become active makes the focus and the key press land in
        // it rather than in the modal dialog.
        QVERIFY(QTest::qWaitForWindowActive(help));
        auto* focus = help->findChild<QWidget*>(part);
        QVERIFY(focus);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY2(!help->isVisible(), qPrintable(part));
        // Escape must not reach the modal dialog beneath the help window.
        QVERIFY(modal.isVisible());
    }
    // Other keys with Escape leave it open.
    HelpWindow* help = desk.showManual(u"index.md"_s);
    // Escape with Shift held is not treated as a close.
    QTest::keyClick(help->findChild<QWidget*>(u"查找框"_s), Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(help->isVisible());
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
