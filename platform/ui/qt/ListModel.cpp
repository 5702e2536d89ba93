/*
 * Presents a RowStore and its column headings to Qt views as a flat table. Reads go straight to
 * the store, while each change of shape is wrapped in the matching begin and end calls, which keep
 * the views' indexes and selection in step. Checks and clamping come before the begin call, since
 * a change once announced has to be carried out.
 */
#include "platform/ui/qt/ListModel.h"

#include <algorithm>

namespace parvex {

int ListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows; a cell reporting some would make the table a tree.
    return parent.isValid() ? 0 : Rows();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) {
        return {};
    }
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
    // A position out of range is moved to the nearest end: with 3 columns, 10 inserts at 3 and -1
    // at 0. The caller gets the position used.
    column = std::clamp(column, 0, Columns());
    beginInsertColumns({}, column, column);
    // headings_ and store_ must change together, as Columns() counts the store's columns and
    // headerData uses that count to index headings_.
    headings_.insert(headings_.begin() + column, heading);
    store_.InsertColumn(column);
    endInsertColumns();
    return column;
}

bool ListModel::RemoveColumn(int column) {
    if (column < 0 || column >= Columns()) {
        return false;
    }
    beginRemoveColumns({}, column, column);
    headings_.erase(headings_.begin() + column);
    store_.RemoveColumn(column);
    endRemoveColumns();
    return true;
}

int ListModel::InsertRow(int row, const QString& text) {
    // Unlike a column, a negative row is refused; one past the end is appended.
    if (row < 0) {
        return -1;
    }
    row = std::min(row, Rows());
    beginInsertRows({}, row, row);
    store_.InsertRow(row, text);
    endInsertRows();
    return row;
}

bool ListModel::RemoveRow(int row) {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    beginRemoveRows({}, row, row);
    store_.RemoveRow(row);
    endRemoveRows();
    return true;
}

void ListModel::SetRecords(std::unique_ptr<const ListRecords> records) {
    // A reset makes views drop their indexes and selection, so nothing keeps pointing at a row of
    // the old contents.
    beginResetModel();
    store_.SetRecords(std::move(records));
    endResetModel();
}

void ListModel::Clear() {
    beginResetModel();
    store_.Clear();
    endResetModel();
}

bool ListModel::SetText(int row, int column, const QString& text) {
    if (!store_.SetText(row, column, text)) {
        return false;  // out of range, or a record's row: it takes its texts from the record
    }
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

}  // namespace parvex
