#pragma once

#include <QHash>
#include <QWidget>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QTextBrowser;
class QToolButton;
class QUrl;
namespace Ui {
class HelpWindow;
}

// The user manual inside the program: the contents on the left, the page on the right, back and
// forward through the pages seen, and a search of every page's text. It works from the pages built
// into the program, without a browser.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Shows this page of the manual ("05-rentals.md"); the first page when there is no such page.
    void showPage(const QString& file);
    // The page shown now ("05-rentals.md").
    QString currentPage() const;
    // Lists the pages whose text holds `words` (any case) in the result list, in the order of the
    // contents, and returns their files. An empty search lists the contents again.
    QStringList search(const QString& words);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the help window, and nothing else: the window it may belong to stays open.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showListedPage(int row);
    void fitPictures();
    void pageChanged(const QUrl& shown);

    std::unique_ptr<Ui::HelpWindow> m_ui;
    QLineEdit* m_searchBox = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QListWidget* m_contents = nullptr;
    QListWidget* m_results = nullptr;
    QTextBrowser* m_page = nullptr;
    QString m_searched;                    // the words of the last search, found again in the page opened
    QHash<QString, QString> m_plainTexts;  // each page's text as read, made at the first search
};
