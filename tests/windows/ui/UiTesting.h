#pragma once

// What the tests of the dialog kit's Win32 side share: a message pump that waits on a
// condition, a recorder of the messages a dialog would show, and a small dialog with one
// control of each kind.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/CDialog.h"

namespace parvex {

// Texts in failure messages, as UTF-8.
inline void PrintTo(const CString& text, std::ostream* out) {
    *out << '"' << text.ToUtf8() << '"';
}

}  // namespace parvex

namespace parvex::test {

// Handles the thread's messages until `done` holds, waiting for each one: no timeout, so a
// condition that never comes leaves the test to the test runner's.
void PumpUntil(const std::function<bool()>& done);
// Handles the messages already waiting.
void PumpWaiting();

// Notes every message a dialog would show, instead of showing it.
class RecordingMessages final : public MessageSink {
public:
    struct Message {
        HWND owner;
        CString text;
        CString caption;
    };
    void Show(HWND owner, const CString& text, const CString& caption) override {
        shown.push_back({owner, text, caption});
    }
    std::vector<Message> shown;
};

// The ids of the small dialog's controls.
enum : int {
    kList = 1100,
    kEdit = 1101,
    kBareEdit = 1102,
    kRun = 1103,
    kOff = 1104,
    kCentred = 1105,
};

// A list, two edit boxes (one framed), a default and a disabled button, labels of each
// alignment and the application's icon.
const DialogTemplate& SmallTemplate();

// The main window's layout: 740 x 440 units, wider than a 1280 x 800 screen in the default
// dialog font.
const DialogTemplate& LargeTemplate();

// A dialog whose every handler is a hook the test sets, with the list and the framed edit box
// bound by data exchange.
class KitDialog : public CDialog {
public:
    explicit KitDialog(const DialogTemplate& dialogTemplate = SmallTemplate(),
                       CWnd* parent = nullptr)
        : CDialog(dialogTemplate, parent) {}

    // Created and on the screen, its messages handled so far.
    void Show();
    HWND Item(int id) const { return GetDlgItem(id) ? GetDlgItem(id)->m_hWnd : nullptr; }

    CListCtrl list;
    CString text;  // exchanged with kEdit

    std::function<void()> onRun;
    std::function<void(const NMLISTVIEW&)> onItemChanged;
    std::function<void(const NMLISTVIEW&)> onItemActivate;
    std::function<BOOL(MSG*)> preTranslate;
    std::function<void(UINT, LPARAM)> onSysCommand;  // unset: the default handling
    std::function<void(UINT_PTR)> onTimer;
    std::function<void()> onClose;  // unset: the default handling
    std::function<void()> onDestroy;
    std::function<BOOL(int, const std::vector<std::string>&, BOOL)> onDropFiles;

    using CDialog::Default;
    using CDialog::Dispatch;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    std::span<const MessageMapEntry> GetMessageMap() const override;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        return preTranslate ? preTranslate(pMsg) : FALSE;
    }
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override {
        if (onTimer) {
            onTimer(nIDEvent);
        }
    }
    void OnClose() override;
    void OnDestroy() override {
        if (onDestroy) {
            onDestroy();
        }
    }
    BOOL OnDropFiles(int id, const std::vector<std::string>& paths, BOOL drop) override {
        return onDropFiles ? onDropFiles(id, paths, drop) : FALSE;
    }

private:
    void OnRun();
    void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListItemActivate(NMHDR* pNMHDR, LRESULT* pResult);
};

// A window's text, unit for unit.
CString TextOf(HWND window);
std::wstring ClassOf(HWND window);

}  // namespace parvex::test
