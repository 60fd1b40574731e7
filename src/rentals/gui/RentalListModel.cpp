/*
 * Serves a member's rental rows to a Qt view as a table model. setRows swaps the whole vector
 * inside a model reset. setTicked and setAllTicked change ticks for the program and emit only
 * dataChanged, while setData takes the operator's check-box clicks and also emits tickedByHand.
 * data builds each cell from its row when the view asks for it, and gets titles through title(),
 * which calls the title reader for a block of kTitleBlock rows and marks the whole block as asked.
 */
#include "rentals/gui/RentalListModel.h"

#include <algorithm>

namespace {

// Header captions, indexed by Column: one per column before Columns, with the Record column's
// caption left empty.
const QString kCaptions[] = {QString(),
                             QStringLiteral("图书编号"),
                             QStringLiteral("图   书   名   称"),
                             QStringLiteral("借书日期"),
                             QStringLiteral("天  数"),
                             QStringLiteral("日租金"),
                             QStringLiteral("合计金额"),
                             QStringLiteral("押  金"),
                             QStringLiteral("还否")};

}  // namespace

RentalListModel::RentalListModel(QIcon newBook, QIcon oldBook, QObject* parent)
    : QAbstractTableModel(parent), m_newBook(std::move(newBook)), m_oldBook(std::move(oldBook)) {}

void RentalListModel::setRows(QVector<RentalListRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RentalListModel::setTicked(int row, bool on) {
    // An out-of-range row or an unchanged tick returns without a signal, so nothing is repainted
    // for nothing.
    if (row < 0 || row >= m_rows.size() || m_rows[row].ticked == on) return;
    m_rows[row].ticked = on;
    const QModelIndex cell = index(row, Record);
    Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole});
}

void RentalListModel::setAllTicked(bool on) {
    for (RentalListRow& row : m_rows) row.ticked = on;
    // One dataChanged spans the Record column from the first row to the last. An empty list emits
    // nothing, because index(-1, Record) would be invalid.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, Record), index(int(m_rows.size()) - 1, Record), {Qt::CheckStateRole});
}

int RentalListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RentalListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant RentalListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const RentalListRow& rental = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case Record:
                    return rental.recordText();
                case BookNumber:
                    return rental.bookNumber;
                case Title:
                    // Going through title() means the first request for a row reads the titles of
                    // its whole block.
                    return title(index.row());
                case RentalDate:
                    return rental.rentalDate;
                case Days:
                    return rental.daysText();
                case DailyRent:
                    return rental.dailyRentText();
                case Rent:
                    return rental.rentText();
                case Deposit:
                    return rental.depositText();
                case ReturnState:
                    return rental.returnState;
            }
            break;
        case Qt::DecorationRole:
            if (column == Record) return rental.old ? m_oldBook : m_newBook;
            break;
        case Qt::CheckStateRole:
            if (column == Record) return rental.ticked ? Qt::Checked : Qt::Unchecked;
            break;
        case Qt::TextAlignmentRole:
            if (column == Days || column == DailyRent || column == Rent || column == Deposit)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            if (column == ReturnState) return QVariant::fromValue(Qt::AlignCenter);
            break;
    }
    return {};
}

const QString& RentalListModel::title(int row) const {
    if (!m_rows.at(row).titled && m_titleReader) {
        // Rounds down to the start of the row's block. For example, row 130 with a block of 64
        // gives from = 130 - 2 = 128, so rows 128 to 191 are read together.
        const int from = row - row % kTitleBlock;
        m_titleReader(m_rows, from, kTitleBlock);
        // Asked once, whatever the reader did.
        for (int r = from; r < std::min(int(m_rows.size()), from + kTitleBlock); ++r) m_rows[r].titled = true;
    }
    return m_rows.at(row).title;
}

QVariant RentalListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The bounds check keeps the lookup inside kCaptions; vertical headers and other roles go to
    // the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Columns)
        return kCaptions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RentalListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the first column carries the check box.
    if (index.isValid() && index.column() == Record) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool RentalListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != Record || role != Qt::CheckStateRole ||
        index.row() >= m_rows.size())
        return false;
    // Any value other than Qt::Checked, PartiallyChecked included, unticks the row.
    const bool on = value.toInt() == Qt::Checked;
    m_rows[index.row()].ticked = on;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    // Unlike setTicked, this signals even when the tick did not change; the window answers by
    // switching to settling and recomputing its totals.
    Q_EMIT tickedByHand(index.row());
    return true;
}
