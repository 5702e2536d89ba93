// The dialog over the system's dialog manager, on real windows: controls made from a template,
// the message map, the failure handling, data exchange, the modal loop and its keys, closing,
// the system menu, timers, calls posted from other threads, dropped files, the wait cursor,
// and a dialog larger than its screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/ui/CWaitCursor.h"
#include "tests/windows/ui/UiTesting.h"
// After windows.h, which UiTesting.h brings.
#include <shellapi.h>
#include <shlobj.h>

namespace parvex::test {
namespace {

// Differs from the results the tests end with on purpose (IDOK is 1, IDCANCEL 2, then 5 and 42),
// so getting it back means the steps left the dialog open.
constexpr INT_PTR kNotEnded = -77;

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

// Runs `steps` once the dialog's modal loop is up, and ends the dialog with kNotEnded after
// them should they not end it: a test that fails does not hang.
INT_PTR RunModal(KitDialog& dialog, std::function<void()> steps) {
    // Posted before DoModal, so the steps run from inside its loop. The dialog is held by
    // reference and has to outlive that loop.
    dialog.PostCall([&dialog, steps = std::move(steps)] {
        steps();
        // Posted in its turn rather than called, so that messages the steps have just posted, such
        // as a WM_COMMAND or a key, are handled first. Ending at once would give kNotEnded before
        // they had a chance to act.
        dialog.PostCall([&dialog] { dialog.EndDialog(static_cast<int>(kNotEnded)); });
    });
    return dialog.DoModal();
}

TEST(DialogTemplateTest, ControlsHaveTheTemplatesIdsKindsTextsAndStates) {
    KitDialog dialog;
    dialog.Create();
    EXPECT_EQ(TextOf(dialog.m_hWnd), CString("Kit \u00e9preuve"));
    struct Control {
        int id;
        const wchar_t* type;
        const char* text;
        bool enabled;
        DWORD styles;  // all of them set
        DWORD absent;  // none of them set
        bool framed = false;
    };
    // Some expected styles are not in SmallTemplate, such as LVS_REPORT, LVS_OWNERDATA,
    // ES_AUTOHSCROLL and SS_NOPREFIX: the kit has to add them by control kind. SS_NOPREFIX makes
    // the label draw the ampersand of "A & B" instead of taking it as a shortcut mark.
    const Control controls[] = {
        {kList, L"SysListView32", "", true,
         LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
         LVS_NOCOLUMNHEADER, true},
        {kEdit, L"Edit", "", true, ES_AUTOHSCROLL | WS_TABSTOP, 0, true},
        {kBareEdit, L"Edit", "", true, ES_AUTOHSCROLL | WS_TABSTOP, WS_BORDER},
        {kRun, L"Button", "Run", true, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {kOff, L"Button", "Off", false, WS_TABSTOP, BS_DEFPUSHBUTTON},
        {kCentred, L"Static", "A & B", true, SS_CENTER | SS_NOPREFIX, SS_RIGHT},
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.id);
        CWnd* item = dialog.GetDlgItem(control.id);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(IsWindow(item->m_hWnd));
        EXPECT_EQ(GetParent(item->m_hWnd), dialog.m_hWnd);
        EXPECT_EQ(GetDlgCtrlID(item->m_hWnd), control.id);
        EXPECT_EQ(ClassOf(item->m_hWnd), control.type);
        EXPECT_EQ(TextOf(item->m_hWnd), CString(control.text));
        EXPECT_EQ(item->IsWindowEnabled() != FALSE, control.enabled);
        EXPECT_EQ(StyleOf(item->m_hWnd) & control.styles, control.styles);
        EXPECT_EQ(StyleOf(item->m_hWnd) & control.absent, 0u);
        // The dialog's 3D look draws a frame asked for as a sunken edge.
        const bool framed = (StyleOf(item->m_hWnd) & WS_BORDER) ||
                            (GetWindowLongW(item->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_EQ(framed, control.framed);
    }
    // Controls nothing refers to are there, in their own alignment, but have no handle.
    EXPECT_EQ(dialog.GetDlgItem(-1), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);
    const HWND right = FindWindowExW(dialog.m_hWnd, nullptr, L"Static", L"Right");
    ASSERT_NE(right, nullptr);
    // The kind of a static control is a number in the low bits, not a set of flags: SS_LEFT is 0,
    // SS_CENTER 1, SS_RIGHT 2 and SS_ICON 3. It is masked out and compared whole, as a bit test
    // would take an icon for a right-aligned label.
    EXPECT_EQ(StyleOf(right) & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT));
    const HWND left = FindWindowExW(dialog.m_hWnd, nullptr, L"Static", L"Left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(StyleOf(left) & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT));
    int icons = 0;
    // Walks the dialog's direct children. The class is compared as well as the style, since the
    // same low bits mean something else in another class: 3 is SS_ICON for a static control and
    // BS_AUTOCHECKBOX for a button.
    for (HWND child = GetWindow(dialog.m_hWnd, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // The application's icon, which the program's resources hold.
        icons += (StyleOf(child) & SS_TYPEMASK) == SS_ICON && ClassOf(child) == L"Static" &&
                 SendMessageW(child, STM_GETICON, 0, 0) != 0;
    }
    EXPECT_EQ(icons, 1);
    // The dialog: a fixed frame with a title and the system menu.
    const DWORD style = StyleOf(dialog.m_hWnd);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the masked style is compared with the
    // whole mask; a test for nonzero would accept a plain border.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0u);
}

TEST(DialogTemplateTest, FocusStartsOnTheFirstEnabledTabStopAndControlsFollowTheirHandles) {
    KitDialog dialog;
    dialog.Show();
    EXPECT_EQ(GetFocus(), dialog.Item(kList));

    CWnd* edit = dialog.GetDlgItem(kEdit);
    EXPECT_FALSE(edit->EnableWindow(FALSE));  // it was enabled
    EXPECT_FALSE(IsWindowEnabled(edit->m_hWnd));
    EXPECT_TRUE(edit->EnableWindow(TRUE));  // it was disabled
    EXPECT_TRUE(edit->IsWindowEnabled());
    edit->SetFocus();
    EXPECT_EQ(GetFocus(), edit->m_hWnd);
    // 0xD83D 0xDCC1 is a surrogate pair and the 0xDC00 after it stands alone, so a conversion that
    // replaces unpaired units would change the text. It is read back through the kit and also
    // straight from the window, which would show a setter and a getter that err in opposite ways.
    const CString text = std::u16string{u'x', u'\u00e9', 0xD83D, 0xDCC1, 0xDC00, u'y'};
    edit->SetWindowText(text);
    CString back;
    edit->GetWindowText(back);
    EXPECT_EQ(back, text);
    EXPECT_EQ(TextOf(edit->m_hWnd), text);
}

TEST(DialogTemplateTest, TheIconsGoToTheWindow) {
    KitDialog dialog;
    dialog.Create();
    const HICON big = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
    const HICON small = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    // A missing resource has to stop the test: with a null handle the check of the big icon could
    // hold without an icon ever being set, as WM_GETICON gives 0 when there is none.
    ASSERT_NE(big, nullptr);
    dialog.SetIcon(big, TRUE);
    dialog.SetIcon(small, FALSE);
    EXPECT_EQ(SendMessageW(dialog.m_hWnd, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
    EXPECT_EQ(SendMessageW(dialog.m_hWnd, WM_GETICON, ICON_SMALL, 0),
              reinterpret_cast<LRESULT>(small));
}

// What a drop does to a root's edit box: types over the whole text, and Undo brings it back.
TEST(DialogTemplateTest, AnEditBoxsSelectionIsTypedOverAndUndone) {
    KitDialog dialog;
    dialog.Show();
    CWnd* edit = dialog.GetDlgItem(kEdit);
    edit->SetWindowText("C:\\old");
    edit->SetSel(0, -1);
    // TRUE makes the replacement undoable, which the EM_UNDO below needs.
    edit->ReplaceSel("D:\\caf\u00e9", TRUE);
    EXPECT_EQ(TextOf(edit->m_hWnd), CString("D:\\caf\u00e9"));
    SendMessageW(edit->m_hWnd, EM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(edit->m_hWnd), CString("C:\\old"));
    // The start is included and the end is not: in "C:\old" positions 3, 4 and 5 are the letters
    // of "old", so the drive and backslash stay.
    edit->SetSel(3, 6);
    edit->ReplaceSel("new");
    EXPECT_EQ(TextOf(edit->m_hWnd), CString("C:\\new"));
}

TEST(DialogMessageMapTest, AButtonsClickReachesItsHandler) {
    KitDialog dialog;
    dialog.Show();
    int runs = 0;
    dialog.onRun = [&] { ++runs; };
    SendMessageW(dialog.Item(kRun), BM_CLICK, 0, 0);
    EXPECT_EQ(runs, 1);
    SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(kRun, BN_CLICKED),
                 reinterpret_cast<LPARAM>(dialog.Item(kRun)));
    EXPECT_EQ(runs, 2);
    // An edit box's notifications are not clicks, though they share the message.
    SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(kRun, EN_CHANGE),
                 reinterpret_cast<LPARAM>(dialog.Item(kRun)));
    // Setting the text makes the edit box send a real EN_CHANGE, under its own id, for which the
    // map has no entry.
    dialog.GetDlgItem(kEdit)->SetWindowText("changed");
    EXPECT_EQ(runs, 2);
}

TEST(DialogMessageMapTest, OkAndCancelWithoutEntriesEndTheDialog) {
    const struct {
        WPARAM command;
        INT_PTR result;
    } cases[] = {{IDOK, IDOK}, {IDCANCEL, IDCANCEL}};
    for (const auto& each : cases) {
        KitDialog dialog;
        dialog.text = "kept?";
        bool ended = false;
        // The flag starts false and takes the window's state at the moment of the call, so a hook
        // that never runs fails the test as well as one that runs too late.
        dialog.onDestroy = [&] {
            ended = IsWindow(dialog.m_hWnd) && IsWindowVisible(dialog.m_hWnd);
        };
        EXPECT_EQ(RunModal(dialog,
                           [&] {
                               dialog.GetDlgItem(kEdit)->SetWindowText("typed");
                               PostMessageW(dialog.m_hWnd, WM_COMMAND, each.command, 0);
                           }),
                  each.result);
        EXPECT_TRUE(ended);  // OnDestroy while the window is still there
        EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
        // OK takes the texts; Cancel leaves them.
        EXPECT_EQ(dialog.text, CString(each.result == IDOK ? "typed" : "kept?"));
    }
}

// Every handler runs inside the failure handling: a failure is shown, titled with the
// application's name, over the dialog, and the dialog keeps running.
TEST(DialogFailureTest, AFailingHandlerIsShownAndTheDialogRuns) {
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* shown;
    } failures[] = {
        {"exception", [] { throw std::runtime_error("The disk is full."); }, "The disk is full."},
        {"UTF-8 text", [] { throw std::runtime_error("\u00c7a n'a pas march\u00e9"); },
         "\u00c7a n'a pas march\u00e9"},
        {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory."},
        {"anything else", [] { throw 7; }, "An unexpected error stopped this command."},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Declared before the dialog, so it is destroyed after it: the dialog goes on reporting to
        // this object for as long as it lives.
        RecordingMessages messages;
        KitDialog dialog;
        dialog.SetMessageSink(messages);
        dialog.Show();
        dialog.onRun = failure.fail;
        SendMessageW(dialog.Item(kRun), BM_CLICK, 0, 0);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, CString(failure.shown));
        EXPECT_EQ(messages.shown[0].caption, CString("Parvex"));
        EXPECT_EQ(messages.shown[0].owner, dialog.m_hWnd);
        int runs = 0;
        dialog.onRun = [&] { ++runs; };
        SendMessageW(dialog.Item(kRun), BM_CLICK, 0, 0);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd));
    }
}

TEST(DialogFailureTest, EveryWayIntoTheDialogIsGuarded) {
    const auto fail = [] { throw std::runtime_error("failed"); };
    // Each row but the posted call, which carries its failure itself, installs a failing handler
    // before the dialog is shown and sets it off afterwards. The loop below then checks that the
    // failure reached the message sink and not the test.
    const struct {
        const char* name;
        std::function<void(KitDialog&)> arrange;  // makes `fail` the handler of one way in
        std::function<void(KitDialog&)> act;
    } ways[] = {
        {"list notification", [&](KitDialog& d) { d.onItemChanged = [&](auto&) { fail(); }; },
         [](KitDialog& d) {
             d.list.InsertColumn(0, "Name");
             d.list.InsertItem(0, "row");
             d.list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
         }},
        {"posted call", [](KitDialog&) {},
         [&](KitDialog& d) {
             d.PostCall(fail);
             PumpWaiting();
         }},
        {"timer",
         [&](KitDialog& d) {
             d.onTimer = [&d, fail](UINT_PTR id) {
                 // The timer is stopped before the throw, since nothing after it runs; left alive
                 // it would keep ticking and failing.
                 d.KillTimer(id);
                 fail();
             };
         },
         [](KitDialog& d) { d.SetTimer(3, 1); }},
        {"system command", [&](KitDialog& d) { d.onSysCommand = [&](UINT, LPARAM) { fail(); }; },
         [](KitDialog& d) { d.SendSysCommand(0x40); }},
        {"pre-translation",
         [&](KitDialog& d) {
             d.preTranslate = [&](MSG*) -> BOOL {
                 fail();
                 return FALSE;
             };
         },
         [](KitDialog& d) {
             // Pre-translation belongs to the modal loop, and PumpUntil does not run it. The key
             // is therefore posted by a call that the loop handles, and the empty steps let
             // RunModal's fallback end the dialog afterwards.
             d.PostCall([&d] { PostMessageW(d.Item(kEdit), WM_KEYDOWN, 'A', 0); });
             RunModal(d, [] {});
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        RecordingMessages messages;
        KitDialog dialog;
        dialog.SetMessageSink(messages);
        way.arrange(dialog);
        dialog.Show();
        way.act(dialog);
        // Some ways have shown their failure before act returns, others do so only when a message
        // is handled. PumpUntil tests the condition before it waits, so it serves both. A handler
        // may run more than once, hence the look at the first message alone.
        PumpUntil([&] { return !messages.shown.empty(); });
        EXPECT_EQ(messages.shown[0].text, CString("failed"));
    }
}

TEST(DataExchangeTest, TextCrossesUnchangedBothWays) {
    const std::u16string values[] = {
        u"",
        u"C:\\plain",
        u"\u00e9t\u00e9 \u4e2d\u6587",
        {u'>', 0xD83D, 0xDCC1, u'<'},            // a pair: one character
        {u'l', u'o', u'n', u'e', 0xD800, u'!'},  // a high surrogate alone
        {0xDC00, u'f', u'i', u'r', u's', u't'},  // a low one first
        {u'e', u'n', u'd', 0xD800},              // a high one last
    };
    KitDialog dialog;
    dialog.Create();
    const HWND edit = dialog.Item(kEdit);
    for (const std::u16string& value : values) {
        SCOPED_TRACE(CString(value).ToUtf8());
        dialog.text = value;
        dialog.UpdateData(FALSE);
        EXPECT_EQ(TextOf(edit).Units(), value);

        // The reversed text turns a pair around into two unpaired units: '>' D83D DCC1 '<' becomes
        // '<' DCC1 D83D '>'. The added letter makes each typed text differ from the one put in,
        // the empty one included, so a read that did nothing could not pass.
        std::wstring typed(value.rbegin(), value.rend());
        typed += L'\u00df';
        SetWindowTextW(edit, typed.c_str());
        dialog.UpdateData(TRUE);
        EXPECT_EQ(dialog.text.Units(), std::u16string(typed.begin(), typed.end()));
    }
}

TEST(ModalLoopTest, TheOwnerWaitsDisabledAndGetsBackItsInput) {
    KitDialog owner;
    owner.Show();
    KitDialog dialog(SmallTemplate(), &owner);
    // Both flags start at the opposite of what is expected, so steps that never run fail the test.
    bool ownerEnabled = true;
    bool shown = false;
    HWND ownerSeen = nullptr;
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           ownerEnabled = IsWindowEnabled(owner.m_hWnd);
                           shown = IsWindowVisible(dialog.m_hWnd);
                           ownerSeen = GetWindow(dialog.m_hWnd, GW_OWNER);
                           dialog.EndDialog(42);
                       }),
              42);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ownerSeen, owner.m_hWnd);
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
}

// Keys come to the pre-translation first, as they came; then Enter and Esc are the dialog
// manager's: the default button, Cancel.
TEST(ModalLoopTest, KeysGoToPreTranslationThenToTheDialogManager) {
    // How the results come about: Esc becomes IDCANCEL; Enter in an edit box presses kRun, the
    // default button, whose hook ends with 5; Enter kept by the pre-translation does nothing more,
    // so RunModal's fallback gives kNotEnded.
    const struct {
        const char* name;
        int control;
        WPARAM key;
        bool taken;  // by the pre-translation
        INT_PTR result;
        int runs;
    } cases[] = {
        {"Esc", kEdit, VK_ESCAPE, false, IDCANCEL, 0},
        {"Enter clicks the default button", kBareEdit, VK_RETURN, false, 5, 1},
        {"Enter taken before the dialog manager", kEdit, VK_RETURN, true, kNotEnded, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        KitDialog dialog;
        std::vector<MSG> seen;
        LONG timeInHandler = 0;
        int runs = 0;
        dialog.preTranslate = [&](MSG* message) -> BOOL {
            if (message->message != WM_KEYDOWN) {
                return FALSE;
            }
            seen.push_back(*message);
            return each.taken;
        };
        dialog.onRun = [&] {
            ++runs;
            timeInHandler = dialog.GetMessageTime();
            dialog.EndDialog(5);
        };
        // The window is made before DoModal, so that the control's handle is known to the steps
        // and to the checks after the loop.
        const HWND target = [&] {
            dialog.Create();
            return dialog.Item(each.control);
        }();
        EXPECT_EQ(RunModal(dialog,
                           [&] {
                               SetFocus(target);
                               PostMessageW(target, WM_KEYDOWN, each.key, 1);
                           }),
                  each.result);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].hwnd, target);
        EXPECT_EQ(seen[0].wParam, each.key);
        EXPECT_EQ(runs, each.runs);
        if (runs > 0) {
            // The handler runs for the key press: its time is the key's.
            EXPECT_EQ(timeInHandler, static_cast<LONG>(seen[0].time));
        }
    }
}

// A loop of one's own routes a dialog's messages as DoModal's does: the pre-translation
// first, then the dialog manager's keys.
TEST(ModalLoopTest, ALoopOfOnesOwnRoutesAsDoModalDoes) {
    KitDialog dialog;
    dialog.Show();
    EXPECT_EQ(CDialog::FromHandle(dialog.m_hWnd), &dialog);
    EXPECT_EQ(CDialog::FromHandle(dialog.Item(kEdit)), nullptr);
    EXPECT_EQ(CDialog::FromHandle(GetDesktopWindow()), nullptr);
    std::vector<WPARAM> keys;
    dialog.preTranslate = [&](MSG* message) {
        if (message->message == WM_KEYDOWN) {
            keys.push_back(message->wParam);
        }
        return FALSE;
    };
    bool ended = false;
    dialog.onDestroy = [&] { ended = true; };
    SetFocus(dialog.Item(kEdit));
    PostMessageW(dialog.Item(kEdit), WM_KEYDOWN, VK_ESCAPE, 1);
    MSG message;
    // The flag is tested before GetMessageW, which would otherwise wait for a message that may
    // never come once the dialog is gone.
    while (!ended && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A true result means the message has been dealt with; translating and dispatching it
        // again would deliver the key twice.
        if (!dialog.RouteMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    EXPECT_EQ(keys, std::vector<WPARAM>{VK_ESCAPE});
    EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
}

TEST(CloseTest, ClosingAsksOnCloseWhichCancelsByDefault) {
    const struct {
        const char* name;
        std::function<void(KitDialog&)> close;
    } ways[] = {
        {"close box", [](KitDialog& d) { PostMessageW(d.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Close of the menu", [](KitDialog& d) { d.SendSysCommand(SC_CLOSE); }},
        {"WM_CLOSE", [](KitDialog& d) { PostMessageW(d.m_hWnd, WM_CLOSE, 0, 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        {
            KitDialog dialog;
            EXPECT_EQ(RunModal(dialog, [&] { way.close(dialog); }), IDCANCEL);
        }
        {
            // A dialog that does not end on close stays.
            KitDialog dialog;
            int asked = 0;
            dialog.onClose = [&] { ++asked; };
            EXPECT_EQ(RunModal(dialog, [&] { way.close(dialog); }), kNotEnded);
            // One close, one question: SC_CLOSE is turned into a WM_CLOSE by the default handling,
            // and the two must not both call the hook.
            EXPECT_EQ(asked, 1);
        }
    }
}

TEST(SystemMenuTest, ItemsAreAppendedToTheWindowsOwnMenuCheckedAndReadBack) {
    KitDialog dialog;
    dialog.Show();
    CMenu* menu = dialog.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->AppendMenu(MF_SEPARATOR));
    // The ids are multiples of 16, because Windows uses the low four bits of a WM_SYSCOMMAND's
    // command for itself.
    EXPECT_TRUE(menu->AppendMenu(MF_STRING, 0x10, "&About Kit..."));
    EXPECT_TRUE(menu->AppendMenu(MF_STRING, 0x20, "Compare \u00e9l\u00e9ments"));
    EXPECT_EQ(menu->CheckMenuItem(0x20, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(menu->CheckMenuItem(0x20, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(menu->GetMenuState(0x20, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(menu->GetMenuState(0x10, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(menu->GetMenuString(0x20, MF_BYCOMMAND), CString("Compare \u00e9l\u00e9ments"));
    // An item that is not there.
    EXPECT_EQ(menu->CheckMenuItem(0x30, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(menu->GetMenuState(0x30, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(menu->GetMenuString(0x30, MF_BYCOMMAND), CString());

    // It is the window's menu: asked again, or asked of the system, it holds them.
    CMenu* again = dialog.GetSystemMenu(FALSE);
    EXPECT_EQ(again->GetMenuState(0x20, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // Asked of Win32 directly, past the kit's CMenu, to show that the items are in the window's
    // real menu. SC_CLOSE must still be there, since items are added to the standard ones and
    // replace none.
    const HMENU system = ::GetSystemMenu(dialog.m_hWnd, FALSE);
    wchar_t text[64] = {};
    EXPECT_GT(::GetMenuStringW(system, 0x10, text, 64, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, L"&About Kit...");
    EXPECT_NE(::GetMenuState(system, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST(SystemMenuTest, SystemCommandsReachOnSysCommand) {
    KitDialog dialog;
    dialog.Show();
    std::vector<std::pair<UINT, LPARAM>> commands;
    dialog.onSysCommand = [&](UINT id, LPARAM lParam) { commands.emplace_back(id, lParam); };
    SendMessageW(dialog.m_hWnd, WM_SYSCOMMAND, 0x10, 0x1234);
    dialog.SendSysCommand(0x20, 7);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], std::make_pair(0x10u, LPARAM{0x1234}));
    EXPECT_EQ(commands[1], std::make_pair(0x20u, LPARAM{7}));
    EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd));
}

// Alt+Space in a control is the system's: it asks the dialog for its menu, as the keyboard's
// menu command, through OnSysCommand (whose default handling opens the menu).
TEST(SystemMenuTest, AltSpaceInAControlAsksTheDialogForItsMenu) {
    KitDialog dialog;
    dialog.Show();
    std::vector<std::pair<UINT, LPARAM>> commands;
    // Having a hook also keeps the default handling from opening the menu, whose own message loop
    // would hold up the test until the menu was closed.
    dialog.onSysCommand = [&](UINT id, LPARAM lParam) {
        // The low four bits are the system's own, so they are cleared before comparing.
        commands.emplace_back(id & 0xFFF0, lParam);
    };
    // Bit 29 of lParam says that Alt is held down, as in a real Alt+Space.
    PostMessageW(dialog.Item(kEdit), WM_SYSCHAR, L' ', static_cast<LPARAM>(1) << 29);
    PumpUntil([&] { return !commands.empty(); });
    EXPECT_EQ(commands[0], std::make_pair(static_cast<UINT>(SC_KEYMENU), LPARAM{L' '}));
}

TEST(TimerTest, TicksReachOnTimerUntilKilled) {
    KitDialog dialog;
    EXPECT_EQ(dialog.SetTimer(7, 5), 0u);  // no window yet
    dialog.Show();
    std::vector<UINT_PTR> ticks;
    dialog.onTimer = [&](UINT_PTR id) { ticks.push_back(id); };
    EXPECT_NE(dialog.SetTimer(7, 5), 0u);
    PumpUntil([&] { return ticks.size() >= 3; });
    // Compared with as many sevens as there are ticks, so an id from another timer would show
    // whatever the count.
    EXPECT_EQ(ticks, std::vector<UINT_PTR>(ticks.size(), 7));
    EXPECT_TRUE(dialog.KillTimer(7));
    EXPECT_FALSE(dialog.KillTimer(7));
}

TEST(PostCallTest, CallsFromOtherThreadsRunOnTheDialogsThreadInTheirOrder) {
    KitDialog dialog;
    std::vector<int> ran;
    bool early = false;
    dialog.PostCall([&] { early = true; });  // before the window: kept for it
    dialog.Show();
    PumpUntil([&] { return early; });

    const DWORD dialogThread = GetCurrentThreadId();
    std::vector<DWORD> threads;
    constexpr int kEach = 200;
    std::vector<std::thread> posters;
    for (int poster = 0; poster < 2; ++poster) {
        posters.emplace_back([&, poster] {
            for (int i = 0; i < kEach; ++i) {
                dialog.PostCall([&, poster, i] {
                    // One number carries both poster and position: call 5 of poster 1 is 1 * 200 +
                    // 5 = 205, and below 205 / 200 gives 1 and 205 % 200 gives 5. The vectors have
                    // no lock, since the calls and the condition that reads them are to run on the
                    // dialog's thread.
                    ran.push_back(poster * kEach + i);
                    threads.push_back(GetCurrentThreadId());
                });
            }
        });
    }
    PumpUntil([&] { return ran.size() == 2 * kEach; });
    for (std::thread& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(threads, std::vector<DWORD>(2 * kEach, dialogThread));
    for (int poster = 0; poster < 2; ++poster) {
        std::vector<int> own;
        // Calls of the two posters may mix freely; the order is promised only within one poster,
        // so each one's calls are picked out before being compared.
        for (const int call : ran) {
            if (call / kEach == poster) {
                own.push_back(call % kEach);
            }
        }
        ASSERT_EQ(own.size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) {
            EXPECT_EQ(own[i], i);
        }
    }
}

TEST(PostCallTest, CallsStillWaitingWhenTheDialogGoesAreDropped) {
    const auto token = std::make_shared<int>(0);
    {
        KitDialog dialog;
        dialog.Show();
        // Joined at once, so the call is certainly posted, and nothing is pumped before the block
        // ends, so it is still waiting when the dialog is destroyed. The lambda holds its own copy
        // of the token.
        std::thread([&] { dialog.PostCall([token] { ++*token; }); }).join();
    }
    PumpWaiting();
    EXPECT_EQ(*token, 0);
    // A count of 1 means the queued lambda and its copy of the token were destroyed, not just
    // never called.
    EXPECT_EQ(token.use_count(), 1);
}

// A drop message as the shell sends it: the paths, wide, one after another.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    // Starts at 1 for the empty string that closes the list; each path adds its units and a
    // terminator. The two paths dropped together in the test below, 7 and 5 units long, need 1 + 8
    // + 6 = 15.
    std::size_t units = 1;
    for (const std::wstring& path : paths) {
        units += path.size() + 1;
    }
    // HDROP is a handle to movable global memory; GHND also zeroes it, which leaves the drop point
    // at (0, 0). Whoever takes the drop frees it with DragFinish.
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset in bytes from the start of the block to the first path, which is where out
    // begins.
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(files + 1);
    for (const std::wstring& path : paths) {
        out = std::copy(path.begin(), path.end(), out);
        *out++ = L'\0';
    }
    *out = L'\0';
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST(DropTest, FilesDroppedOntoAnAcceptingControlReachOnDropFilesAsNativePaths) {
    KitDialog dialog;
    dialog.Show();
    std::vector<std::tuple<int, std::vector<std::string>, BOOL>> drops;
    dialog.onDropFiles = [&](int id, const std::vector<std::string>& paths, BOOL drop) {
        drops.emplace_back(id, paths, drop);
        return TRUE;
    };
    dialog.DragAcceptFiles(kEdit);
    EXPECT_TRUE(GetWindowLongW(dialog.Item(kEdit), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_FALSE(GetWindowLongW(dialog.Item(kBareEdit), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

    const std::wstring lone{L'C', L':', L'\\', L'x', static_cast<wchar_t>(0xD800)};
    SendMessageW(dialog.Item(kEdit), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({L"C:\\caf\u00e9", lone})), 0);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(std::get<0>(drops[0]), kEdit);
    // WTF-8: the lone surrogate as the three bytes UTF-8 would give it.
    EXPECT_EQ(std::get<1>(drops[0]),
              (std::vector<std::string>{"C:\\caf\xC3\xA9", "C:\\x\xED\xA0\x80"}));
    EXPECT_EQ(std::get<2>(drops[0]), TRUE);

    // A control that takes no drops leaves them to itself.
    const HDROP ignored = MakeDrop({L"C:\\other"});
    SendMessageW(dialog.Item(kBareEdit), WM_DROPFILES, reinterpret_cast<WPARAM>(ignored), 0);
    // Nobody has taken this drop, so the test frees its memory itself.
    DragFinish(ignored);
    EXPECT_EQ(drops.size(), 1u);
}

TEST(WaitCursorTest, DialogsShowTheWaitCursorWhileOneLives) {
    KitDialog dialog;
    dialog.Show();
    const HCURSOR wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));  // IDC_WAIT
    // What the window under the pointer sets, asked as the system asks it.
    const auto cursorOver = [&](HWND window) {
        // WM_SETCURSOR carries the window under the pointer, the hit-test code in the low word and
        // the mouse message in the high one. Sending it makes the window choose its cursor without
        // the real pointer having to be there.
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    EXPECT_NE(cursorOver(dialog.m_hWnd), wait);
    {
        const CWaitCursor outer;
        EXPECT_EQ(GetCursor(), wait);
        { const CWaitCursor inner; }
        // An inner wait cursor has come and gone by now; its end must not take away the outer
        // one's.
        EXPECT_EQ(cursorOver(dialog.m_hWnd), wait);
        EXPECT_EQ(cursorOver(dialog.Item(kEdit)), wait);  // controls ask their dialog first
        EXPECT_EQ(cursorOver(dialog.Item(kList)), wait);
    }
    EXPECT_NE(GetCursor(), wait);
    EXPECT_NE(cursorOver(dialog.m_hWnd), wait);
    EXPECT_NE(cursorOver(dialog.Item(kEdit)), wait);
}

// The main window's layout is wider than a 1280 x 800 screen in the default dialog font: it is
// made in a smaller one. One larger still does not fit even the smallest, and is scaled. Both
// open whole inside the screen's work area, every control inside them, laid out in the units
// they report.
TEST(FitTest, ADialogLargerThanItsScreenFitsTheWorkArea) {
    // Which layout needs a smaller font and which needs scaling depends on the screen's size, so
    // the test stops on another display instead of giving a misleading result.
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280) << "run on a 1280 x 800 display";
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
    // The button reaches to within 7 units of the bottom right corner, at 1443 + 50 = 1493 of 1500
    // and 979 + 14 = 993 of 1000, so a dialog cut short on either side would leave it outside the
    // client area.
    static const DialogTemplate huge{
        "Huge",
        1500,
        1000,
        {
            {kList, ControlKind::ListView, "", 7, 7, 1486, 960, WS_TABSTOP},
            {kRun, ControlKind::PushButton, "Run", 1443, 979, 50, 14, WS_TABSTOP},
            {-1, ControlKind::Icon, "", 7, 975, 21, 20, 0},
        }};
    const struct {
        const DialogTemplate& layout;
        bool scaled;
    } layouts[] = {{LargeTemplate(), false}, {huge, true}};
    for (const auto& each : layouts) {
        SCOPED_TRACE(each.layout.caption.ToUtf8());
        KitDialog dialog(each.layout);
        dialog.Show();
        RECT frame;
        GetWindowRect(dialog.m_hWnd, &frame);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(dialog.m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& room = monitor.rcWork;
        EXPECT_GE(frame.left, room.left);
        EXPECT_GE(frame.top, room.top);
        EXPECT_LE(frame.right, room.right);
        EXPECT_LE(frame.bottom, room.bottom);

        const DialogUnits& units = dialog.Units();
        // A smaller font alone does not count as scaled: the main layout expects false and the
        // huge one true.
        EXPECT_EQ(units.Scaled(), each.scaled);
        RECT client;
        GetClientRect(dialog.m_hWnd, &client);
        EXPECT_NEAR(client.right, units.X(each.layout.cx), 1);
        EXPECT_NEAR(client.bottom, units.Y(each.layout.cy), 1);
        for (const ControlTemplate& control : each.layout.controls) {
            if (control.id == -1) {
                continue;
            }
            SCOPED_TRACE(control.id);
            RECT place;
            GetWindowRect(dialog.Item(control.id), &place);
            // From screen to client coordinates; the RECT is passed as its two corner points.
            MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
            EXPECT_GE(place.left, 0);
            EXPECT_GE(place.top, 0);
            EXPECT_LE(place.right, client.right);
            EXPECT_LE(place.bottom, client.bottom);
            // Where the units say, to the rounding of one pixel.
            EXPECT_NEAR(place.left, units.X(control.x), 1);
            EXPECT_NEAR(place.top, units.Y(control.y), 1);
            // The far edge is converted from x + cx in one step. Converting x and cx apart would
            // round twice and could miss by more than the one pixel allowed.
            EXPECT_NEAR(place.right, units.X(control.x + control.cx), 1);
            EXPECT_NEAR(place.bottom, units.Y(control.y + control.cy), 1);
        }
    }
}

// A dialog that fits keeps the dialog font at its size and its units unscaled.
TEST(FitTest, ADialogThatFitsKeepsItsFont) {
    KitDialog dialog;
    dialog.Create();
    EXPECT_FALSE(dialog.Units().Scaled());
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog.m_hWnd, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    HDC screen = GetDC(nullptr);
    // 8 points in pixels, rounded: at 96 dots an inch 8 * 96 / 72 is 10.67, so 11.
    const int pixels = MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    // lfHeight is negative when it gives the height of the characters and not of the whole cell,
    // so only its size is compared.
    EXPECT_EQ(std::abs(font.lfHeight), pixels);
    // A dialog unit is a quarter of the base width and an eighth of the base height, so a
    // rectangle of 4 by 8 units maps to exactly the base units.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dialog.m_hWnd, &unit);
    EXPECT_EQ(dialog.Units().baseX, unit.right);
    EXPECT_EQ(dialog.Units().baseY, unit.bottom);
}

TEST(PlacementTest, TheWindowGoesWhereItsTitleBarStaysOnAScreen) {
    KitDialog dialog;
    dialog.Show();
    POINT topLeft{};
    ASSERT_TRUE(dialog.GetTopLeft(&topLeft));
    EXPECT_TRUE(dialog.PlaceAt({100, 120}));
    ASSERT_TRUE(dialog.GetTopLeft(&topLeft));
    EXPECT_EQ(topLeft.x, 100);
    EXPECT_EQ(topLeft.y, 120);
    // Off every screen: it stays.
    EXPECT_FALSE(dialog.PlaceAt({5000, 5000}));
    ASSERT_TRUE(dialog.GetTopLeft(&topLeft));
    EXPECT_EQ(topLeft.x, 100);
    // Half off the screen's edge: on it, but whole.
    EXPECT_TRUE(dialog.PlaceAt({1000, 700}));
    RECT frame;
    GetWindowRect(dialog.m_hWnd, &frame);
    EXPECT_LE(frame.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(frame.bottom, GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace
}  // namespace parvex::test
