// The Windows file system behind the engine, on real folders: listing, kinds and sizes,
// folder identity, paths beyond the old 260-character limit, names that are not valid UTF-16,
// failures in the system's own words, and making folders and copying files for a copy.

#include <gtest/gtest.h>
#include <windows.h>
#undef CopyFile  // FileSystem::CopyFile, not the name Windows gives CopyFileA

#include <algorithm>

#include "engine/Compare.h"
#include "engine/ErrorText.h"
#include "engine/FolderCopy.h"
#include "platform/fs/WindowsFileSystem.h"
#include "platform/fs/Wtf8.h"
#include "tests/support/Pairs.h"
#include "tests/windows/WindowsTempTree.h"

namespace parvex::test {
namespace {

class SkipDotNames final : public NameFilter {
public:
    bool Skips(const FolderId&, std::string_view name) const override {
        return name.starts_with('.');
    }
};

// "name kind size" for each entry, sorted: the listing order is the file system's.
class Listing final : public EntrySink {
public:
    void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
        const char* kinds[] = {"file", "folder", "linked"};
        entries.push_back(std::string(name) + " " + kinds[static_cast<int>(kind)] + " " +
                          std::to_string(size));
    }
    void Unexamined(std::string_view name, int error) override {
        entries.push_back(std::string(name) + " unexamined " + std::to_string(error));
    }
    std::string Sorted() {
        std::sort(entries.begin(), entries.end());
        std::string text;
        for (const std::string& entry : entries) {
            text += (text.empty() ? "" : " | ") + entry;
        }
        return text;
    }
    std::vector<std::string> entries;
};

std::string ListRoot(const std::string& path, int& error) {
    fs::WindowsFileSystem& fileSystem = fs::SystemFileSystem();
    OpenFolder folder;
    error = fileSystem.OpenRoot(path, folder);
    if (error != 0) {
        return {};
    }
    Listing listing;
    error = fileSystem.List(folder, SkipDotNames(), listing, Detail::Sizes);
    fileSystem.Close(folder);
    return listing.Sorted();
}

std::string Units(const std::wstring& units) {
    return fs::ToWtf8(units);
}

struct Compared {
    ComparisonResult result;
    std::vector<ListingFailure> failures;
};

Compared Compare(const std::string& primary, const std::string& secondary) {
    Compared compared;
    compared.result = CompareFolders(
        primary, secondary, kDefaultIgnore,
        [&](const ListingFailure& failure) { compared.failures.push_back(failure); },
        fs::SystemFileSystem());
    return compared;
}

TEST(WindowsFileSystem, ListsKindsAndSizesAsTheListingGivesThem) {
    WindowsTempTree t;
    t.File("a/empty", 0);
    t.File("a/small.txt", 12);
    t.File("a/big.iso", 5ull << 30);  // beyond 32 bits: the listing's two halves joined
    t.Folder("a/sub/inner");
    t.File("a/.hidden", 1);
    int error = -1;
    EXPECT_EQ(ListRoot(t / "a", error),
              "big.iso file 5368709120 | empty file 0 | small.txt file 12 | sub folder 0");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ListRoot(t / "a/sub/inner", error), "");
    EXPECT_EQ(error, 0);
}

// A name that is not one path component never reaches the system, which would take it as a
// path, or cut it at the NUL, and find another entry.
TEST(WindowsFileSystem, ANameThatIsNotOneComponentFindsNothing) {
    WindowsTempTree t;
    t.File("p/a", 1);
    t.File("p/d/f", 1);
    t.Folder("p/d/sub");
    fs::WindowsFileSystem& files = fs::SystemFileSystem();
    OpenFolder folder;
    ASSERT_EQ(files.OpenRoot(t / "p", folder), 0);
    const std::string names[] = {"d\\f", "d/f", "d\\sub", "d/sub", std::string("a\0b", 3), ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EntryKind kind{};
        std::uint64_t size = 0;
        EXPECT_NE(files.Examine(folder, name, kind, size), 0);
        OpenFolder child;
        EXPECT_NE(files.OpenChild(folder, name, child, Links::Follow), 0);
        EXPECT_FALSE(child.IsOpen());
    }
    files.Close(folder);
}

// Contents: the same bytes, a difference in the last byte beyond the first read block, and a
// file whose size is no longer the one the walk saw; a missing file is the side that failed.
TEST(WindowsFileSystem, ComparesContentsByteForByte) {
    WindowsTempTree t;
    const std::string big(3 << 20, 'x');
    std::string changed = big;
    changed.back() = 'y';
    t.Write("p/same", big);
    t.Write("s/same", big);
    t.Write("p/last", big);
    t.Write("s/last", changed);
    t.Write("p/short", "abc");
    t.Write("s/short", "ab");
    fs::WindowsFileSystem& fileSystem = fs::SystemFileSystem();
    OpenFolder p, s;
    ASSERT_EQ(fileSystem.OpenRoot(t / "p", p), 0);
    ASSERT_EQ(fileSystem.OpenRoot(t / "s", s), 0);
    const auto compare = [&](std::string_view name, std::uint64_t size) {
        return fileSystem.CompareFiles(p, name, s, name, size, nullptr);
    };
    EXPECT_EQ(compare("same", big.size()).verdict, ContentVerdict::Same);
    EXPECT_EQ(compare("last", big.size()).verdict, ContentVerdict::Different);
    const ContentComparison shorter = compare("short", 3);
    EXPECT_EQ(shorter.verdict, ContentVerdict::Failed);
    EXPECT_EQ(shorter.error, kChangedWhileRead);
    EXPECT_TRUE(shorter.inSecond);
    const ContentComparison missing = compare("none", 1);
    EXPECT_EQ(missing.verdict, ContentVerdict::Failed);
    EXPECT_FALSE(missing.inSecond);
    fileSystem.Close(p);
    fileSystem.Close(s);
}

// The same folder by any spelling of its path is one identity; another folder is another.
TEST(WindowsFileSystem, FolderIdentityComesFromTheVolumeAndFileIndex) {
    WindowsTempTree t;
    t.Folder("x/y");
    t.Folder("z");
    fs::WindowsFileSystem& fileSystem = fs::SystemFileSystem();
    const auto idOf = [&](const std::string& path) {
        OpenFolder folder;
        EXPECT_EQ(fileSystem.OpenRoot(path, folder), 0) << path;
        const FolderId id = folder.id;
        fileSystem.Close(folder);
        return id;
    };
    const FolderId x = idOf(t / "x");
    EXPECT_EQ(idOf(t / "x/y/.."), x);
    EXPECT_EQ(idOf(t.Path() + "/x/"), x);
    EXPECT_EQ(idOf(R"(\\?\)" + t / "x"), x);
    EXPECT_NE(idOf(t / "x/y"), x);
    EXPECT_NE(idOf(t / "z"), x);

    OpenFolder root, child;
    ASSERT_EQ(fileSystem.OpenRoot(t / "x", root), 0);
    EXPECT_EQ(fileSystem.OpenChild(root, "y", child, Links::Follow), 0);
    EXPECT_EQ(child.id, idOf(t / "x/y"));
    EXPECT_EQ(fileSystem.OpenChild(root, "y/..", child, Links::Follow),
              WindowsError(ERROR_INVALID_NAME));
    fileSystem.Close(child);
    fileSystem.Close(root);
}

TEST(WindowsFileSystem, FailuresCarryTheWindowsCodeAndText) {
    WindowsTempTree t;
    t.File("file", 1);
    struct Case {
        std::string path;
        std::vector<DWORD> codes;  // what Windows may say
    };
    const Case cases[] = {
        {t / "missing", {ERROR_FILE_NOT_FOUND}},
        {t / "missing/deeper", {ERROR_PATH_NOT_FOUND}},
        {t / "file", {ERROR_DIRECTORY}},
        {"caf\xE9", {ERROR_INVALID_NAME}},  // not WTF-8: no name on Windows has these bytes
    };
    for (const Case& c : cases) {
        int error = 0;
        ListRoot(c.path, error);
        EXPECT_NE(std::find_if(c.codes.begin(), c.codes.end(),
                               [&](DWORD code) { return WindowsError(code) == error; }),
                  c.codes.end())
            << c.path << ": " << (error & ~kWindowsErrorBit);
        // The system's sentence, not a number or the C library's words.
        const std::string text = ErrorText(error);
        EXPECT_FALSE(text.empty() || text.starts_with("Windows error") ||
                     text.starts_with("Unknown error") || text.ends_with("\n"))
            << text;
    }
}

// Paths far beyond MAX_PATH (260), in the tree and given as a root.
TEST(WindowsFileSystem, PathsBeyondTheOldLengthLimit) {
    WindowsTempTree t;
    const std::string level(60, 'l');
    std::string deep;
    for (int i = 0; i < 8; ++i) {
        deep += level + std::to_string(i) + "/";
    }
    t.File("p/" + deep + "file", 3);
    t.File("s/" + deep + "file", 4);
    t.File("s/" + deep + "only", 1);
    ASSERT_GT((t / "p/" + deep).size(), 500u);
    const Compared compared = Compare(t / "p", t / "s");
    EXPECT_EQ(compared.failures.size(), 0u) << Failures(compared.failures);
    EXPECT_EQ(Pairs(compared.result), "RS " + deep + "file | LF " + deep + "only");
    ASSERT_FALSE(compared.result.differences.empty());
    EXPECT_EQ(compared.result.differences[0].path.find('/'), std::string::npos);  // '\\' joins

    int error = -1;
    EXPECT_EQ(ListRoot(t / "p/" + deep, error), "file file 3");
    EXPECT_EQ(error, 0);
}

// Windows lets names hold UTF-16 units that do not pair up. Each is listed, compared and
// entered by exactly its units, and two such names never fall together.
TEST(WindowsFileSystem, NamesWithUnpairedSurrogatesRoundTrip) {
    WindowsTempTree t;
    if (!t.CanHold({L'x', wchar_t(0xD800), L'y'})) {
        GTEST_SKIP() << "this file system cannot store such names (wine keeps names as UTF-8)";
    }
    const std::string high = Units({L'x', wchar_t(0xD800), L'y'});
    const std::string low = Units({L'x', wchar_t(0xDC00), L'y'});
    const std::string pair = Units({L'x', wchar_t(0xD800), wchar_t(0xDC00), L'y'});
    t.File("p/" + high, 1);
    t.File("p/" + pair + "/in", 2);
    t.File("s/" + low, 1);
    t.File("s/" + pair + "/in", 3);
    int error = -1;
    EXPECT_EQ(ListRoot(t / "p", error), high + " file 1 | " + pair + " folder 0");
    EXPECT_EQ(error, 0);
    const Compared compared = Compare(t / "p", t / "s");
    EXPECT_EQ(compared.failures.size(), 0u) << Failures(compared.failures);
    std::vector<std::string> pairs;
    for (const Difference& difference : compared.result.differences) {
        pairs.push_back(Pairs({difference}));
    }
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::string>{"LF " + low, "RF " + high, "RS " + pair + "/in"}));
}

// A link to a folder is entered as a linked folder; one back up the tree is a cycle, not an
// endless walk. Windows lets only some users make links, and wine none.
TEST(WindowsFileSystem, LinksToFoldersAreFollowedAndCyclesRefused) {
    WindowsTempTree t;
    t.File("p/real/f", 1);
    if (!t.FolderLink("p/link", "p/real") || !t.FolderLink("p/real/up", "p")) {
        GTEST_SKIP() << "no symbolic links here: " << ErrorText(WindowsError(GetLastError()));
    }
    int error = -1;
    EXPECT_EQ(ListRoot(t / "p", error), "link linked 0 | real folder 0");
    t.Folder("s");
    const Compared compared = Compare(t / "p", t / "s");
    std::vector<std::string> failures;
    for (const ListingFailure& failure : compared.failures) {
        failures.push_back(Failures({failure}));
    }
    std::sort(failures.begin(), failures.end());
    const std::string cycle = " " + std::to_string(ELOOP) + " cycle";
    EXPECT_EQ(failures, (std::vector<std::string>{Slashed(t / "p/link/up") + cycle,
                                                  Slashed(t / "p/real/up") + cycle}));
}

// Stops a copy once it has been told of `after` bytes.
class StopAfter final : public CopyWatcher {
public:
    explicit StopAfter(std::uint64_t after) : after_(after) {}
    bool Written(std::uint64_t bytes) override { return (seen_ += bytes) < after_; }

private:
    std::uint64_t after_;
    std::uint64_t seen_ = 0;
};

// A copy arrives whole or not at all: what stood at the destination stays unless the copy may
// replace it, and no temporary file is left behind either way.
TEST(WindowsFileSystem, CopiesFilesWholeOrNotAtAll) {
    const std::string big(3 << 20, 'b');  // several chunks
    StopAfter stop(1 << 20);
    struct Case {
        const char* name;
        const char* existing;  // content already at the destination, or null
        FileCopy how;
        int error;
        const char* result;  // the destination's content afterwards; null: the source's
    };
    const Case cases[] = {
        {"new", nullptr, {CopyMode::CreateOnly, 0, nullptr}, 0, nullptr},
        {"existing file kept", "old", {CopyMode::CreateOnly, 0, nullptr}, EEXIST, "old"},
        {"replaced at the size seen", "old", {CopyMode::Replace, 3, nullptr}, 0, nullptr},
        {"changed since",
         "older",
         {CopyMode::Replace, 3, nullptr},
         kChangedSinceComparison,
         "older"},
        {"stopped", nullptr, {CopyMode::CreateOnly, 0, &stop}, ECANCELED, ""},
    };
    fs::WindowsFileSystem& fileSystem = fs::SystemFileSystem();
    for (const Case& c : cases) {
        WindowsTempTree t;
        t.Write("from/f", big);
        t.Folder("from/sub");
        t.Folder("to");
        if (c.existing) {
            t.Write("to/f", c.existing);
        }
        OpenFolder from, to;
        ASSERT_EQ(fileSystem.OpenRoot(t / "from", from), 0);
        ASSERT_EQ(fileSystem.OpenRoot(t / "to", to), 0);
        EXPECT_EQ(fileSystem.CopyFile(from, "f", to, "f", c.how), c.error) << c.name;
        EXPECT_EQ(fileSystem.CopyFile(from, "sub", to, "sub", {}), EISDIR) << c.name;
        fileSystem.Close(from);
        fileSystem.Close(to);
        const std::vector<std::string> names = t.Names("to");
        if (c.result && *c.result == '\0') {
            EXPECT_TRUE(names.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(names, std::vector<std::string>{"f"}) << c.name;
        EXPECT_TRUE(t.Read("to/f") == (c.result ? c.result : big)) << c.name;
    }
}

// Copy of the desktop program, through the engine: a folder deep in the tree, with all that
// is inside it (names beginning with a full stop too), arrives beside what the destination
// already holds.
TEST(WindowsFileSystem, CopiesAFolderThroughTheEngine) {
    WindowsTempTree t;
    t.Write("p/docs/new/a.txt", "alpha");
    t.Write("p/docs/new/deeper/b.txt", "beta");
    t.File("p/docs/new/.hidden", 1);
    t.Write("s/docs/kept.txt", "kept");
    CopyRequest request;
    request.sourceRoot = t / "p";
    request.destinationRoot = t / "s";
    request.path = Native("docs/new");
    request.folder = true;
    const CopyOutcome outcome = CopyEntry(fs::SystemFileSystem(), request);
    EXPECT_TRUE(outcome.Complete()) << outcome.error << " " << outcome.failureCount;
    EXPECT_EQ(outcome.filesCopied, 3u);
    EXPECT_EQ(t.Names("s/docs"), (std::vector<std::string>{"kept.txt", "new"}));
    EXPECT_EQ(t.Names("s/docs/new"), (std::vector<std::string>{".hidden", "a.txt", "deeper"}));
    EXPECT_EQ(t.Read("s/docs/new/a.txt"), "alpha");
    EXPECT_EQ(t.Read("s/docs/new/deeper/b.txt"), "beta");
}

TEST(WindowsFileSystem, MakesFoldersAndSetsTheirTime) {
    WindowsTempTree t;
    t.Folder("d");
    fs::WindowsFileSystem& fileSystem = fs::SystemFileSystem();
    OpenFolder folder, made;
    ASSERT_EQ(fileSystem.OpenRoot(t / "d", folder), 0);
    EXPECT_EQ(fileSystem.MakeFolder(folder, "new"), 0);
    EXPECT_EQ(fileSystem.MakeFolder(folder, "new"), EEXIST);
    ASSERT_EQ(fileSystem.OpenChild(folder, "new", made, Links::Refuse), 0);
    const FolderAttributes attributes{0, 1700000000, 500000000};
    EXPECT_EQ(fileSystem.SetFolderAttributes(made, attributes), 0);
    fileSystem.Close(made);
    ASSERT_EQ(fileSystem.OpenChild(folder, "new", made, Links::Follow), 0);
    EXPECT_EQ(made.attributes.modifiedSeconds, 1700000000);
    EXPECT_EQ(made.attributes.modifiedNanoseconds, 500000000u);
    fileSystem.Close(made);
    fileSystem.Close(folder);
}

}  // namespace
}  // namespace parvex::test
