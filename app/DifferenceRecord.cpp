#include "app/DifferenceRecord.h"

#include "app/NativeText.h"
#include "results/ResultRow.h"

namespace parvex {

QString DifferenceRecord::Text(int column) const {
    return column == PathColumn(SideOf(difference_))
               ? ToVisible(difference_.path)
               : QString::fromStdString(DifferenceMessage(difference_));
}

}  // namespace parvex
