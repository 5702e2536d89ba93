#pragma once

#include <QDialog>
#include <QMargins>
#include <QPointer>
#include <span>
#include <vector>

#include "platform/ui/CListCtrl.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Win.h"

class QMenu;
class QScreen;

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

// A key message as the dialog's pre-translation sees it.
struct MSG {
    QWidget* hwnd;  // the control the key is meant for
    UINT message;   // WM_KEYDOWN
    WPARAM wParam;  // VK_RETURN for Enter, else the Qt key code
};

// The dialog's own system menu: "Close" and whatever the dialog appends.
class CMenu {
public:
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const CString& text = {});
    // Sets or clears the check mark of the item `nIDCheckItem` (MF_BYCOMMAND); returns its
    // previous state (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item.
    DWORD CheckMenuItem(UINT nIDCheckItem, UINT nCheck);

private:
    friend class CDialog;
    struct Item {
        UINT flags;
        UINT id;
        CString text;
    };
    std::vector<Item> items_;
};

// A dialog built from a template. Controls are created at their template positions, converted
// from dialog units with the dialog font; the dialog has a fixed size, never larger than the
// screen it opens on (there the layout shrinks to fit, see FitTo). Events of the controls
// reach the handlers through the message map, and every handler runs inside the standard
// failure handling: an exception shows a message box and the dialog keeps running.
class CDialog : public QDialog {
    Q_OBJECT

public:
    explicit CDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~CDialog() override;

    // Creates the controls, wires the message map and runs OnInitDialog; DoModal does this
    // first. Tests call it to work with a dialog without a nested event loop.
    void Create();
    int DoModal();
    void EndDialog(int result);

    QWidget* GetDlgItem(int id) const;
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Shows `text` titled with `caption`, or the application's name when that is empty.
    int MessageBox(const CString& text, const CString& caption = {});
    // Where MessageBox and the failure handling send their messages; the screen by default.
    void SetMessageSink(MessageSink& sink) { messages_ = &sink; }
    MessageSink& GetMessageSink() const { return *messages_; }
    CMenu* GetSystemMenu(BOOL revert);
    void SetIcon(const QIcon& icon, BOOL bigIcon);
    // The dialog units in effect, with the factors that fit the dialog to its screen.
    const DialogUnits& Units() const { return units_; }

    // Delivers a system command as the system menu does.
    void SendSysCommand(UINT nID, LPARAM lParam = 0);

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* /*pDX*/) {}
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* /*pMsg*/) { return FALSE; }
    virtual std::span<const MessageMapEntry> GetMessageMap() const { return {}; }
    // The default processing of the system command being handled.
    void Default();

    // Runs a handler inside the standard failure handling.
    void Dispatch(const std::function<void()>& handler);

    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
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
    void Command(int id);

    const DialogTemplate& template_;
    DialogUnits units_;
    std::vector<QWidget*> controls_;  // non-owning, in the template's order
    QPointer<QScreen> fittedScreen_;  // the screen the layout was fitted to
    bool fontFitted_ = false;         // the font was made smaller to fit
    bool created_ = false;
    CMenu systemMenu_;
    UINT currentSysCommand_ = 0;
    MessageSink* messages_ = &ScreenMessages();  // non-owning
};

}  // namespace parvex
