#pragma once

#include <cstdint>
#include <memory>

#include "engine/Compare.h"
#include "platform/ui/ListModel.h"

namespace parvex {

// A row of the results list: the difference the run found, whose texts are made when drawn.
// Copy and Explore act on it, never on the texts. Laid out for a million rows: the path's
// bytes in one allocation of their own and only the counts the kind needs.
class DifferenceRecord final : public ListRecord {
public:
    explicit DifferenceRecord(const Difference& difference);

    QString Text(int column) const override;
    Difference Get() const;

private:
    std::unique_ptr<char[]> path_;
    std::uint64_t first_;   // the file count of a missing folder, or the Primary size
    std::uint64_t second_;  // the Secondary size
    std::uint32_t pathLength_;
    Side side_;
    DifferenceKind kind_;
};

}  // namespace parvex
