/*
 * Packs one difference into a compact row and rebuilds it, or its column texts, on demand. The
 * kind decides what first_ means, so the constructor and Get must branch on it alike.
 */
#include "app/DifferenceRecord.h"

#include <cstring>

#include "platform/fs/DisplayName.h"
#include "results/ResultRow.h"

namespace parvex {

// The path is stored without a terminating zero; pathLength_ alone marks its end.
DifferenceRecord::DifferenceRecord(const Difference& difference)
    : path_(new char[difference.path.size()]),
      first_(CarriesSizes(difference.kind) ? difference.primarySize : difference.files),
      second_(difference.secondarySize),
      pathLength_(static_cast<std::uint32_t>(difference.path.size())),
      side_(difference.side),
      kind_(difference.kind) {
    std::memcpy(path_.get(), difference.path.data(), difference.path.size());
}

Difference DifferenceRecord::Get() const {
    Difference difference{side_, kind_, 0, std::string(path_.get(), pathLength_)};
    if (CarriesSizes(kind_)) {
        difference.primarySize = first_;
        difference.secondarySize = second_;
    } else {
        difference.files = first_;
    }
    return difference;
}

QString DifferenceRecord::Text(int column) const {
    // The path goes in the column of the side the row belongs to; any other column gets the
    // message.
    if (column == PathColumn(side_ == Side::Primary ? kPrimarySide : kSecondarySide)) {
        return QString::fromStdU16String(
            fs::NativeToVisible(std::string_view(path_.get(), pathLength_)));
    }
    Difference counts;  // what the message needs: the kind and a folder's file count
    counts.kind = kind_;
    counts.files = first_;
    return QString::fromStdString(DifferenceMessage(counts));
}

}  // namespace parvex
