#pragma once

#include "engine/Compare.h"
#include "platform/ui/ListModel.h"

namespace parvex {

// A row of the results list: the difference the run found, whose texts are made when drawn.
// Copy and Explore act on it, never on the texts.
class DifferenceRecord final : public ListRecord {
public:
    explicit DifferenceRecord(Difference difference) : difference_(std::move(difference)) {}

    QString Text(int column) const override;
    const Difference& Get() const { return difference_; }

private:
    Difference difference_;
};

}  // namespace parvex
