/*
 * Reads the manual's Markdown pages from the resource folder and maps windows to pages. All lists
 * the pages with titles taken from their "# " headings. Text reads a page by its bare file name,
 * and PlainText and Pictures are derived from that text. PageFor walks up a widget's parents,
 * asking PageForKind about each class name until it meets a kind it knows.
 */
#include "gui/HelpPages.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextDocument>
#include <QWidget>

namespace HelpPages {

namespace {

QString folder() {
    return QString::fromUtf16(kFolder);
}

QString firstPage() {
    return QString::fromUtf16(kFirstPage);
}

// The question 帐簿清算 asks goes through the shared message boxes, so its box has no class of its own:
// it is known by its words.
bool isSettlementQuestion(const QWidget* widget) {
    const auto* box = qobject_cast<const QMessageBox*>(widget);
    // The question appears in a plain QMessageBox, so its class name alone could not tell it
    // apart.
    return box && box->text().contains(QStringLiteral("帐簿结算"));
}

}  // namespace

QList<Page> All() {
    QStringList files = QDir(folder()).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    // The entries are sorted by name, so the first page would otherwise sit behind the numbered
    // pages: ["01-start.md", "index.md"] becomes ["index.md", "01-start.md"]. It is put in front
    // only if it was found, so a missing first page is never added.
    if (files.removeAll(firstPage()) > 0) files.prepend(firstPage());
    QList<Page> pages;
    for (const QString& file : files) {
        // With MultilineOption, ^ and $ match at every line, so the first "# " heading anywhere in
        // the page is taken, while "## Part" does not match. A page without such a heading is
        // titled by its file name.
        static const QRegularExpression heading(QStringLiteral("^#\\s+(.+)$"),
                                                QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = heading.match(Text(file));
        pages.append({file, match.hasMatch() ? match.captured(1).trimmed() : file});
    }
    return pages;
}

QString Text(const QString& file) {
    // Names that are empty or contain "/" are refused, so only files directly in the manual's
    // folder are read. A missing or unreadable page also gives an empty text, which showPage takes
    // to mean "no such page".
    if (file.isEmpty() || file.contains(QLatin1Char('/'))) return {};
    QFile page(folder() + file);
    if (!page.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(page.readAll());
}

QString PlainText(const QString& file) {
    QTextDocument document;
    document.setMarkdown(Text(file));
    // Pictures become object characters in the plain text.
    return document.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

QStringList Pictures(const QString& file) {
    // The target stops at ")" or whitespace, so ![a](b.png "t") yields "b.png".
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"));
    QStringList pictures;
    for (const QRegularExpressionMatch& match : picture.globalMatch(Text(file)))
        pictures << match.captured(1);
    return pictures;
}

QString PageForKind(const QString& kind) {
    static const QHash<QString, QString> pages = {
        {QStringLiteral("HelpWindow"), QStringLiteral("index.md")},
        {QStringLiteral("LoginWindow"), QStringLiteral("01-start.md")},
        {QStringLiteral("MainWindow"), QStringLiteral("02-main.md")},
        {QStringLiteral("BookWindow"), QStringLiteral("03-books.md")},
        {QStringLiteral("BookTypeWindow"), QStringLiteral("03-books.md")},
        {QStringLiteral("MemberWindow"), QStringLiteral("04-members.md")},
        {QStringLiteral("TopUpWindow"), QStringLiteral("04-members.md")},
        {QStringLiteral("AccountTrailWindow"), QStringLiteral("04-members.md")},
        {QStringLiteral("RentalWindow"), QStringLiteral("05-rentals.md")},
        {QStringLiteral("SearchWindow"), QStringLiteral("06-lists.md")},
        {QStringLiteral("ImportWindow"), QStringLiteral("12-import.md")},
        {QStringLiteral("LabelWindow"), QStringLiteral("13-labels.md")},
        {QStringLiteral("LabelLayoutDialog"), QStringLiteral("13-labels.md")},
        {QStringLiteral("StockTakingWindow"), QStringLiteral("14-stocktaking.md")},
        {QStringLiteral("ReminderWindow"), QStringLiteral("07-overdue.md")},
        {QStringLiteral("ProfitWindow"), QStringLiteral("08-profit.md")},
        {QStringLiteral("DayTakingsWindow"), QStringLiteral("08-profit.md")},
        {QStringLiteral("Settlement"), QStringLiteral("08-profit.md")},
        {QStringLiteral("SettingsWindow"), QStringLiteral("09-settings.md")},
    };
    // An unknown kind gets the first page.
    return pages.value(kind, firstPage());
}

QString PageFor(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // This check runs before the class name, since the settlement's box is a QMessageBox like
        // any other.
        if (isSettlementQuestion(w)) return PageForKind(QStringLiteral("Settlement"));
        const QString kind = QString::fromLatin1(w->metaObject()->className());
        const QString page = PageForKind(kind);
        // The first page doubles as the "unknown" answer, so the walk goes on unless the kind
        // really maps there (HelpWindow). Example: a QLineEdit inside a RentalWindow is unknown,
        // and its parent gives "05-rentals.md".
        if (page != firstPage() || kind == QStringLiteral("HelpWindow")) return page;
    }
    // A null widget, or a chain with no known kind, gets the first page.
    return firstPage();
}

}  // namespace HelpPages
