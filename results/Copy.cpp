// "Copy": copies the first selected row's entry to the side where it is missing.

#include "app/ParvexDlg.h"

namespace parvex {

void CParvexDlg::OnCopy() {
    // Comes with the folder copy.
}

}  // namespace parvex
