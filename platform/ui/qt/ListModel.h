#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "platform/ui/ListRecords.h"
#include "platform/ui/RowStore.h"
#include "platform/ui/Win.h"

namespace parvex {

// The rows of a report list as a Qt model: the kit's row store, with the column headings and
// the notifications a view needs.
class ListModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int InsertColumn(int column, const QString& heading);
    bool RemoveColumn(int column);
    int InsertRow(int row, const QString& text);
    bool RemoveRow(int row);
    // Every row replaced by one row for each of `records`, in their order, in one reset.
    void SetRecords(std::unique_ptr<const ListRecords> records);
    // Room for `rows` rows in all, so that filling a long list does not leave spare capacity.
    void Reserve(int rows) { store_.Reserve(rows); }
    void Clear();

    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const { return QString(store_.Text(row, column)); }
    bool SetData(int row, LPARAM value) { return store_.SetData(row, value); }
    LPARAM Data(int row) const { return store_.Data(row); }
    // The records given to SetRecords, or null.
    const ListRecords* Records() const { return store_.Records(); }
    // The index among Records() of the record `row` shows, or -1 for a row of texts.
    long long RecordIndex(int row) const { return store_.RecordIndex(row); }
    int Rows() const { return store_.Rows(); }
    int Columns() const { return store_.Columns(); }

private:
    std::vector<QString> headings_;
    RowStore store_;
};

}  // namespace parvex
