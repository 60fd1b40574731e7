#include "gui/HelpWindow.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/HelpPages.h"

namespace {

constexpr int kFileRole = Qt::UserRole;

QUrl pageUrl(const QString& file) {
    return QUrl(QStringLiteral("qrc") + QString::fromUtf16(HelpPages::kFolder) + file);
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("帮助窗口"));
    setWindowTitle(QStringLiteral("青岚阁租书管理系统 · 使用手册"));
    resize(980, 700);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("后退"));
    m_back->setText(QStringLiteral("◀ 后退"));
    m_back->setToolTip(QStringLiteral("后退（Alt+←）"));
    m_back->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_back->setShortcut(QKeySequence::Back);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("前进"));
    m_forward->setText(QStringLiteral("前进 ▶"));
    m_forward->setToolTip(QStringLiteral("前进（Alt+→）"));
    m_forward->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_forward->setShortcut(QKeySequence::Forward);
    auto* contentsButton = new QToolButton(this);
    contentsButton->setObjectName(QStringLiteral("目录按钮"));
    contentsButton->setText(QStringLiteral("目录"));
    auto* searchLabel = new QLabel(QStringLiteral("查找："), this);
    m_searchBox = new QLineEdit(this);
    m_searchBox->setObjectName(QStringLiteral("查找框"));
    m_searchBox->setPlaceholderText(QStringLiteral("输入要找的词，按回车"));
    m_searchBox->setClearButtonEnabled(true);
    auto* searchButton = new QPushButton(QStringLiteral("查找"), this);
    searchButton->setObjectName(QStringLiteral("查找按钮"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(contentsButton);
    bar->addSpacing(16);
    bar->addWidget(searchLabel);
    bar->addWidget(m_searchBox, 1);
    bar->addWidget(searchButton);

    m_contents = new QListWidget(this);
    m_contents->setObjectName(QStringLiteral("目录列表"));
    for (const HelpPages::Page& page : HelpPages::All()) {
        auto* item = new QListWidgetItem(page.title, m_contents);
        item->setData(kFileRole, page.file);
    }
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("查找结果"));
    m_results->hide();

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_contents);
    sideLayout->addWidget(m_results);

    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("帮助页面"));
    m_page->setOpenLinks(true);
    m_page->setOpenExternalLinks(false);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(m_page);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 760});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(m_back, &QToolButton::clicked, m_page, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_page, &QTextBrowser::forward);
    connect(m_page, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_page, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_page, &QTextBrowser::sourceChanged, this, &HelpWindow::pageChanged);
    connect(contentsButton, &QToolButton::clicked, this, [this] {
        m_searchBox->clear();
        search(QString());
        showPage(QString::fromUtf16(HelpPages::kFirstPage));
    });
    connect(m_searchBox, &QLineEdit::returnPressed, this, [this] { search(m_searchBox->text()); });
    connect(searchButton, &QPushButton::clicked, this, [this] { search(m_searchBox->text()); });
    connect(m_contents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showListedPage(m_contents->row(item)); });
    connect(m_contents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showListedPage(m_contents->row(item)); });
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(kFileRole).toString()); });
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPage(item->data(kFileRole).toString()); });

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    showPage(QString::fromUtf16(HelpPages::kFirstPage));
}

void HelpWindow::showPage(const QString& file) {
    const QString page = HelpPages::Text(file).isEmpty() ? QString::fromUtf16(HelpPages::kFirstPage) : file;
    if (page == currentPage()) {
        pageChanged(m_page->source());
        return;
    }
    m_page->setSource(pageUrl(page), QTextDocument::MarkdownResource);
}

QString HelpWindow::currentPage() const {
    return m_page->source().fileName();
}

QStringList HelpWindow::search(const QString& words) {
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
        if (!m_plainTexts.contains(file)) m_plainTexts.insert(file, HelpPages::PlainText(file));
        if (!m_plainTexts.value(file).contains(m_searched, Qt::CaseInsensitive)) continue;
        auto* item = new QListWidgetItem(m_contents->item(row)->text(), m_results);
        item->setData(kFileRole, file);
        found << file;
    }
    if (found.isEmpty()) new QListWidgetItem(QStringLiteral("没有找到“%1”").arg(m_searched), m_results);
    m_contents->hide();
    m_results->show();
    if (!found.isEmpty()) {
        m_results->setCurrentRow(0);
        showPage(found.first());
    }
    return found;
}

void HelpWindow::showListedPage(int row) {
    if (row >= 0) showPage(m_contents->item(row)->data(kFileRole).toString());
}

// Keeps the contents on the page shown and selects the searched words in it. The browser tells of the
// new page before its source() is the new one.
void HelpWindow::pageChanged(const QUrl& shown) {
    const QString page = shown.fileName();
    for (int row = 0; row < m_contents->count(); ++row) {
        if (m_contents->item(row)->data(kFileRole).toString() == page) m_contents->setCurrentRow(row);
    }
    if (m_searched.isEmpty()) return;
    QTextCursor start(m_page->document());
    m_page->setTextCursor(start);
    m_page->find(m_searched);
}
