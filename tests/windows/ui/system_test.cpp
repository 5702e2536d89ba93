// What the kit asks of Windows besides dialogs: the registry as the program's memory, Explorer,
// message boxes, the shell's folder browser, and the application object.

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/Wtf8.h"
#include "platform/shell/Shell.h"
#include "platform/ui/BrowseForFolder.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/Profile.h"
#include "tests/windows/WindowsTempTree.h"
#include "tests/windows/ui/UiTesting.h"

namespace parvex::test {
namespace {

// A key of its own under HKEY_CURRENT_USER, removed at the end.
class ProfileTest : public ::testing::Test {
protected:
    ~ProfileTest() override { RegDeleteTreeW(HKEY_CURRENT_USER, location.GetWide()); }

    void SetRaw(const wchar_t* section, const wchar_t* entry, DWORD type, const void* data,
                DWORD bytes) {
        HKEY key = nullptr;
        const std::wstring path = std::wstring(location.GetWide()) + L"\\" + section;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, entry, 0, type, static_cast<const BYTE*>(data), bytes),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    const CString location =
        CString::FromUtf8("Software\\Parvex tests " + std::to_string(GetCurrentProcessId()));
};

TEST_F(ProfileTest, StringsComeBackAsWritten) {
    EXPECT_EQ(Profile::UserLocation(), CString("Software\\Parvex"));
    const Profile profile(location);
    const CString values[] = {
        "",
        "C:\\plain",
        "D:\\caf\u00e9 \u4e2d\u6587 \U0001F4C1",
        std::u16string{u'C', u':', u'\\', 0xD800, u'x'},  // a name Windows allows
        "two\nlines",
    };
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const std::string entry = "Entry " + std::to_string(i);
        EXPECT_TRUE(profile.WriteString("Roots", entry.c_str(), values[i]));
    }
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(i);
        const std::string entry = "Entry " + std::to_string(i);
        EXPECT_EQ(profile.GetString("Roots", entry.c_str()), values[i]);
    }
    EXPECT_TRUE(profile.WriteString("Roots", "Entry 1", "again"));
    EXPECT_EQ(profile.GetString("Roots", "Entry 1"), CString("again"));
    // Another profile on the same key reads the same.
    EXPECT_EQ(Profile(location).GetString("Roots", "Entry 2"), values[2]);
}

TEST_F(ProfileTest, WhatIsMissingOrHoldsNoStringReadsAsNothing) {
    const Profile profile(location);
    EXPECT_EQ(profile.GetString("Roots", "Primary"), std::nullopt);  // no key at all
    ASSERT_TRUE(profile.WriteString("Roots", "Primary", "x"));
    EXPECT_EQ(profile.GetString("Roots", "Secondary"), std::nullopt);
    EXPECT_EQ(profile.GetString("Window", "Position"), std::nullopt);
    const DWORD number = 5;
    SetRaw(L"Roots", L"Number", REG_DWORD, &number, sizeof number);
    EXPECT_EQ(profile.GetString("Roots", "Number"), std::nullopt);
    SetRaw(L"Roots", L"Bytes", REG_BINARY, "abc", 3);
    EXPECT_EQ(profile.GetString("Roots", "Bytes"), std::nullopt);
    // A string stored without its terminator is whole all the same.
    SetRaw(L"Roots", L"Bare", REG_SZ, L"abc", 3 * sizeof(wchar_t));
    EXPECT_EQ(profile.GetString("Roots", "Bare"), CString("abc"));
}

TEST_F(ProfileTest, AWriteThatFailsSaysSo) {
    // No key name is this long.
    const Profile profile(location + "\\" + CString::FromUtf8(std::string(300, 'k')));
    EXPECT_FALSE(profile.WriteString("Roots", "Primary", "x"));
    EXPECT_EQ(profile.GetString("Roots", "Primary"), std::nullopt);
}

TEST(ShellTest, ExploreRefusesWhatIsNotAnExistingFolder) {
    const WindowsTempTree tree;
    tree.File("file.txt", 3);
    const std::string refused[] = {
        "",
        tree / "missing",
        tree / "file.txt",
        "C:\\\xFF\xFE",              // not WTF-8
        std::string("C:\\a\0b", 6),  // a NUL cuts no path short
    };
    for (const std::string& folder : refused) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(DesktopShell().Explore(folder));
    }
}

struct Found {
    HWND skip;
    HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    auto& found = *reinterpret_cast<Found*>(data);
    if (window != found.skip && IsWindowVisible(window) && ClassOf(window) == L"#32770") {
        found.box = window;
        return FALSE;
    }
    return TRUE;
}

TEST(MessageBoxTest, TheScreensMessagesShowTheTextWithOneOkAndNoIcon) {
    KitDialog owner;
    owner.Show();
    CString caption;
    std::vector<CString> texts;
    std::vector<std::pair<int, CString>> buttons;
    int icons = 0;
    HWND ownedBy = nullptr;
    bool ownerEnabled = true;
    std::function<void()> look = [&] {
        Found found{owner.m_hWnd, nullptr};
        EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&found));
        if (!found.box) {
            owner.PostCall(look);
            return;
        }
        caption = TextOf(found.box);
        ownedBy = GetWindow(found.box, GW_OWNER);
        ownerEnabled = IsWindowEnabled(owner.m_hWnd);
        for (HWND child = GetWindow(found.box, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child)) {
                continue;
            }
            const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
            if (ClassOf(child) == L"Button") {
                buttons.emplace_back(GetDlgCtrlID(child), TextOf(child));
            } else if (ClassOf(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
                icons += SendMessageW(child, STM_GETICON, 0, 0) != 0;
            } else if (ClassOf(child) == L"Static") {
                texts.push_back(TextOf(child));
            }
        }
        PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    };
    owner.PostCall(look);
    ScreenMessages().Show(owner.m_hWnd, "Line one\nline two, \u00e9", "Caption \u00e9");
    EXPECT_EQ(caption, CString("Caption \u00e9"));
    EXPECT_EQ(ownedBy, owner.m_hWnd);
    EXPECT_FALSE(ownerEnabled);  // modal over its owner
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].first, IDOK);
    EXPECT_EQ(buttons[0].second, CString("OK"));
    EXPECT_EQ(icons, 0);
    EXPECT_NE(std::find(texts.begin(), texts.end(), CString("Line one\nline two, \u00e9")),
              texts.end());
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
}

struct Browsing {
    CString target;
    bool accept;
    std::vector<std::pair<UINT, CString>> events;
    bool answered = false;
};

// A browser that never reaches the folder it is told is cancelled after a while, so that the
// test fails instead of waiting.
void CALLBACK GiveUp(HWND browser, UINT, UINT_PTR timer, DWORD) {
    KillTimer(browser, timer);
    PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
}

// Wine's browser may drop a selection asked for while it still fills its tree (seen under
// load): it is told the same folder again every two seconds until it shows it.
thread_local const Browsing* tBrowsing = nullptr;
void CALLBACK TellAgain(HWND browser, UINT, UINT_PTR timer, DWORD) {
    if (!tBrowsing || tBrowsing->answered) {
        KillTimer(browser, timer);
        return;
    }
    BrowseSetSelection(browser, tBrowsing->target);
}

int BrowseEvents(HWND browser, UINT message, const CString& path, LPARAM data) {
    auto& browsing = *reinterpret_cast<Browsing*>(data);
    browsing.events.emplace_back(message, path);
    if (message == BFFM_INITIALIZED) {
        BrowseSetSelection(browser, browsing.target);
        SetTimer(browser, 1, 20000, GiveUp);
        tBrowsing = &browsing;
        SetTimer(browser, 2, 2000, TellAgain);
    }
    // The browser may tell of other selections on its way there (wine's, as it fills its
    // tree); it is answered once it shows the folder it was told.
    if (message == BFFM_SELCHANGED && path == browsing.target && !browsing.answered) {
        browsing.answered = true;
        PostMessageW(browser, WM_COMMAND, browsing.accept ? IDOK : IDCANCEL, 0);
    }
    return 0;
}

// The browser tells of the folder it starts in and of each it shows, goes where it is told,
// and gives back the one chosen, with a name that is not ASCII.
TEST(BrowseTest, TheBrowserShowsTheFolderItIsToldAndGivesBackTheOneChosen) {
    // On the system drive: the temporary folder may be hidden from the browser.
    const std::wstring top = L"C:\\parvex-browse-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring target = top + L"\\caf\u00e9";
    ASSERT_TRUE(CreateDirectoryW(top.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    struct Remove {
        const std::wstring& top;
        const std::wstring& target;
        ~Remove() {
            RemoveDirectoryW(target.c_str());
            RemoveDirectoryW(top.c_str());
        }
    } remove{top, target};
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        Browsing browsing{CString(target.c_str()), accept, {}};
        BrowseInfo info;
        info.title = "Choose the Primary folder";
        info.flags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
        info.callback = &BrowseEvents;
        info.data = reinterpret_cast<LPARAM>(&browsing);
        const std::optional<CString> chosen = BrowseForFolder(info);
        ASSERT_FALSE(browsing.events.empty());
        EXPECT_EQ(browsing.events[0],
                  std::make_pair(static_cast<UINT>(BFFM_INITIALIZED), CString()));
        EXPECT_TRUE(browsing.answered);  // it reached the folder it was told
        if (accept) {
            EXPECT_EQ(chosen, browsing.target);
        } else {
            EXPECT_EQ(chosen, std::nullopt);
        }
    }
}

class App final : public CWinApp {
public:
    BOOL InitInstance() override {
        name = AfxGetAppName();
        KitDialog main;
        m_pMainWnd = &main;
        main.Create();
        mainSeen = AfxGetMainWnd();
        listMade = ClassOf(main.Item(kList)) == L"SysListView32";
        // A dialog given no owner is owned by the main window.
        KitDialog other;
        other.Create();
        ownedByMain = GetWindow(other.m_hWnd, GW_OWNER) == main.m_hWnd;
        m_pMainWnd = nullptr;
        return FALSE;
    }
    CString name;
    CWnd* mainSeen = nullptr;
    bool listMade = false;
    bool ownedByMain = false;
};

TEST(CWinAppTest, RunNamesTheApplicationAndRunsInitInstance) {
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetAppName(), CString("Parvex"));
    {
        App app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.name, CString("Parvex"));
        EXPECT_NE(app.mainSeen, nullptr);
        EXPECT_TRUE(app.listMade);
        EXPECT_TRUE(app.ownedByMain);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
    }
    {
        App app;
        app.m_pszAppName = "Other \u00e9";
        app.Run();
        EXPECT_EQ(app.name, CString("Other \u00e9"));
        EXPECT_EQ(AfxGetAppName(), CString("Other \u00e9"));
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
}  // namespace parvex::test
