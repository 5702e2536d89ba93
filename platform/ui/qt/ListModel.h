#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/ListRecords.h"
#include "platform/ui/Win.h"

namespace parvex {

// The rows of a report list: the records of one ListRecords, each row naming its record by
// index, and rows of cell texts inserted one by one; each row with an item-data value.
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
    void Reserve(int rows);
    void Clear();

    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    bool SetData(int row, LPARAM value);
    LPARAM Data(int row) const;
    // The records given to SetRecords, or null.
    const ListRecords* Records() const { return records_.get(); }
    // The index among Records() of the record `row` shows, or -1 for a row of texts.
    long long RecordIndex(int row) const;
    int Rows() const { return static_cast<int>(plainRecords_ > 0 ? plainRecords_ : rows_.size()); }
    int Columns() const { return static_cast<int>(headings_.size()); }

private:
    // A row that is more than its record's index: a row of texts, or a record's row whose
    // item data was set.
    struct OwnRow {
        LPARAM data = 0;
        long long record = -1;  // when set, it gives the texts
        // Otherwise the texts, as many as have been set; missing cells are empty.
        std::vector<QString> cells;
    };
    // A row's entry with this bit holds an index into own_; without it, a record's index.
    static constexpr std::uint32_t kOwnRow = 0x80000000u;

    std::uint32_t AddOwnRow(OwnRow row);
    std::uint32_t Entry(int row) const {
        return plainRecords_ > 0 ? static_cast<std::uint32_t>(row) : rows_[row];
    }
    OwnRow* Own(int row);
    const OwnRow* Own(int row) const;
    void MakeRowsExplicit();

    std::vector<QString> headings_;
    std::unique_ptr<const ListRecords> records_;
    // Four bytes a row once rows are inserted, removed or given data of their own; until
    // then none: row i shows record i, so that filling the list with records costs nothing.
    std::vector<std::uint32_t> rows_;
    std::size_t plainRecords_ = 0;  // rows of that kind; rows_ and own_ are empty meanwhile
    std::vector<OwnRow> own_;
    std::vector<std::uint32_t> freeOwn_;  // entries of own_ that no row uses
};

}  // namespace parvex
