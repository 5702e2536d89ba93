#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/ListRecords.h"
#include "platform/ui/Win.h"

namespace parvex {

// The rows of a report list, for either side of the kit: the records of one ListRecords, each
// row naming its record by index, and rows of cell texts inserted one by one; each row with
// an item-data value. The control (a list in virtual mode, a Qt model's view) keeps only the
// count, the selection and the focus.
class RowStore {
public:
    int Rows() const { return static_cast<int>(plainRecords_ > 0 ? plainRecords_ : rows_.size()); }
    int Columns() const { return columns_; }

    // A column was inserted at, or removed from, `column` (0 <= column <= Columns()).
    void InsertColumn(int column);
    void RemoveColumn(int column);

    // The row's index (at most Rows()), or -1 for a negative one.
    int InsertRow(int row, const CString& text);
    bool RemoveRow(int row);
    // Every row replaced by one row for each of `records`, in their order.
    void SetRecords(std::unique_ptr<const ListRecords> records);
    // Room for `rows` rows in all, so that filling a long list does not leave spare capacity.
    void Reserve(int rows);
    void Clear();

    // False for a record's row: it takes its texts from the record.
    bool SetText(int row, int column, const CString& text);
    CString Text(int row, int column) const;
    bool SetData(int row, LPARAM value);
    LPARAM Data(int row) const;
    const ListRecords* Records() const { return records_.get(); }
    // The index among Records() of the record `row` shows, or -1 for a row of texts.
    long long RecordIndex(int row) const;

private:
    // A row that is more than its record's index: a row of texts, or a record's row whose
    // item data was set.
    struct OwnRow {
        LPARAM data = 0;
        long long record = -1;  // when set, it gives the texts
        // Otherwise the texts, as many as have been set; missing cells are empty.
        std::vector<CString> cells;
    };
    // A row's entry with this bit holds an index into own_; without it, a record's index.
    static constexpr std::uint32_t kOwnRow = 0x80000000u;

    std::uint32_t AddOwnRow(OwnRow row);
    std::uint32_t Entry(int row) const {
        return plainRecords_ > 0 ? static_cast<std::uint32_t>(row)
                                 : rows_[static_cast<std::size_t>(row)];
    }
    const OwnRow* Own(int row) const;
    OwnRow* Own(int row) {
        return const_cast<OwnRow*>(static_cast<const RowStore*>(this)->Own(row));
    }
    void MakeRowsExplicit();

    int columns_ = 0;
    std::unique_ptr<const ListRecords> records_;
    // Four bytes a row once rows are inserted, removed or given data of their own; until
    // then none: row i shows record i, so that a million records cost nothing here.
    std::vector<std::uint32_t> rows_;
    std::size_t plainRecords_ = 0;  // rows of that kind; rows_ and own_ are empty meanwhile
    std::vector<OwnRow> own_;
    std::vector<std::uint32_t> freeOwn_;  // entries of own_ that no row uses
};

}  // namespace parvex
