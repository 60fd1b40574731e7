/*
 * Shows the manual in a QTextBrowser loaded from qrc URLs. A contents list is built from
 * HelpPages::All, and a result list replaces it while a search is active. Every navigation goes
 * through showPage and setSource. The browser's sourceChanged signal then reaches pageChanged,
 * which moves the contents selection, fits the pictures and finds the searched words again. A
 * request for the page already shown calls pageChanged directly instead of loading the page again.
 * Pictures are refitted on every viewport resize, and each page's plain text is cached for
 * searching.
 */
#include "gui/HelpWindow.h"

#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>

#include "gui/HelpPages.h"
#include "ui_HelpWindow.h"

namespace {

// Both lists keep the page file under this role; the shown text is the title.
constexpr int kFileRole = Qt::UserRole;

QUrl pageUrl(const QString& file) {
    // "qrc" + ":/manual/" + "05-rentals.md" gives "qrc:/manual/05-rentals.md".
    return QUrl(QStringLiteral("qrc") + QString::fromUtf16(HelpPages::kFolder) + file);
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::HelpWindow>()) {
    // The form holds the tool row, the contents and result lists and the page; the code adds the
    // shortcuts, the contents' entries and the wiring.
    m_ui->setupUi(this);
    m_back = m_ui->后退;
    m_forward = m_ui->前进;
    m_searchBox = m_ui->查找框;
    m_contents = m_ui->目录列表;
    m_results = m_ui->查找结果;
    m_page = m_ui->帮助页面;
    QToolButton* contentsButton = m_ui->目录按钮;
    QPushButton* searchButton = m_ui->查找按钮;

    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    // The contents follow All's order, with the first page on top.
    for (const HelpPages::Page& page : HelpPages::All()) {
        auto* item = new QListWidgetItem(page.title, m_contents);
        item->setData(kFileRole, page.file);
    }
    m_results->hide();
    // Extra width goes to the page pane; 220 and 760 are only the starting sizes.
    m_ui->分隔条->setStretchFactor(1, 1);
    m_ui->分隔条->setSizes({220, 760});

    connect(m_back, &QToolButton::clicked, m_page, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_page, &QTextBrowser::forward);
    // The buttons follow the browser's history; they start disabled until the browser reports
    // some.
    connect(m_page, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_page, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_page, &QTextBrowser::sourceChanged, this, &HelpWindow::pageChanged);
    // Clearing the search brings the contents list back before the first page is shown.
    connect(contentsButton, &QToolButton::clicked, this, [this] {
        m_searchBox->clear();
        search(QString());
        showPage(QString::fromUtf16(HelpPages::kFirstPage));
    });
    connect(m_searchBox, &QLineEdit::returnPressed, this, [this] { search(m_searchBox->text()); });
    connect(searchButton, &QPushButton::clicked, this, [this] { search(m_searchBox->text()); });
    // Both activation and click lead to the same page; a repeat only refreshes it, because
    // showPage does not reload the page shown.
    connect(m_contents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showListedPage(m_contents->row(item)); });
    connect(m_contents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showListedPage(m_contents->row(item)); });
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(kFileRole).toString()); });
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPage(item->data(kFileRole).toString()); });

    m_page->viewport()->installEventFilter(this);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    showPage(QString::fromUtf16(HelpPages::kFirstPage));
}

HelpWindow::~HelpWindow() = default;

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // After the browser has laid the page out for its new width.
    if (watched == m_page->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &HelpWindow::fitPictures, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Shows a picture wider than the page at the page's width (its height in proportion), and every other one
// at its own size, so that a page never needs a horizontal scroll bar to show a window's picture whole.
void HelpWindow::fitPictures() {
    QTextDocument* document = m_page->document();
    // Example: an 800-pixel viewport with a document margin of 4 leaves 800 − 8 − 4 = 788.
    const int room = int(m_page->viewport()->width() - 2 * document->documentMargin() - 4);
    // A viewport with no width yet leaves every picture as it is.
    if (room <= 0) return;
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(picture.name()));
            const QSize natural = resource.canConvert<QImage>() ? resource.value<QImage>().size() : QSize();
            // Resources that are not images, or that have no size, are skipped.
            if (natural.isEmpty()) continue;
            const int width = qMin(room, natural.width());
            // A picture already at its target width keeps its format, so repeated fitting rewrites
            // nothing.
            if (qFuzzyCompare(picture.width(), qreal(width))) continue;
            picture.setWidth(width);
            // Example: a 1200×600 picture in a room of 788 becomes 788 wide and 394 high.
            picture.setHeight(natural.height() * qreal(width) / natural.width());
            // Selecting the picture's fragment and setting its format is what applies the new size
            // to the document.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}

void HelpWindow::showPage(const QString& file) {
    // Text is empty for a name that is no page, which sends such a request to the first page.
    const QString page = HelpPages::Text(file).isEmpty() ? QString::fromUtf16(HelpPages::kFirstPage) : file;
    // The same page is not loaded again; pageChanged still refreshes the selection and the search
    // highlight.
    if (page == currentPage()) {
        pageChanged(m_page->source());
        return;
    }
    // Loading as MarkdownResource makes the browser render the Markdown. The qrc URL is the base
    // that resolves the page's relative picture targets.
    m_page->setSource(pageUrl(page), QTextDocument::MarkdownResource);
}

QString HelpWindow::currentPage() const {
    // The file name is empty before any page is loaded, so the constructor's first showPage always
    // loads.
    return m_page->source().fileName();
}

QStringList HelpWindow::search(const QString& words) {
    // Kept trimmed for pageChanged, which looks for the same words in each page opened later.
    m_searched = words.trimmed();
    m_results->clear();
    QStringList found;
    if (m_searched.isEmpty()) {
        m_results->hide();
        m_contents->show();
        return found;
    }
    for (int row = 0; row < m_contents->count(); ++row) {
        const QString file = m_contents->item(row)->data(kFileRole).toString();
        // Each page's plain text is made once, at the first search that needs it. Searching plain
        // text keeps Markdown marks from splitting a match.
        if (!m_plainTexts.contains(file)) m_plainTexts.insert(file, HelpPages::PlainText(file));
        if (!m_plainTexts.value(file).contains(m_searched, Qt::CaseInsensitive)) continue;
        auto* item = new QListWidgetItem(m_contents->item(row)->text(), m_results);
        item->setData(kFileRole, file);
        found << file;
    }
    // This message row carries no file.
    if (found.isEmpty()) new QListWidgetItem(QStringLiteral("没有找到“%1”").arg(m_searched), m_results);
    m_contents->hide();
    m_results->show();
    if (!found.isEmpty()) {
        // The first hit is selected and shown right away.
        m_results->setCurrentRow(0);
        showPage(found.first());
    }
    return found;
}

void HelpWindow::showListedPage(int row) {
    // row() gives −1 for an item that is not in the list.
    if (row >= 0) showPage(m_contents->item(row)->data(kFileRole).toString());
}

// Keeps the contents on the page shown and selects the searched words in it. The browser tells of the
// new page before its source() is the new one.
void HelpWindow::pageChanged(const QUrl& shown) {
    const QString page = shown.fileName();
    for (int row = 0; row < m_contents->count(); ++row) {
        if (m_contents->item(row)->data(kFileRole).toString() == page) m_contents->setCurrentRow(row);
    }
    // Called directly because opening another page raises no resize event.
    fitPictures();
    if (m_searched.isEmpty()) return;
    QTextCursor start(m_page->document());
    // Starting at the top makes find select the first occurrence of the searched words.
    m_page->setTextCursor(start);
    m_page->find(m_searched);
}
