#pragma once

#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/CListCtrl.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Win.h"

#ifdef _WIN32
#include <map>
#include <memory>
#else
#include <QDialog>
#include <QMargins>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>

class QScreen;
class QTimer;
#endif

namespace parvex {

class CDialog;

// The direction and target of one data exchange.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;  // TRUE: controls to members
    CDialog* m_pDlgWnd;
};

// Binds a list control to its handle on the first exchange.
void DDX_Control(CDataExchange* pDX, int id, CListCtrl& control);
// Exchanges an edit box's text with a string, unchanged and unchecked.
void DDX_Text(CDataExchange* pDX, int id, CString& value);

// A dialog's system menu: "Close" and whatever the dialog appends.
class CMenu {
public:
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const CString& text = {});
    // Sets or clears the check mark of the item `nIDCheckItem` (MF_BYCOMMAND); returns its
    // previous state (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item.
    DWORD CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    // The flags of the item `nID` (MF_BYCOMMAND), MF_CHECKED among them, or -1 when there is
    // no such item.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    // The text of the item `nID` (MF_BYCOMMAND), or an empty string.
    CString GetMenuString(UINT nID, UINT nFlags) const;

private:
    friend class CDialog;
#ifdef _WIN32
    HMENU menu_ = nullptr;  // the window's own system menu
#else
    struct Item {
        UINT flags;
        UINT id;
        CString text;
    };
    std::vector<Item> items_;
#endif
};

// A dialog built from a template. Controls are created at their template positions, converted
// from dialog units with the dialog font; the dialog has a fixed size, never larger than the
// screen it opens on (there the layout shrinks to fit). Events of the controls reach the
// handlers through the message map, and every handler runs inside the standard failure
// handling: an exception shows a message box and the dialog keeps running.
#ifdef _WIN32
class CDialog : public CWnd {
#else
class CDialog : public QDialog, public CWnd {
    Q_OBJECT
#endif

public:
    explicit CDialog(const DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the controls, wires the message map and runs OnInitDialog; DoModal does this
    // first. Tests call it to work with a dialog without a nested message loop.
    void Create();
    INT_PTR DoModal();
    void EndDialog(int result);

    // The control with this id, or null.
    CWnd* GetDlgItem(int id) const;
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Shows `text` titled with `caption`, or the application's name when that is empty.
    int MessageBox(const CString& text, const CString& caption = {});
    // Where MessageBox and the failure handling send their messages; the screen by default.
    void SetMessageSink(MessageSink& sink) {
        messages_ = &sink;
    }
    MessageSink& GetMessageSink() const {
        return *messages_;
    }
    CMenu* GetSystemMenu(BOOL revert);
    void SetIcon(HICON icon, BOOL bigIcon);
    // The dialog units in effect, with the factors that fit the dialog to its screen.
    const DialogUnits& Units() const {
        return units_;
    }

    // Delivers a system command as the system menu does.
    void SendSysCommand(UINT nID, LPARAM lParam = 0);

    // Calls OnTimer(nIDEvent) every nElapse milliseconds on the dialog's thread until
    // KillTimer; a timer set again restarts.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Runs `call` on the dialog's thread, after the messages already waiting; callable from
    // any thread. Calls still waiting when the dialog goes are dropped.
    void PostCall(std::function<void()> call);

    // The time of the input message being handled, in milliseconds of the system's clock:
    // what tells a second click of one gesture from a new one.
    LONG GetMessageTime() const;

    // Lets folders dropped from the file manager onto the control `id` reach OnDropFiles.
    void DragAcceptFiles(int id);

    // The top-left corner of the window's frame on the desktop; false where the platform does
    // not tell programs where their windows are (Wayland).
    BOOL GetTopLeft(POINT* topLeft) const;
    // Moves the window's frame there when the middle of its title bar stays on a screen, so
    // that a place from another screen layout never hides it; false when it stays.
    BOOL PlaceAt(POINT topLeft);

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* /*pDX*/) {}
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* /*pMsg*/) {
        return FALSE;
    }
    virtual std::span<const MessageMapEntry> GetMessageMap() const {
        return {};
    }
    virtual void OnTimer(UINT_PTR /*nIDEvent*/) {}
    // The window is being closed (its close box, or "Close" of its menu): ends the dialog.
    virtual void OnClose();
    // The dialog is ending, its window still there.
    virtual void OnDestroy() {}
    // Paths dropped onto the control `id` (as native names), or offered while a drag is
    // over it when `drop` is FALSE. Returns whether the control takes them; a drag that is
    // not taken shows so before the button is released.
    virtual BOOL OnDropFiles(int /*id*/, const std::vector<std::string>& /*paths*/, BOOL /*drop*/) {
        return FALSE;
    }
    // The default processing of the system command being handled.
    void Default();

    // Runs a handler inside the standard failure handling.
    void Dispatch(const std::function<void()>& handler);

private:
    void Command(int id);
#ifdef _WIN32
    void RunPostedCalls();
#else
    // Invoked by name from other threads: the call event is then Qt's own, made inside Qt.
    Q_INVOKABLE void RunPostedCalls();
#endif

    const DialogTemplate& template_;
    DialogUnits units_;
    bool created_ = false;
    CMenu systemMenu_;
    UINT currentSysCommand_ = 0;
    MessageSink* messages_ = &ScreenMessages();    // non-owning
    std::vector<std::unique_ptr<CWnd>> controls_;  // in the template's order
    std::mutex postedLock_;
    std::vector<std::function<void()>> posted_;  // guarded by postedLock_
    bool postWaiting_ = false;                   // guarded by postedLock_

#ifdef _WIN32
public:
    // The dialog whose window is `window`, or null for any other window.
    static CDialog* FromHandle(HWND window);
    // Routes one queued message as the dialog's own loop does: to PreTranslateMessage, then
    // to the dialog manager's keys (Tab, Enter, Esc). False when it is still to be dispatched.
    bool RouteMessage(MSG& message);

private:
    friend struct DialogProcedure;
    bool FitsWorkArea(HWND window) const;
    void FitToWorkArea();
    void KeepInWorkArea();
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleNotify(NMHDR* header, LRESULT& result);
    void ToMessageMap(NMLISTVIEW& notification);
    void AnswerDisplayInfo(CListCtrl& list, NMLVDISPINFOW& request);
    void DropFiles(int id, const std::vector<std::string>& paths);

    CWnd* parent_;               // non-owning
    HWND postTarget_ = nullptr;  // the window PostCall posts to; guarded by postedLock_
    LPARAM currentSysLParam_ = 0;
    int result_ = IDCANCEL;
    bool modal_ = false;    // DoModal's message loop runs
    bool ended_ = false;    // EndDialog was called
    bool probing_ = false;  // a window made only to measure it is handled by nobody
    int handling_ = 0;      // depth of the messages being handled
    LONG messageTime_ = 0;  // the time of the one handled last

#else
public:
    // The Qt control for a template id, or null: for the Qt side and its tests.
    QWidget* GetControl(int id) const;

protected:
    void accept() override;
    void reject() override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    QScreen* OpeningScreen() const;
    QMargins FrameAllowance() const;
    void FitTo(QScreen* screen);
    void LayOut();
    bool CaptionsFit() const;
    void WireMessageMap();
    void ShowSystemMenu(const QPoint& globalPosition);

    QPointer<QScreen> fittedScreen_;  // the screen the layout was fitted to
    bool fontFitted_ = false;         // the font was made smaller to fit
    std::map<UINT_PTR, QTimer*> timers_;
    unsigned long messageTime_ = 0;
    class DropFilter;
    DropFilter* drops_ = nullptr;  // owned by the dialog as a QObject child
#endif
};

}  // namespace parvex
