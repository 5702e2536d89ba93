#include "app/ParvexDlg.h"

namespace parvex {

void CParvexDlg::OnIgnore() {
    // Comes with the ignore list editor.
}

}  // namespace parvex
