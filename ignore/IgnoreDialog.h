#pragma once

#include "platform/ui/CDialog.h"

namespace parvex {

// "Items to ignore": edits a working copy of the ignore list. The rows go back into the
// working list only when "OK" is pressed.
class CIgnoreDialog : public CDialog {
public:
    explicit CIgnoreDialog(CWnd* pParentWnd = nullptr);

    CStringList m_workingList;
    CListCtrl m_namesList;
    CString m_name;

    void OnAdd();
    void OnDelete();
    void OnNamesItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCancelButton();
    void OnOKButton();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    std::span<const MessageMapEntry> GetMessageMap() const override;

private:
    bool NameFits(int except);
};

}  // namespace parvex
