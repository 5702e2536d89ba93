// The main dialog through the kit alone, so that the same tests run on the Qt side and on the
// native Win32 side: START on two small trees, Copy, Explore, the ignore list editor, the
// dialog's menu, settings kept between starts, the window on a small screen, and names that
// are not valid text.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/AboutDlg.h"
#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "app/Settings.h"
#include "ignore/IgnoreDialog.h"
#include "res/resource.h"
#include "tests/kit/Driver.h"
#include "tests/kit/KitTree.h"
#include "tests/support/FakeFileSystem.h"

namespace parvex {

// How a failing test shows a string.
void PrintTo(const CString& text, std::ostream* out) {
    *out << '"' << text.ToUtf8() << '"';
}

}  // namespace parvex

namespace parvex::test {
namespace {

// Notes every message the dialog would show.
class Messages final : public MessageSink {
public:
    void Show(HWND, const CString& text, const CString&) override { shown.push_back(text); }
    std::vector<CString> shown;
};

// Notes every folder the file manager is asked to show.
class Explorer final : public Shell {
public:
    bool Explore(const std::string& folder) override {
        folders.push_back(folder);
        return true;
    }
    std::vector<std::string> folders;
};

// `path` with '/' between names written with the platform's separator.
CString Row(const std::string& path) {
    std::string native;
    for (const char c : path) {
        native += c == '/' ? kSeparator : c;
    }
    return ToVisible(native);
}

std::vector<std::pair<CString, CString>> Rows(CListCtrl& list) {
    std::vector<std::pair<CString, CString>> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        rows.emplace_back(list.GetItemText(i, 0), list.GetItemText(i, 1));
    }
    return rows;
}

// Two small trees with every kind of difference.
struct ExampleTrees {
    ExampleTrees() {
        primary.File("a.txt", 100);
        primary.File("docs/old/x.doc", 5);
        primary.File("docs/r1.doc", 10);
        primary.File("docs/r2.doc", 20);
        primary.File("pics/p1.jpg", 50);
        primary.File("Thumbs.db", 7);
        secondary.File("a.txt", 120);
        secondary.File("b.txt", 3);
        secondary.File("docs/new/y.doc", 1);
        secondary.File("docs/r1.doc", 10);
        secondary.File("docs/r3.doc", 30);
        secondary.File("music/m1.mp3", 4);
        secondary.File("music/sub/m2.mp3", 6);
    }
    KitTree primary, secondary;
};

// The main dialog as the program opens it, with recorders for messages and the file manager.
class Window {
public:
    explicit Window(Settings* settings = nullptr, CStringList roots = {}) {
        dlg.SetMessageSink(messages);
        dlg.SetShell(explorer);
        dlg.m_startUp = {std::move(roots), settings};
        dlg.Create();
        Show(dlg);
    }
    CString Text(int id) {
        CString text;
        dlg.GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    void Start(const std::string& primary, const std::string& secondary) {
        dlg.GetDlgItem(IDC_PRIMARY)->SetWindowText(ToDisplay(primary));
        dlg.GetDlgItem(IDC_SECONDARY)->SetWindowText(ToDisplay(secondary));
        Click(dlg, IDC_START);
        ASSERT_TRUE(WaitFor([&] { return !dlg.Running(); }));
    }
    // The row whose Primary or Secondary cell shows `path`, selected alone.
    void Select(const CString& cell) {
        CListCtrl& list = dlg.m_resultsList;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            list.SetItemState(i, 0, LVIS_SELECTED);
        }
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItemText(i, 0) == cell || list.GetItemText(i, 1) == cell) {
                list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
                return;
            }
        }
        FAIL() << "no row shows " << cell.ToUtf8();
    }
    void Copy() {
        Click(dlg, IDC_COPY);
        ASSERT_TRUE(WaitFor([&] { return !dlg.Copying(); }));
    }

    Messages messages;
    Explorer explorer;
    CParvexDlg dlg;
};

// Which rows come first follows the file system's listing order (a hash on ext4, wine's on
// Windows): the rows are compared as a set here, their order in tests/gui on a tree in memory.
TEST(MainDialogKit, StartShowsTheDifferencesWithTheCounts) {
    ExampleTrees trees;
    Window w;
    w.Start(trees.primary.Path(), trees.secondary.Path());
    std::vector<std::pair<CString, CString>> expected = {
        {Row("pics"), "!! Folder missing (contains 1 items)"},
        {Row("docs/r2.doc"), "!! File missing"},
        {Row("docs/old"), "!! Folder missing (contains 1 items)"},
        {"!! Folder missing (contains 1 items)", Row("docs/new")},
        {"!! File missing", Row("docs/r3.doc")},
        {Row("a.txt"), "!! Exists, different size"},
        {"!! File missing", Row("b.txt")},
        {"!! Folder missing (contains 2 items)", Row("music")},
    };
    std::vector<std::pair<CString, CString>> rows = Rows(w.dlg.m_resultsList);
    std::ranges::sort(rows);
    std::ranges::sort(expected);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(w.dlg.m_resultsList.GetColumnText(0), CString("On Primary (5 files)"));
    EXPECT_EQ(w.dlg.m_resultsList.GetColumnText(1), CString("On Secondary (7 files)"));
    EXPECT_TRUE(w.messages.shown.empty());
    CString start;
    w.dlg.GetDlgItem(IDC_START)->GetWindowText(start);
    EXPECT_EQ(start, CString("START"));
}

TEST(MainDialogKit, EnterInARootStarts) {
    ExampleTrees trees;
    Window w;
    w.dlg.GetDlgItem(IDC_PRIMARY)->SetWindowText(ToDisplay(trees.primary.Path()));
    w.dlg.GetDlgItem(IDC_SECONDARY)->SetWindowText(ToDisplay(trees.secondary.Path()));
    PressEnter(w.dlg, IDC_SECONDARY);
    ASSERT_TRUE(
        WaitFor([&] { return !w.dlg.Running() && w.dlg.m_resultsList.GetItemCount() > 0; }));
    EXPECT_EQ(w.dlg.m_resultsList.GetItemCount(), 8);
}

// A missing file and a missing folder are copied across, a different size replaces the
// smaller file, and a row that cannot be copied is refused with a message.
TEST(MainDialogKit, CopyBringsEntriesAcrossAndRefusesWhatItCannot) {
    ExampleTrees trees;
    trees.primary.File("clash", 1);  // a file facing a folder cannot be copied either way
    trees.secondary.File("clash/in", 1);
    Window w;
    w.Start(trees.primary.Path(), trees.secondary.Path());

    w.Select(Row("b.txt"));
    w.Copy();
    EXPECT_TRUE(trees.primary.Exists("b.txt"));
    w.Select(Row("docs/new"));
    w.Copy();
    EXPECT_TRUE(trees.primary.Exists("docs/new/y.doc"));
    w.Select(Row("a.txt"));
    w.Copy();
    EXPECT_EQ(trees.secondary.Size("a.txt"), 100u);
    EXPECT_TRUE(w.messages.shown.empty());
    for (const auto& [left, right] : Rows(w.dlg.m_resultsList)) {
        EXPECT_NE(left, Row("a.txt"));
        EXPECT_NE(right, Row("b.txt"));
        EXPECT_NE(right, Row("docs/new"));
    }

    w.Select(Row("clash"));
    w.Copy();
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0],
              CString("File copy failed\n'") + Row("clash") +
                  "': a folder has this name on the other side, and a file never replaces a "
                  "folder");
    EXPECT_EQ(trees.primary.Size("clash"), 1u);
}

TEST(MainDialogKit, ExploreOpensTheFoldersOfTheSelectedRow) {
    ExampleTrees trees;
    Window w;
    w.Start(trees.primary.Path(), trees.secondary.Path());
    w.Select(Row("docs/r3.doc"));
    Click(w.dlg, IDC_EXPLORE);
    const std::vector<std::string> expected = {trees.primary.Path("docs"),
                                               trees.secondary.Path("docs")};
    EXPECT_EQ(w.explorer.folders, expected);
}

// The editor works on a copy: Add and OK change the list; Cancel keeps it.
TEST(MainDialogKit, IgnoreListEditor) {
    Window w;
    for (const bool ok : {false, true}) {
        OnNextDialog([ok](CDialog& editor) {
            editor.GetDlgItem(IDC_NAME)->SetWindowText("desktop.ini");
            Click(editor, IDC_ADD);
            Click(editor, ok ? IDC_OK_BUTTON : IDC_CANCEL_BUTTON);
        });
        Click(w.dlg, IDC_IGNORE);
        const CStringList expected =
            ok ? CStringList{"Thumbs.db", "desktop.ini"} : CStringList{"Thumbs.db"};
        EXPECT_EQ(w.dlg.m_ignoreList, expected);
    }
    // An ignored name leaves the comparison.
    ExampleTrees trees;
    trees.secondary.File("desktop.ini", 1);
    w.Start(trees.primary.Path(), trees.secondary.Path());
    for (const auto& [left, right] : Rows(w.dlg.m_resultsList)) {
        EXPECT_NE(right, Row("desktop.ini"));
    }
}

TEST(MainDialogKit, TheDialogsMenu) {
    Window w;
    CMenu* menu = w.dlg.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuString(IDM_ABOUTBOX, MF_BYCOMMAND), CString("&About Parvex..."));
    EXPECT_EQ(menu->GetMenuString(IDM_COMPARE_CONTENTS, MF_BYCOMMAND),
              CString("Compare &contents of same-size files"));
    EXPECT_FALSE(menu->GetMenuState(IDM_COMPARE_CONTENTS, MF_BYCOMMAND) & MF_CHECKED);
    w.dlg.SendSysCommand(IDM_COMPARE_CONTENTS);
    EXPECT_TRUE(menu->GetMenuState(IDM_COMPARE_CONTENTS, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(w.dlg.m_compareContents);

    CString aboutCaption;
    OnNextDialog([&](CDialog& about) {
        about.GetWindowText(aboutCaption);
        Click(about, IDOK);
    });
    w.dlg.SendSysCommand(IDM_ABOUTBOX);
    EXPECT_EQ(aboutCaption, CString("About Parvex"));
}

// Roots, the ignore list and the menu's check are there again at the next start; a root
// given on the command line wins over the remembered one.
TEST(MainDialogKit, SettingsAreRememberedAcrossStarts) {
    ExampleTrees trees;
    const CString place = ScratchProfile();
    {
        Settings settings(place);
        Window w(&settings);
        w.dlg.m_ignoreList = {"Thumbs.db", "n\u00e9"};
        w.dlg.SendSysCommand(IDM_COMPARE_CONTENTS);
        w.Start(trees.primary.Path(), trees.secondary.Path());
    }
    {
        Settings settings(place);
        Window w(&settings);
        EXPECT_EQ(w.Text(IDC_PRIMARY), ToDisplay(trees.primary.Path()));
        EXPECT_EQ(w.Text(IDC_SECONDARY), ToDisplay(trees.secondary.Path()));
        EXPECT_EQ(w.dlg.m_ignoreList, (CStringList{"Thumbs.db", "n\u00e9"}));
        EXPECT_TRUE(w.dlg.m_compareContents);
    }
    {
        Settings settings(place);
        Window w(&settings, {"given"});
        EXPECT_EQ(w.Text(IDC_PRIMARY), CString("given"));
        EXPECT_EQ(w.Text(IDC_SECONDARY), ToDisplay(trees.secondary.Path()));
    }
    RemoveScratchProfile(place);
}

TEST(MainDialogKit, TheWindowFitsTheScreen) {
    Window w;
    EXPECT_TRUE(InsideWorkArea(w.dlg));
}

// A name that is not valid text (bytes that are not UTF-8 on Linux, an unpaired surrogate on
// Windows) shows escaped, and Copy still makes the very name. In memory: wine keeps names as
// UTF-8 and cannot make such a name on disk.
TEST(MainDialogKit, NamesThatAreNotText) {
#ifdef _WIN32
    const std::string odd = "caf\xED\xB2\x80";  // U+DC80 alone, as WTF-8
    const CString shown = "caf\\uDC80";
#else
    const std::string odd = "caf\xE9";
    const CString shown = "caf\\xE9";
#endif
#ifdef _WIN32
    const std::string drive = "C:";
#else
    const std::string drive;
#endif
    // The fake's paths are written with '/'; the window's with the platform's separator.
    FakeFileSystem files;
    files.AddRoot(drive + "/p", odd + ":4");
    files.AddRoot(drive + "/s", "");
    const std::string primary = drive + kSeparator + "p", secondary = drive + kSeparator + "s";
    Window w;
    w.dlg.SetFileSystem(files);
    w.Start(primary, secondary);
    ASSERT_EQ(w.dlg.m_resultsList.GetItemCount(), 1);
    EXPECT_EQ(w.dlg.m_resultsList.GetItemText(0, 0), shown);
    w.Select(shown);
    w.Copy();
    EXPECT_TRUE(w.messages.shown.empty());
    const FakeEntry* copied = files.FindFolder(secondary)->Find(odd);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->size, 4u);
    EXPECT_EQ(w.dlg.m_resultsList.GetItemCount(), 0);
}

}  // namespace
}  // namespace parvex::test
