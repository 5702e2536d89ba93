#pragma once

#include <cstddef>

#include "platform/ui/Win.h"

namespace parvex {

// Rows kept in bulk by what they stand for, in place of their texts: the texts are made only
// when drawn or asked for, so a million rows cost what their owner stores and no strings, and
// actions read the rows themselves, never text made for people.
class ListRecords {
public:
    virtual ~ListRecords() = default;
    virtual std::size_t Count() const = 0;
    virtual CString Text(std::size_t record, int column) const = 0;
    virtual LPARAM Data(std::size_t record) const = 0;
};

}  // namespace parvex
