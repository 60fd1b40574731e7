#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QVector>
#include <functional>

#include "rentals/RentalListRow.h"

// The rows of the counter's list (超级列表框1): the member's rentals as MemberRentals read them, each
// cell made only when the view shows it, with the row's tick as the check box of its first column. A
// list of thousands of rentals is handed over whole, without a widget or an item for each row. Titles
// not read yet are read when a row is shown, for its block of kTitleBlock rows, by the title reader.
class RentalListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Record,
        BookNumber,
        Title,
        RentalDate,
        Days,
        DailyRent,
        Rent,
        Deposit,
        ReturnState,
        Columns
    };

    // The rows whose titles are read together: rows [n * kTitleBlock, (n + 1) * kTitleBlock).
    static constexpr int kTitleBlock = 64;
    // Reads the titles of rows [from, from + count) that have none yet (MemberRentals::ReadTitles) and
    // marks them read, whatever happened: a row is asked for once.
    using TitleReader = std::function<void(QVector<RentalListRow>& rows, qsizetype from, qsizetype count)>;

    RentalListModel(QIcon newBook, QIcon oldBook, QObject* parent = nullptr);
    void setTitleReader(TitleReader reader) { m_titleReader = std::move(reader); }

    // The rows shown, in order, with their ticks; replaced whole.
    const QVector<RentalListRow>& rows() const { return m_rows; }
    void setRows(QVector<RentalListRow> rows);
    // Ticks by the program (not by the operator's hand): no tickedByHand.
    void setTicked(int row, bool on);
    void setAllTicked(bool on);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The check box of a row's first column, set from the view (a click, the space bar) or by a test.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // The operator ticked or unticked row `row` in the list.
    void tickedByHand(int row);

private:
    const QString& title(int row) const;

    // Mutable: a shown row's title is read when it is first asked for.
    mutable QVector<RentalListRow> m_rows;
    TitleReader m_titleReader;
    const QIcon m_newBook;
    const QIcon m_oldBook;
};
