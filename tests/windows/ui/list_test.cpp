// The report list in virtual mode, on a real SysListView32: a million records shown without
// being turned into texts, the control asking the dialog for its cells, selection and its
// notifications, rows of texts moving through inserts and deletes with their selection,
// columns, activation by Enter, and the texts drawn over the list.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/windows/ui/UiTesting.h"

namespace parvex::test {
namespace {

// Record i reads "r<i> c<column>"; its data is 3i + 1. Counts the texts made.
class NumberedRecords final : public ListRecords {
public:
    explicit NumberedRecords(std::size_t count, std::size_t padding = 0)
        : count_(count), padding_(padding) {}
    std::size_t Count() const override { return count_; }
    CString Text(std::size_t record, int column) const override {
        ++made;
        return CString::FromUtf8("r" + std::to_string(record) + " c" + std::to_string(column) +
                                 std::string(padding_, '.'));
    }
    LPARAM Data(std::size_t record) const override { return static_cast<LPARAM>(record * 3 + 1); }

    mutable long made = 0;

private:
    std::size_t count_;
    std::size_t padding_;
};

// What the control shows in a cell: asked of the control, which asks the dialog.
std::wstring CellOf(HWND list, int row, int column, int room = 256) {
    std::wstring text(static_cast<std::size_t>(room), L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = room;
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                     reinterpret_cast<LPARAM>(&item));
    return std::wstring(item.pszText, static_cast<std::size_t>(length));
}

std::vector<int> Selected(const CListCtrl& list) {
    std::vector<int> rows;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row != -1;
         row = list.GetNextItem(row, LVNI_SELECTED)) {
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Texts(const CListCtrl& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        texts.push_back(list.GetItemText(row, column).ToUtf8());
    }
    return texts;
}

class ListTest : public ::testing::Test {
protected:
    ListTest() {
        dialog.onItemChanged = [this](const NMLISTVIEW& change) { changes.push_back(change); };
        dialog.Show();
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
        list.InsertColumn(1, "Size", LVCFMT_LEFT, 80);
    }

    KitDialog dialog;
    CListCtrl& list = dialog.list;
    std::vector<NMLISTVIEW> changes;
};

TEST_F(ListTest, AMillionRecordsShowWithoutBeingMadeIntoTexts) {
    auto owned = std::make_unique<NumberedRecords>(1'000'000);
    const NumberedRecords* records = owned.get();
    list.SetItemRecords(std::move(owned));
    RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpWaiting();

    EXPECT_EQ(list.GetItemCount(), 1'000'000);
    EXPECT_EQ(ListView_GetItemCount(list.m_hWnd), 1'000'000);
    EXPECT_GT(records->made, 0);     // the rows in view were drawn
    EXPECT_LT(records->made, 2000);  // and only those
    EXPECT_EQ(list.GetItemRecords(), records);
    EXPECT_EQ(list.GetItemText(999'999, 1), CString("r999999 c1"));
    EXPECT_EQ(list.GetItemText(5, 2), CString());  // no such column
    EXPECT_EQ(list.GetItemData(5), 16);
    EXPECT_EQ(list.GetItemRecord(123), 123);
    EXPECT_EQ(list.GetItemRecord(1'000'000), -1);
    // The control's own requests are answered from the records.
    EXPECT_EQ(CellOf(list.m_hWnd, 123'456, 1), L"r123456 c1");
    EXPECT_EQ(CellOf(list.m_hWnd, 999'999, 0), L"r999999 c0");
}

// The answer fits the control's buffer, or the control reads ours and takes what fits.
TEST_F(ListTest, DisplayRequestsAreAnsweredWhateverTheBufferSize) {
    list.SetItemRecords(std::make_unique<NumberedRecords>(10, 600));
    const std::wstring whole = L"r7 c1" + std::wstring(600, L'.');
    EXPECT_EQ(CellOf(list.m_hWnd, 7, 1, 1024), whole);
    EXPECT_EQ(CellOf(list.m_hWnd, 7, 1, 8), whole.substr(0, 7));
    EXPECT_EQ(CellOf(list.m_hWnd, 7, 1, 606), whole);
}

// Records that cannot be read: every cell fails.
class UnreadableRecords final : public ListRecords {
public:
    std::size_t Count() const override { return 50; }
    CString Text(std::size_t, int) const override { throw std::runtime_error("unreadable"); }
    LPARAM Data(std::size_t) const override { return 0; }
};

// Painting asks for every cell in view and each fails: that is told once for the rows, which
// show nothing, and told again for new rows that fail.
TEST_F(ListTest, RecordsThatFailWhilePaintedAreToldOnceForTheRows) {
    RecordingMessages messages;
    dialog.SetMessageSink(messages);
    for (int rowsGiven = 1; rowsGiven <= 2; ++rowsGiven) {
        list.SetItemRecords(std::make_unique<UnreadableRecords>());
        RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(CellOf(list.m_hWnd, 3, 1), L"");
        ASSERT_EQ(messages.shown.size(), static_cast<std::size_t>(rowsGiven));
        EXPECT_EQ(messages.shown.back().text, CString("unreadable"));
    }
}

TEST_F(ListTest, SelectingRowsOfAMillionIsToldToTheHandler) {
    list.SetItemRecords(std::make_unique<NumberedRecords>(1'000'000));
    changes.clear();
    EXPECT_TRUE(list.SetItemState(500'000, LVIS_SELECTED, LVIS_SELECTED));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].iItem, 500'000);
    EXPECT_EQ(changes[0].hdr.idFrom, static_cast<UINT_PTR>(kList));
    EXPECT_TRUE(changes[0].uNewState & LVIS_SELECTED);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 500'000);
    EXPECT_EQ(list.GetNextItem(500'000, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetSelectedCount(), 1u);

    // One row at a time: the list is single-selection.
    EXPECT_TRUE(list.SetItemState(999'999, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(Selected(list), std::vector<int>{999'999});

    changes.clear();
    EXPECT_TRUE(list.SetItemState(999'999, 0, LVIS_SELECTED));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].iItem, 999'999);
    EXPECT_TRUE(changes[0].uOldState & LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 0u);

    // The focus moving alone is no change to the dialogs.
    changes.clear();
    ListView_SetItemState(list.m_hWnd, 10, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_TRUE(changes.empty());
    // Nor is what asks for no selection, or a row that is not there.
    EXPECT_FALSE(list.SetItemState(10, LVIS_FOCUSED, LVIS_FOCUSED));
    EXPECT_FALSE(list.SetItemState(1'000'000, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_TRUE(changes.empty());
}

// A virtual list tells of a range selected at once in one notification; the dialogs hear of
// it as a change of its first row.
TEST(ListRangeTest, ARangeSelectedAtOnceIsToldAsAChange) {
    static const DialogTemplate multiple{
        "Ranges", 200, 100, {{kList, ControlKind::ListView, "", 7, 7, 186, 86, WS_TABSTOP}}};
    KitDialog dialog(multiple);
    std::vector<NMLISTVIEW> changes;
    dialog.onItemChanged = [&](const NMLISTVIEW& change) { changes.push_back(change); };
    dialog.Show();
    dialog.list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    dialog.list.SetItemRecords(std::make_unique<NumberedRecords>(1'000'000));

    NMLVODSTATECHANGE range{};
    range.hdr = {dialog.list.m_hWnd, static_cast<UINT_PTR>(kList), LVN_ODSTATECHANGED};
    range.iFrom = 20;
    range.iTo = 40;
    range.uNewState = LVIS_SELECTED;
    changes.clear();
    SendMessageW(dialog.m_hWnd, WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&range));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].hdr.code, static_cast<UINT>(LVN_ITEMCHANGED));
    EXPECT_EQ(changes[0].iItem, 20);
    EXPECT_TRUE(changes[0].uNewState & LVIS_SELECTED);

    // And a real one: Shift+End from a focused row selects to the end.
    dialog.list.SetItemState(999'990, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(dialog.list.m_hWnd);
    changes.clear();
    BYTE keys[256];
    GetKeyboardState(keys);
    const BYTE shift = keys[VK_SHIFT];
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(dialog.list.m_hWnd, WM_KEYDOWN, VK_END, 1);
    keys[VK_SHIFT] = shift;
    SetKeyboardState(keys);
    EXPECT_EQ(dialog.list.GetSelectedCount(), 10u);
    EXPECT_EQ(dialog.list.GetNextItem(-1, LVNI_SELECTED), 999'990);
    EXPECT_FALSE(changes.empty());
}

TEST(ListRowsTest, RowsOfTextsKeepTheirTextsDataAndSelectionThroughInsertsAndDeletes) {
    static const DialogTemplate multiple{
        "Rows", 200, 100, {{kList, ControlKind::ListView, "", 7, 7, 186, 86, WS_TABSTOP}}};
    KitDialog rowsDialog(multiple);
    std::vector<NMLISTVIEW> heard;
    rowsDialog.onItemChanged = [&](const NMLISTVIEW& change) { heard.push_back(change); };
    rowsDialog.Show();
    CListCtrl& rows = rowsDialog.list;
    rows.InsertColumn(0, "Name");
    rows.InsertColumn(1, "Note");
    EXPECT_EQ(rows.InsertItem(0, "a"), 0);
    EXPECT_EQ(rows.InsertItem(1, "c"), 1);
    EXPECT_EQ(rows.InsertItem(1, "b"), 1);
    EXPECT_EQ(rows.InsertItem(99, "d"), 3);  // past the end: appended
    EXPECT_EQ(rows.InsertItem(-1, "x"), -1);
    EXPECT_EQ(Texts(rows, 0), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(rows.SetItemText(1, 1, "b, noted"));
    EXPECT_FALSE(rows.SetItemText(1, 2, "no such column"));
    EXPECT_FALSE(rows.SetItemText(4, 0, "no such row"));
    EXPECT_EQ(rows.GetItemText(1, 1), CString("b, noted"));
    EXPECT_EQ(rows.GetItemText(2, 1), CString());
    EXPECT_EQ(CellOf(rows.m_hWnd, 1, 1), L"b, noted");
    EXPECT_TRUE(rows.SetItem(2, 0, LVIF_PARAM, {}, 77));
    EXPECT_FALSE(rows.SetItem(2, 1, LVIF_PARAM, {}, 78));  // data belongs to sub-item 0
    EXPECT_EQ(rows.GetItemData(2), 77);
    EXPECT_EQ(rows.GetItemRecord(2), -1);

    // c and a selected, d focused.
    rows.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    rows.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(rows.m_hWnd, 3, LVIS_FOCUSED, LVIS_FOCUSED);
    heard.clear();
    // Rows come and go quietly, and the selection and focus stay with their rows.
    rows.InsertItem(1, "a2");
    EXPECT_EQ(Texts(rows, 0), (std::vector<std::string>{"a", "a2", "b", "c", "d"}));
    EXPECT_EQ(Selected(rows), (std::vector<int>{0, 3}));
    EXPECT_EQ(ListView_GetNextItem(rows.m_hWnd, -1, LVNI_FOCUSED), 4);
    EXPECT_EQ(rows.GetItemData(3), 77);
    EXPECT_TRUE(rows.DeleteItem(2));
    EXPECT_EQ(Texts(rows, 0), (std::vector<std::string>{"a", "a2", "c", "d"}));
    EXPECT_EQ(Selected(rows), (std::vector<int>{0, 2}));
    EXPECT_EQ(ListView_GetNextItem(rows.m_hWnd, -1, LVNI_FOCUSED), 3);
    EXPECT_TRUE(heard.empty());
    // The focused row goes: no row is focused.
    EXPECT_TRUE(rows.DeleteItem(3));
    EXPECT_EQ(ListView_GetNextItem(rows.m_hWnd, -1, LVNI_FOCUSED), -1);
    EXPECT_FALSE(rows.DeleteItem(3));
    EXPECT_EQ(ListView_GetItemCount(rows.m_hWnd), 3);

    // Columns move the texts with them.
    EXPECT_EQ(rows.InsertColumn(0, "First"), 0);
    EXPECT_EQ(rows.GetColumnText(0), CString("First"));
    EXPECT_EQ(rows.GetColumnText(1), CString("Name"));
    EXPECT_EQ(rows.GetItemText(0, 1), CString("a"));
    EXPECT_EQ(rows.GetItemText(0, 0), CString());
    EXPECT_EQ(CellOf(rows.m_hWnd, 2, 1), L"c");
    EXPECT_TRUE(rows.DeleteColumn(0));
    EXPECT_EQ(rows.GetColumnText(0), CString("Name"));
    EXPECT_EQ(rows.GetItemText(0, 0), CString("a"));
    EXPECT_EQ(CellOf(rows.m_hWnd, 2, 0), L"c");
    EXPECT_EQ(rows.GetColumnText(5), CString());
    EXPECT_FALSE(rows.DeleteColumn(5));

    // Emptied, the list says its selection went.
    heard.clear();
    EXPECT_TRUE(rows.DeleteAllItems());
    EXPECT_EQ(rows.GetItemCount(), 0);
    EXPECT_EQ(rows.GetSelectedCount(), 0u);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].iItem, -1);
}

TEST_F(ListTest, RowsOfTextsAmongRecordsKeepTheirKinds) {
    list.SetItemRecords(std::make_unique<NumberedRecords>(3));
    EXPECT_EQ(list.InsertItem(1, "own"), 1);
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"r0 c0", "own", "r1 c0", "r2 c0"}));
    EXPECT_EQ(list.GetItemRecord(1), -1);
    EXPECT_EQ(list.GetItemRecord(2), 1);
    EXPECT_FALSE(list.SetItemText(2, 0, "a record's texts are its own"));
    EXPECT_TRUE(list.SetItem(2, 0, LVIF_PARAM, {}, 99));
    EXPECT_EQ(list.GetItemData(2), 99);
    EXPECT_EQ(list.GetItemRecord(2), 1);
    EXPECT_EQ(list.GetItemData(3), 7);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(CellOf(list.m_hWnd, 0, 0), L"own");
    EXPECT_EQ(CellOf(list.m_hWnd, 1, 1), L"r1 c1");
    // New records replace every row and say the selection went.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    changes.clear();
    list.SetItemRecords(std::make_unique<NumberedRecords>(2));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].iItem, -1);
}

// A letter typed in the list goes to the next row that starts with it, whatever its case.
TEST(ListTypingTest, ALetterGoesToTheRowThatStartsWithIt) {
    const struct {
        wchar_t letter;
        int row;  // -1: none is selected
    } typed[] = {{L'b', 1}, {L'C', 2}, {L'z', -1}};
    for (const auto& each : typed) {
        SCOPED_TRACE(static_cast<char>(each.letter));
        // A list of its own: letters typed one soon after the other make one prefix.
        KitDialog dialog;
        dialog.Show();
        dialog.list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        for (const char* name : {"apple", "Banana", "cherry", "citrus"}) {
            dialog.list.InsertItem(dialog.list.GetItemCount(), name);
        }
        SetFocus(dialog.list.m_hWnd);
        SendMessageW(dialog.list.m_hWnd, WM_CHAR, each.letter, 1);
        EXPECT_EQ(dialog.list.GetNextItem(-1, LVNI_SELECTED), each.row);
    }
}

// Enter on the list activates the focused row, as a double click does; it does not end the
// dialog.
TEST(ListActivationTest, EnterActivatesTheFocusedRow) {
    KitDialog dialog;
    std::vector<int> activated;
    dialog.onItemActivate = [&](const NMLISTVIEW& activation) {
        activated.push_back(activation.iItem);
        dialog.EndDialog(8);
    };
    dialog.Create();
    dialog.list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    dialog.list.SetItemRecords(std::make_unique<NumberedRecords>(10));
    dialog.list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dialog.PostCall([&] {
        SetFocus(dialog.list.m_hWnd);
        PostMessageW(dialog.list.m_hWnd, WM_KEYDOWN, VK_RETURN, 1);
        dialog.PostCall([&] { dialog.EndDialog(-1); });
    });
    EXPECT_EQ(dialog.DoModal(), 8);
    EXPECT_EQ(activated, std::vector<int>{3});
}

// Whether the list's middle, below its headings, shows anything but the list's background.
bool DrawnInTheMiddle(HWND list) {
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT area;
    GetClientRect(list, &area);
    HDC dc = GetDC(list);
    const COLORREF background = ListView_GetBkColor(list);
    bool drawn = false;
    const LONG middle = (area.top + area.bottom) / 2;
    for (LONG y = middle - 10; y <= middle + 10 && !drawn; ++y) {
        for (LONG x = area.left + 2; x < area.right - 2 && !drawn; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            drawn = pixel != CLR_INVALID && pixel != background;
        }
    }
    ReleaseDC(list, dc);
    return drawn;
}

TEST_F(ListTest, TheEmptyTextShowsWhileTheListHasNoRows) {
    EXPECT_FALSE(DrawnInTheMiddle(list.m_hWnd));
    list.SetEmptyText("Comparing...\nPrimary: 12 entries read");
    EXPECT_TRUE(DrawnInTheMiddle(list.m_hWnd));
    list.InsertItem(0, "a row");
    EXPECT_FALSE(DrawnInTheMiddle(list.m_hWnd));  // one row, at the top
    list.DeleteItem(0);
    EXPECT_TRUE(DrawnInTheMiddle(list.m_hWnd));
    list.SetEmptyText({});
    EXPECT_FALSE(DrawnInTheMiddle(list.m_hWnd));
}

TEST_F(ListTest, TheStatusTextIsABoxAtTheFootOfTheRowsHiddenWhenEmpty) {
    list.SetItemRecords(std::make_unique<NumberedRecords>(1000));
    const auto box = [&] {
        for (HWND child = GetWindow(dialog.m_hWnd, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (ClassOf(child) == L"Parvex.ListStatus") {
                return child;
            }
        }
        return HWND{};
    };
    EXPECT_TRUE(!box() || !IsWindowVisible(box()));
    list.SetStatusText("Copying... 3 s\nC:\\a\\b");
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(IsWindowVisible(box()));
    EXPECT_EQ(TextOf(box()), CString("Copying... 3 s\nC:\\a\\b"));
    RECT status;
    RECT rows;
    GetWindowRect(box(), &status);
    GetWindowRect(list.m_hWnd, &rows);
    EXPECT_GT(status.left, rows.left);
    EXPECT_LT(status.right, rows.right);
    EXPECT_LT(status.bottom, rows.bottom);
    EXPECT_GT(status.top, (rows.top + rows.bottom) / 2);  // at the foot
    // Two lines high, and over the rows: the list is below it.
    EXPECT_GT(status.bottom - status.top, 2 * HIWORD(GetDialogBaseUnits()) / 2);
    EXPECT_EQ(GetWindow(box(), GW_HWNDNEXT), list.m_hWnd);
    // Clicks go through to the list.
    const POINT inside{(status.left + status.right) / 2, (status.top + status.bottom) / 2};
    EXPECT_EQ(SendMessageW(box(), WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTTRANSPARENT);
    list.SetStatusText({});
    EXPECT_FALSE(IsWindowVisible(box()));
}

}  // namespace
}  // namespace parvex::test
