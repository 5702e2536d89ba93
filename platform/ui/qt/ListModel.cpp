#include "platform/ui/qt/ListModel.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace parvex {

int ListModel::rowCount(const QModelIndex& parent) const {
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
    column = std::clamp(column, 0, Columns());
    beginInsertColumns({}, column, column);
    headings_.insert(headings_.begin() + column, heading);
    for (OwnRow& row : own_) {
        if (column < static_cast<int>(row.cells.size())) {
            row.cells.insert(row.cells.begin() + column, QString());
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
    for (OwnRow& row : own_) {
        if (column < static_cast<int>(row.cells.size())) {
            row.cells.erase(row.cells.begin() + column);
        }
    }
    endRemoveColumns();
    return true;
}

std::uint32_t ListModel::AddOwnRow(OwnRow row) {
    if (!freeOwn_.empty()) {
        const std::uint32_t key = freeOwn_.back();
        own_[key] = std::move(row);
        freeOwn_.pop_back();
        return key;
    }
    own_.push_back(std::move(row));
    return static_cast<std::uint32_t>(own_.size() - 1);
}

ListModel::OwnRow* ListModel::Own(int row) {
    const std::uint32_t entry = Entry(row);
    return (entry & kOwnRow) ? &own_[entry & ~kOwnRow] : nullptr;
}

const ListModel::OwnRow* ListModel::Own(int row) const {
    const std::uint32_t entry = Entry(row);
    return (entry & kOwnRow) ? &own_[entry & ~kOwnRow] : nullptr;
}

void ListModel::MakeRowsExplicit() {
    if (plainRecords_ > 0) {
        rows_.resize(plainRecords_);
        std::iota(rows_.begin(), rows_.end(), std::uint32_t{0});
        plainRecords_ = 0;
    }
}

int ListModel::InsertRow(int row, const QString& text) {
    if (row < 0) {
        return -1;
    }
    row = std::min(row, Rows());
    MakeRowsExplicit();
    const std::uint32_t key = AddOwnRow({0, -1, std::vector<QString>(1, text)});
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, kOwnRow | key);
    endInsertRows();
    return row;
}

bool ListModel::RemoveRow(int row) {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    beginRemoveRows({}, row, row);
    MakeRowsExplicit();
    if (OwnRow* own = Own(row)) {
        *own = {};
        freeOwn_.push_back(rows_[row] & ~kOwnRow);
    }
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

void ListModel::SetRecords(std::unique_ptr<const ListRecords> records) {
    beginResetModel();
    own_.clear();
    freeOwn_.clear();
    // A row is an int to the view, and the top bit of an entry marks an own row.
    rows_ = {};
    plainRecords_ =
        records ? std::min<std::size_t>(records->Count(), std::numeric_limits<int>::max()) : 0;
    records_ = std::move(records);
    endResetModel();
}

void ListModel::Reserve(int rows) {
    MakeRowsExplicit();
    rows_.reserve(static_cast<std::size_t>(std::max(rows, 0)));
}

void ListModel::Clear() {
    beginResetModel();
    rows_ = {};
    plainRecords_ = 0;
    own_ = {};
    freeOwn_ = {};
    records_.reset();
    endResetModel();
}

bool ListModel::SetText(int row, int column, const QString& text) {
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns()) {
        return false;
    }
    OwnRow* own = Own(row);
    if (!own || own->record >= 0) {
        return false;  // a record's row takes its texts from the record
    }
    if (column >= static_cast<int>(own->cells.size())) {
        own->cells.resize(column + 1);
    }
    own->cells[column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

QString ListModel::Text(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0) {
        return {};
    }
    const OwnRow* own = Own(row);
    if (const long long record = own ? own->record : Entry(row); record >= 0) {
        return column < Columns()
                   ? QString(records_->Text(static_cast<std::size_t>(record), column))
                   : QString();
    }
    return column < static_cast<int>(own->cells.size()) ? own->cells[column] : QString();
}

bool ListModel::SetData(int row, LPARAM value) {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    MakeRowsExplicit();
    if (OwnRow* own = Own(row)) {
        own->data = value;
    } else {
        rows_[row] = kOwnRow | AddOwnRow({value, rows_[row], {}});
    }
    return true;
}

LPARAM ListModel::Data(int row) const {
    if (row < 0 || row >= Rows()) {
        return 0;
    }
    const OwnRow* own = Own(row);
    return own ? own->data : records_->Data(Entry(row));
}

long long ListModel::RecordIndex(int row) const {
    if (row < 0 || row >= Rows()) {
        return -1;
    }
    const OwnRow* own = Own(row);
    return own ? own->record : Entry(row);
}

}  // namespace parvex
