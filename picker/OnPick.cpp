#include "app/ParvexDlg.h"

namespace parvex {

void CParvexDlg::OnPickPrimary() {
    // Comes with the folder picker.
}

void CParvexDlg::OnPickSecondary() {
    // Comes with the folder picker.
}

}  // namespace parvex
