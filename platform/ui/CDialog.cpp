// What a dialog does the same on both sides of the kit: data exchange, the standard commands
// and their failure handling, messages, and the calls posted from other threads.

#include <new>

#include "platform/ui/CDialog.h"
#include "platform/ui/CWinApp.h"

namespace parvex {

CWnd* CDialog::GetDlgItem(int id) const {
    if (id == -1) {
        return nullptr;  // controls nothing refers to
    }
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (template_.controls[i].id == id) {
            return controls_[i].get();
        }
    }
    return nullptr;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange exchange(this, bSaveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

int CDialog::MessageBox(const CString& text, const CString& caption) {
    messages_->Show(m_hWnd, text, caption.IsEmpty() ? AfxGetAppName() : caption);
    return IDOK;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnSysCommand(UINT /*nID*/, LPARAM /*lParam*/) {
    Default();
}

void CDialog::OnClose() {
    Command(IDCANCEL);
}

void CDialog::Dispatch(const std::function<void()>& handler) {
    CString failure;
    try {
        handler();
        return;
    } catch (const std::bad_alloc&) {
        failure = "Out of memory.";
    } catch (const std::exception& error) {
        failure = CString::FromUtf8(error.what());
    } catch (...) {
        failure = "An unexpected error stopped this command.";
    }
    try {
        MessageBox(failure);
    } catch (...) {
        // Nothing left to tell it with; the dialog runs on.
    }
}

// IDOK and IDCANCEL go to the message map when it names them, else to OnOK and OnCancel.
void CDialog::Command(int id) {
    for (const MessageMapEntry& entry : GetMessageMap()) {
        if (entry.code == BN_CLICKED && entry.id == id) {
            Dispatch([&] { entry.handler(*this, nullptr, nullptr); });
            return;
        }
    }
    if (id == IDOK) {
        Dispatch([&] { OnOK(); });
    } else if (id == IDCANCEL) {
        Dispatch([&] { OnCancel(); });
    }
}

void CDialog::RunPostedCalls() {
    std::vector<std::function<void()>> calls;
    {
        const std::lock_guard lock(postedLock_);
        calls.swap(posted_);
        postWaiting_ = false;
    }
    for (const std::function<void()>& call : calls) {
        Dispatch(call);
    }
}

}  // namespace parvex
