/*
 * Stores a report list's rows as compactly as their use allows. After SetRecords a row is just its
 * own number, read as a record index. The first insertion, removal, Reserve or SetData on such
 * rows writes out one entry per row, and an entry then names either a record or a slot in own_.
 * Reads resolve a row through Own and Entry, which do no range checks, so the public methods check
 * the row first.
 */
#include "platform/ui/RowStore.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace parvex {

void RowStore::InsertColumn(int column) {
    for (OwnRow& row : own_) {
        if (column < static_cast<int>(row.cells.size())) {
            row.cells.insert(row.cells.begin() + column, CString());
        }
    }
    ++columns_;
}

void RowStore::RemoveColumn(int column) {
    for (OwnRow& row : own_) {
        if (column < static_cast<int>(row.cells.size())) {
            row.cells.erase(row.cells.begin() + column);
        }
    }
    --columns_;
}

// Returns the slot's index without the kOwnRow bit, which callers add. Freed slots are reused
// before own_ grows; either way the pointers Own returned earlier must not be relied on
// afterwards.
std::uint32_t RowStore::AddOwnRow(OwnRow row) {
    if (!freeOwn_.empty()) {
        const std::uint32_t key = freeOwn_.back();
        own_[key] = std::move(row);
        freeOwn_.pop_back();
        return key;
    }
    own_.push_back(std::move(row));
    return static_cast<std::uint32_t>(own_.size() - 1);
}

const RowStore::OwnRow* RowStore::Own(int row) const {
    const std::uint32_t entry = Entry(row);
    return (entry & kOwnRow) ? &own_[entry & ~kOwnRow] : nullptr;
}

void RowStore::MakeRowsExplicit() {
    if (plainRecords_ > 0) {
        // Entry i becomes i, so each row still shows the same record. The count must then drop to
        // zero, because Rows and Entry prefer it to rows_ while it is positive.
        rows_.resize(plainRecords_);
        std::iota(rows_.begin(), rows_.end(), std::uint32_t{0});
        plainRecords_ = 0;
    }
}

int RowStore::InsertRow(int row, const CString& text) {
    if (row < 0) {
        return -1;
    }
    row = std::min(row, Rows());
    MakeRowsExplicit();
    const std::uint32_t key = AddOwnRow({0, -1, std::vector<CString>(1, text)});
    // With three plain records, a text inserted at row 1 turns the entries 0, 1, 2 into 0,
    // 0x80000000, 1, 2 when it gets slot 0.
    rows_.insert(rows_.begin() + row, kOwnRow | key);
    return row;
}

bool RowStore::RemoveRow(int row) {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    MakeRowsExplicit();
    if (OwnRow* own = Own(row)) {
        *own = {};
        // The slot is recycled, not erased, since erasing it would shift the indexes held by other
        // entries. It is read from the entry before that goes.
        freeOwn_.push_back(rows_[static_cast<std::size_t>(row)] & ~kOwnRow);
    }
    rows_.erase(rows_.begin() + row);
    return true;
}

void RowStore::SetRecords(std::unique_ptr<const ListRecords> records) {
    own_ = {};
    freeOwn_ = {};
    rows_ = {};
    // A row is an int to the control, and the top bit of an entry marks an own row.
    plainRecords_ =
        records ? std::min<std::size_t>(records->Count(), std::numeric_limits<int>::max()) : 0;
    // Moved only after the count is taken, as the move leaves the parameter null.
    records_ = std::move(records);
}

void RowStore::Reserve(int rows) {
    MakeRowsExplicit();
    rows_.reserve(static_cast<std::size_t>(std::max(rows, 0)));
}

void RowStore::Clear() {
    rows_ = {};
    plainRecords_ = 0;
    own_ = {};
    freeOwn_ = {};
    records_.reset();
}

bool RowStore::SetText(int row, int column, const CString& text) {
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns()) {
        return false;
    }
    OwnRow* own = Own(row);
    // A record's row can have a slot too, once its data was set, so having a slot does not make it
    // a row of texts.
    if (!own || own->record >= 0) {
        return false;
    }
    if (column >= static_cast<int>(own->cells.size())) {
        own->cells.resize(static_cast<std::size_t>(column) + 1);
    }
    own->cells[static_cast<std::size_t>(column)] = text;
    return true;
}

CString RowStore::Text(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0) {
        return {};
    }
    const OwnRow* own = Own(row);
    // A row without a slot is its record's index. A negative index can come only from a slot, so
    // `own` is not null below.
    if (const long long record = own ? own->record : Entry(row); record >= 0) {
        return column < Columns() ? records_->Text(static_cast<std::size_t>(record), column)
                                  : CString();
    }
    return column < static_cast<int>(own->cells.size())
               ? own->cells[static_cast<std::size_t>(column)]
               : CString();
}

bool RowStore::SetData(int row, LPARAM value) {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    MakeRowsExplicit();
    if (OwnRow* own = Own(row)) {
        own->data = value;
    } else {
        std::uint32_t& entry = rows_[static_cast<std::size_t>(row)];
        // The old entry is kept as the slot's record: row data set on record 5 still leaves the
        // row showing record 5's texts. The reference stays valid because AddOwnRow changes own_
        // and freeOwn_, not rows_.
        entry = kOwnRow | AddOwnRow({value, entry, {}});
    }
    return true;
}

LPARAM RowStore::Data(int row) const {
    if (row < 0 || row >= Rows()) {
        return 0;
    }
    const OwnRow* own = Own(row);
    // Until SetData gives the row a value of its own, the record supplies it.
    return own ? own->data : records_->Data(Entry(row));
}

long long RowStore::RecordIndex(int row) const {
    if (row < 0 || row >= Rows()) {
        return -1;
    }
    const OwnRow* own = Own(row);
    return own ? own->record : Entry(row);
}

}  // namespace parvex
