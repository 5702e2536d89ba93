/*
 * Holds a report list's rows and headings and presents them to Qt views as a flat table. Each row
 * has either a record or a vector of cell texts, set when it is inserted, and reads go through
 * Text, which picks the source. Changes to rows and columns happen between Qt's begin and end
 * calls, so that attached views and persistent indexes follow them. Row and column arguments are
 * checked or clamped before those calls, so a refused change notifies nobody.
 */
#include "platform/ui/ListModel.h"

namespace parvex {

int ListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children; only the root has rows.
    return parent.isValid() ? 0 : Rows();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) {
        return {};
    }
    // An invalid index has row -1, for which Text gives an empty string.
    return Text(index.row(), index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= Columns()) {
        return {};
    }
    return headings_[section];
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

int ListModel::InsertColumn(int column, const QString& heading) {
    column = std::clamp(column, 0, Columns());
    beginInsertColumns({}, column, column);
    headings_.insert(headings_.begin() + column, heading);
    for (Row& row : rows_) {
        // A row storing fewer cells needs no shift, as its missing cells read as empty. With one
        // stored cell, a column inserted at 0 moves its text to column 1, while one inserted at 1
        // leaves the row alone.
        if (row.cells && column < static_cast<int>(row.cells->size())) {
            row.cells->insert(row.cells->begin() + column, QString());
        }
    }
    endInsertColumns();
    return column;
}

bool ListModel::RemoveColumn(int column) {
    if (column < 0 || column >= Columns()) {
        return false;
    }
    beginRemoveColumns({}, column, column);
    headings_.erase(headings_.begin() + column);
    for (Row& row : rows_) {
        if (row.cells && column < static_cast<int>(row.cells->size())) {
            row.cells->erase(row.cells->begin() + column);
        }
    }
    endRemoveColumns();
    return true;
}

int ListModel::InsertRow(int row, const QString& text) {
    if (row < 0) {
        return -1;
    }
    // A position past the end appends: row 10 in a list of three becomes 3, which is also what the
    // caller gets back.
    row = std::min(row, Rows());
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, Row{0, {}, std::make_unique<std::vector<QString>>(1, text)});
    endInsertRows();
    return row;
}

int ListModel::InsertRow(int row, std::unique_ptr<const ListRecord> record, LPARAM data) {
    // A null record is refused because the row would have neither record nor cells, and Text and
    // SetText dereference the cells of a row without a record.
    if (row < 0 || !record) {
        return -1;
    }
    row = std::min(row, Rows());
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, Row{data, std::move(record), {}});
    endInsertRows();
    return row;
}

bool ListModel::RemoveRow(int row) {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

void ListModel::Reserve(int rows) {
    rows_.reserve(static_cast<std::size_t>(std::max(rows, 0)));
}

void ListModel::Clear() {
    beginResetModel();
    rows_.clear();
    // Clearing a vector keeps its capacity, so the memory of a long list has to be asked back
    // separately.
    rows_.shrink_to_fit();
    endResetModel();
}

bool ListModel::SetText(int row, int column, const QString& text) {
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns() || rows_[row].record) {
        return false;  // a record's row takes its texts from the record
    }
    std::vector<QString>& cells = *rows_[row].cells;
    // Cells grow only as far as the column written: text for column 3 of a row with one cell makes
    // four, with 1 and 2 empty.
    if (column >= static_cast<int>(cells.size())) {
        cells.resize(column + 1);
    }
    cells[column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

QString ListModel::Text(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0) {
        return {};
    }
    if (const ListRecord* record = rows_[row].record.get()) {
        return column < Columns() ? record->Text(column) : QString();
    }
    const std::vector<QString>& cells = *rows_[row].cells;
    return column < static_cast<int>(cells.size()) ? cells[column] : QString();
}

bool ListModel::SetData(int row, LPARAM value) {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    rows_[row].data = value;
    return true;
}

LPARAM ListModel::Data(int row) const {
    return row >= 0 && row < Rows() ? rows_[row].data : 0;
}

const ListRecord* ListModel::Record(int row) const {
    return row >= 0 && row < Rows() ? rows_[row].record.get() : nullptr;
}

}  // namespace parvex
