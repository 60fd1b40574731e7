#pragma once

#include <QList>
#include <QString>

class QWidget;

// The pages of the user manual built into the program (docs/manual, under ":/manual/") and which page
// explains which window.
namespace HelpPages {

inline constexpr char16_t kFolder[] = u":/manual/";
inline constexpr char16_t kFirstPage[] = u"index.md";

struct Page {
    QString file;   // "05-rentals.md"
    QString title;  // the text of its "# " heading
};

// Every page, the first page (with the contents) first, then the others in the order of their names.
QList<Page> All();
// The Markdown text of a page, or an empty text when there is no such page.
QString Text(const QString& file);
// The text of a page as a reader sees it: no Markdown marks, pictures left out.
QString PlainText(const QString& file);
// The pictures a page shows: the targets of its ![…](…) marks, relative to the manual's folder.
QStringList Pictures(const QString& file);

// The page that explains a kind of window: the class name of a window ("RentalWindow"), or
// "Settlement" for the question the settlement asks. The first page for a kind the manual does not know.
QString PageForKind(const QString& kind);
// The page for the window a widget belongs to: the first window kind found from the widget up through
// its parents.
QString PageFor(const QWidget* widget);

}  // namespace HelpPages
