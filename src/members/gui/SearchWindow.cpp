#include "members/gui/SearchWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QValidator>
#include <algorithm>
#include <numeric>

#include "catalogue/BookSearch.h"
#include "data/Database.h"
#include "data/Words.h"
#include "gui/AppContext.h"
#include "gui/BoxFormats.h"
#include "gui/CsvExportRunner.h"
#include "gui/MessageBoxes.h"
#include "gui/RecordList.h"
#include "members/MemberSearch.h"
#include "ui_SearchWindow.h"

namespace {

const QString kPromptTitle = QStringLiteral("提示信息：");
constexpr int kClientHeight = 336;
constexpr int kOperatorWidth = 130;

// The column of a result row that holds the member's or the book's number.
constexpr int kNumberColumn = 1;

// Latin letters typed into the box become capitals, as pinyin initials are stored. Other letters stay
// as typed: LIKE matches them only in their own case.
class LatinCapitals final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar& c : input) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = c.toUpper();
        }
        return Acceptable;
    }
};

// The width each column of the list needs: its design width, or more when its title or the longest
// text it is made for asks for more.
QVector<int> ColumnWidths(const QTreeWidget* list, const QVector<int>& design, const QStringList& longest) {
    QVector<int> widths;
    for (int c = 0; c < list->columnCount(); ++c)
        widths << std::max(
            {design.value(c), list->header()->sectionSizeHint(c), CellWidth(list, longest.value(c))});
    return widths;
}

// The list's width that shows these columns without scrolling sideways, beside a vertical scroll bar.
int ListWidth(const QTreeWidget* list, const QVector<int>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0) + 2 * list->frameWidth() +
           list->verticalScrollBar()->sizeHint().width();
}

// Gives the list this width and its columns their widths, the room left over going to column `grow`.
void PlaceColumns(QTreeWidget* list, QVector<int> widths, int listWidth, int grow) {
    widths[grow] += listWidth - ListWidth(list, widths);
    for (int c = 0; c < widths.size(); ++c) list->setColumnWidth(c, widths[c]);
    list->setMinimumWidth(listWidth);
}

}  // namespace

SearchWindow::SearchWindow(AppContext& context, Mode mode, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::SearchWindow>()), m_mode(mode) {
    // The form holds the controls, their captions and the layout. Here: the capitals of the search box,
    // the column widths that follow the font and the style, the list the mode shows, and the wiring.
    m_ui->setupUi(this);
    // The numbered controls by what they are.
    m_searchBox = m_ui->编辑框1;
    m_searchByBox = m_ui->组合框1;
    m_statusBar = m_ui->状态条1;
    ensurePolished();
    m_searchBox->setValidator(new LatinCapitals(m_searchBox));
    // Neither entry is chosen: a search goes by name until 按拼音查找 is picked.
    m_searchByBox->setCurrentIndex(-1);
    m_searchByBox->setPlaceholderText(m_searchByBox->itemText(1));

    // Columns wide enough for a record id of six digits, a number and a name of ten characters, every
    // member level, a balance with two decimals and a phone number of thirteen characters. Both lists
    // take the width of the wider one, so that the window is the same in both modes.
    const QString longestId = QStringLiteral("  999999");
    const QString longestNumber(10, QLatin1Char('0'));
    const QString longestName(10, QChar(0x9F98));
    QString longestLevel;
    for (QStringView level : Words::MemberLevels) {
        if (CellWidth(m_ui->会员列表框, level.toString()) > CellWidth(m_ui->会员列表框, longestLevel))
            longestLevel = level.toString();
    }
    const QVector<int> memberWidths =
        ColumnWidths(m_ui->会员列表框, {22, 80, 100, 90, 80, 120},
                     {longestId, longestNumber, longestName, longestLevel, QStringLiteral("-99999.99"),
                      QString(13, QLatin1Char('0'))});
    const QVector<int> bookWidths =
        ColumnWidths(m_ui->图书列表框, {22, 80, 220, 90, 80},
                     {longestId, longestNumber, longestName, QString(5, QChar(0x9F98)), longestNumber});
    const int listWidth =
        std::max(ListWidth(m_ui->会员列表框, memberWidths), ListWidth(m_ui->图书列表框, bookWidths));
    PlaceColumns(m_ui->会员列表框, memberWidths, listWidth, 5);
    PlaceColumns(m_ui->图书列表框, bookWidths, listWidth, 2);
    m_ui->会员列表框->setVisible(!searchesBooks());
    m_ui->图书列表框->setVisible(searchesBooks());

    m_statusBar->addWidget(m_ui->操作员标签);
    m_statusBar->addWidget(m_ui->提示标签, 1);
    m_ui->操作员标签->setText(QStringLiteral("操作员：") + m_context.currentOperator);
    m_ui->操作员标签->setMinimumWidth(kOperatorWidth);

    resize(std::max(width(), minimumSizeHint().width()), kClientHeight);

    connect(m_ui->查找, &QPushButton::clicked, this, &SearchWindow::search);
    connect(m_searchBox, &QLineEdit::returnPressed, this, &SearchWindow::search);
    connect(m_ui->退出, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->导出按钮, &QPushButton::clicked, this, &SearchWindow::exportRows);
    for (QTreeWidget* list : {m_ui->会员列表框, m_ui->图书列表框}) {
        connect(list, &QTreeWidget::itemDoubleClicked, this, &SearchWindow::pick);
        list->installEventFilter(this);
    }
}

SearchWindow::~SearchWindow() = default;

QTreeWidget* SearchWindow::resultList() const {
    return searchesBooks() ? m_ui->图书列表框 : m_ui->会员列表框;
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == resultList()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QTreeWidgetItem* row = resultList()->currentItem();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row && row->isSelected()) {
            pick(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchWindow::search() {
    const QString text = m_searchBox->text();
    if (text.isEmpty()) return;
    const SearchBy by = m_searchByBox->currentIndex() == 0 ? SearchBy::Initials : SearchBy::Name;
    SearchResult found = searchesBooks() ? Catalogue::SearchBooksInStock(*m_context.db, by, text)
                                         : Members::SearchMembers(*m_context.db, by, text);
    QTreeWidget* list = resultList();
    m_rows.clear();
    if (!found.ok()) {
        // Rows of an earlier search must not pass for what this one found.
        list->clear();
        if (found.failedWith(SearchCase::TooLong))
            m_context.messages->information(this, kPromptTitle, SearchTextTooLongMessage());
        else
            m_context.messages->warning(this, kPromptTitle, kDatabaseTrouble);
        return;
    }
    FillRecordList(list, found.value());
    for (found.value().MoveFirst(); !found.value().AtEnd(); found.value().MoveNext()) {
        CsvWriter::Row row;
        for (int field = 1; field <= found.value().fieldCount(); ++field)
            row << found.value().ReadField(field);
        m_rows << row;
    }
    // The first row is chosen: from the search box, Tab and Enter pick it.
    if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
}

void SearchWindow::pick(const QTreeWidgetItem* row) {
    if (!row) return;
    m_pickedNumber = row->text(kNumberColumn);
    accept();
}

void SearchWindow::exportRows() {
    QStringList header{QStringLiteral("记录号")};
    for (int c = 1; c < resultList()->columnCount(); ++c)
        header << resultList()->headerItem()->text(c).remove(QLatin1Char(' '));
    (void)CsvExportRunner(m_context, this)
        .runRows(searchesBooks() ? QStringLiteral("查找图书") : QStringLiteral("查找会员"),
                 QStringLiteral("查找结果"), header, m_rows);
}
