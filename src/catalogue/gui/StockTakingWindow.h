#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

#include "catalogue/StockTaking.h"

struct AppContext;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class StockTakingWindow;
}  // namespace Ui

// 图书盘点: stock-taking with the scanner, not modal, so that the counter can go on in the main window
// meanwhile. The operator starts a stock-taking (of the whole shop, a type, a shelf or a range of
// numbers) or continues one left open, then scans every copy on the shelves into the scan box: each scan
// is stored at once and answered with a sound, a big coloured word and a line saying why. A copy recorded
// as lent asks for the counter's return (returnRequested), a copy marked lost may be put back in stock at
// once. The page 缺书 lists the copies in stock that were not scanned: ticked ones are marked lost in one
// step; 结束盘点 finishes it. The page 历次盘点 lists the finished ones with their counts, each exported
// (every row, then the copies not found) or printed on A4 (the counts and what needs seeing to).
class StockTakingWindow : public QDialog {
    Q_OBJECT

public:
    explicit StockTakingWindow(AppContext& context, QWidget* parent = nullptr);
    ~StockTakingWindow() override;

    // The stock-taking scanned into now; -1 when none.
    qint64 currentId() const { return m_id; }
    // Makes the stock-taking `id` (open) the one scanned into, with its earlier scans listed.
    bool continueStockTaking(qint64 id);

    // The buttons' work, for the keyboard and the tests.
    void start();
    void scan();
    void showMissing();
    void markLost();
    void finish();
    void exportChosen();
    void printChosen();

    // The A4 sheet printed for a finished stock-taking: its scope, times and counts, the rows that need
    // seeing to (every answer but 在架 and 重复扫描, the copies marked lost) and the copies not found.
    static QString SheetHtml(const StockTaking::Summary& summary, const StockTaking::Table& scans,
                             const StockTaking::Table& missing);

Q_SIGNALS:
    // A copy recorded as lent to this member is on the shelf: the member's rentals should open, to take
    // it back.
    void returnRequested(const QString& memberNumber, const QString& copyNumber);

private:
    void fillChoices();
    void fillOpen();
    void fillPast();
    void showCurrent();
    void showCounts();
    void showAnswer(const StockTaking::ScanAnswer& answer);
    void addScanRow(const QString& time, const QString& number, const QString& title, const QString& word,
                    const QString& detail, bool atTop);
    void askForReturn();
    void putBack(const StockTaking::ScanAnswer& answer);
    // The finished stock-taking chosen in 历次盘点, or nullptr after saying that one should be chosen.
    const StockTaking::Summary* chosenPast();
    // When the stock-taking was finished meanwhile (in another window): says so and lets it go.
    void dropFinished(const Failure& failure);
    QString scopeHead(const StockTaking::Record& record) const;

    AppContext& m_context;
    const std::unique_ptr<Ui::StockTakingWindow> m_ui;
    QTreeWidget* m_scans = nullptr;    // 扫描列表
    QTreeWidget* m_missing = nullptr;  // 缺书列表
    QTreeWidget* m_past = nullptr;     // 历次盘点列表
    qint64 m_id = -1;
    StockTaking::Record m_record;
    // The counts as last counted, kept up by each scan's answer meanwhile; missing -1 until counted.
    StockTaking::Counts m_counts;
    QVector<StockTaking::Record> m_open;
    QVector<StockTaking::Summary> m_pastRows;
    // The size of the answer's big word.
    int m_answerPixels = 0;
    // The last 应在外 answer, for 还书.
    QString m_returnMember;
    QString m_returnCopy;
};
