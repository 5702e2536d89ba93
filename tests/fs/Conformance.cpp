/*
 * Runs one fixed table of checks through the FileSystem interface, on a tree that the caller's
 * ConformanceTree builds. ExpectConformance writes the entries, opens the root once and shares
 * that open folder among four blocks: listing, examining, opening children and comparing contents.
 * The listing block gathers its results in Lines, a sink that turns entries into text which can be
 * sorted and compared. The blocks depend on the files as first written, so the step that rewrites
 * "c" through a Meddler has to stay last.
 */
#include "tests/fs/Conformance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

#include "engine/ErrorText.h"
#include "engine/PathSeparator.h"

namespace parvex::test {
namespace {

// A listing as one line per entry, sorted: "name kind size" (size "?" where not found out).
class Lines final : public EntrySink {
public:
    void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
        // The enumerator's value is the index here, so the words must keep the order of EntryKind,
        // and a further kind needs a word of its own or the lookup runs past the end.
        const char* kinds[] = {"file", "folder", "linked"};
        lines.push_back(std::string(name) + " " + kinds[static_cast<int>(kind)] + " " +
                        (size == kUnknownSize ? "?" : std::to_string(size)));
    }
    // An error becomes a line as well, so an entry that could not be examined spoils the
    // comparison with the expected list instead of going unnoticed.
    void Unexamined(std::string_view name, int error) override {
        lines.push_back(std::string(name) + " unexamined " + std::to_string(error));
    }
    // Sorts in place and returns a copy: the caller may remove lines from its copy while `lines`
    // stays complete for later lookups.
    std::vector<std::string> Sorted() {
        std::ranges::sort(lines);
        return lines;
    }
    std::vector<std::string> lines;
};

class NoFilter final : public NameFilter {
public:
    // The two dot entries would be extra lines in the listing if a file system offered them to the
    // filter.
    bool Skips(const FolderId&, std::string_view name) const override {
        return name == "." || name == "..";
    }
};

// Writes to a file while it is compared: the comparison must notice.
class Meddler final : public ContentWatcher {
public:
    explicit Meddler(std::function<void()> meddle) : meddle_(std::move(meddle)) {}
    bool Compared(std::uint64_t) override {
        if (meddle_) {
            // The exchange empties meddle_ before the function runs, so the write happens once
            // however often Compared is called.
            std::exchange(meddle_, nullptr)();
        }
        return true;
    }

private:
    std::function<void()> meddle_;
};

// An error a person reads: the system's words for it, never a bare number.
void ExpectWorded(int error) {
    const std::string text = ErrorText(error);
    EXPECT_FALSE(text.empty()) << error;
    // "Unknown error" is how the C library words a number it has no text for.
    EXPECT_EQ(text.find("Unknown error"), std::string::npos) << error << ": " << text;
}

}  // namespace

// The tree must start out empty, since the listing of its root is compared whole. A failed ASSERT
// returns from here, which skips the blocks after it.
void ExpectConformance(ConformanceTree& tree) {
    // "a" and "b" have the same size and differ in the last byte alone, so only their contents can
    // tell them apart; "c" repeats "a". Folder "d" comes into being through "d/e".
    tree.Write("a", "abc");
    tree.Write("b", "abd");
    tree.Write("c", "abc");
    tree.Write("d/e", "1");
    const bool links = tree.FolderLink("l", "d");
    const bool dangling = tree.DanglingLink("x");
    FileSystem& files = tree.Files();

    OpenFolder root;
    ASSERT_EQ(files.OpenRoot(tree.Root(), root), 0);
    const NoFilter all;
    {
        SCOPED_TRACE("a listing gives kinds, links followed, and sizes as asked");
        Lines sizes, kinds;
        EXPECT_EQ(files.List(root, all, sizes, Detail::Sizes), 0);
        EXPECT_EQ(files.List(root, all, kinds, Detail::Kinds), 0);
        // Kept in sorted order: "l" goes after "d", and the dangling "x" sorts behind both, which
        // is why it is looked for at the back.
        std::vector<std::string> expected = {"a file 3", "b file 3", "c file 3", "d folder 0"};
        if (links) {
            expected.push_back("l linked 0");
        }
        std::vector<std::string> listed = sizes.Sorted();
        if (dangling) {  // a file of the link's own size, whatever that is here
            // With both links there are 4 + 1 + 1 = 6 lines. The assertion also guards back() and
            // pop_back() below.
            ASSERT_EQ(listed.size(), expected.size() + 1);
            EXPECT_TRUE(listed.back().starts_with("x file ")) << listed.back();
            listed.pop_back();
        }
        EXPECT_EQ(listed, expected);
        for (const std::string& line : kinds.Sorted()) {
            const std::string name = line.substr(0, line.find(' '));
            // Searches sizes.lines rather than `listed`, from which "x" has been removed by now.
            const auto same = std::ranges::find_if(
                sizes.lines, [&](const std::string& s) { return s.starts_with(name + " "); });
            ASSERT_NE(same, sizes.lines.end()) << line;
            // Kinds only: the same kind; a file's size, or none.
            EXPECT_TRUE(line == *same || (line.ends_with(" ?") && line.starts_with(name + " file")))
                << line << " against " << *same;
        }
    }
    {
        SCOPED_TRACE("Examine answers as a listing with sizes would");
        struct Case {
            const char* name;
            int error;
            EntryKind kind;
            std::uint64_t size;
        };
        std::vector<Case> cases = {{"a", 0, EntryKind::File, 3},
                                   {"d", 0, EntryKind::Folder, 0},
                                   {"gone", ENOENT, EntryKind::File, 0}};
        if (links) {
            cases.push_back({"l", 0, EntryKind::LinkedFolder, 0});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EntryKind kind = EntryKind::File;
            std::uint64_t size = 0;
            EXPECT_EQ(files.Examine(root, c.name, kind, size), c.error);
            // The kind and size given for "gone" only fill the table: nothing is expected of them
            // after an error.
            if (c.error == 0) {
                EXPECT_EQ(kind, c.kind);
                EXPECT_EQ(size, c.size);
            }
        }
        if (dangling) {
            // Starts as Folder so that the File expected below has to come from Examine.
            EntryKind kind = EntryKind::Folder;
            std::uint64_t size = 0;
            EXPECT_EQ(files.Examine(root, "x", kind, size), 0);
            EXPECT_EQ(kind, EntryKind::File);
        }
    }
    {
        SCOPED_TRACE("opening folders: by name, through a link, never a file");
        OpenFolder d, through;
        ASSERT_EQ(files.OpenChild(root, "d", d, Links::Refuse), 0);
        if (links) {
            EXPECT_EQ(files.OpenChild(root, "l", through, Links::Follow), 0);
            // Equal ids show that a followed link opens its target, not a folder with an identity
            // of its own.
            EXPECT_EQ(through.id, d.id);
            files.Close(through);
            EXPECT_EQ(files.OpenChild(root, "l", through, Links::Refuse), kLinkInTheWay);
        }
        // One is a file, the other does not exist. The exact code is left open; it only has to be
        // non-zero and have a text.
        for (const char* name : {"a", "gone"}) {
            OpenFolder not_;
            const int error = files.OpenChild(root, name, not_, Links::Follow);
            EXPECT_NE(error, 0) << name;
            EXPECT_FALSE(not_.IsOpen());
            ExpectWorded(error);
        }
        files.Close(d);
    }
    {
        SCOPED_TRACE("comparing contents");
        struct Case {
            const char* first;
            const char* second;
            std::uint64_t size;
            ContentVerdict verdict;
            // -1 accepts whatever non-zero error the system gives, as long as it can be worded.
            int error;
            // Which of the two files the failure belongs to; looked at for Failed verdicts only.
            bool inSecond;
        };
        // The third case passes size 4 for files of 3 bytes, which counts as a change while
        // reading and is blamed on the first file. In the last, a folder stands where a file is
        // expected.
        const Case cases[] = {
            {"a", "c", 3, ContentVerdict::Same, 0, false},
            {"a", "b", 3, ContentVerdict::Different, 0, false},
            {"a", "c", 4, ContentVerdict::Failed, kChangedWhileRead, false},
            {"a", "gone", 3, ContentVerdict::Failed, -1, true},
            {"d", "a", 3, ContentVerdict::Failed, -1, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.first) + " against " + c.second);
            const ContentComparison got =
                files.CompareFiles(root, c.first, root, c.second, c.size, nullptr);
            EXPECT_EQ(got.verdict, c.verdict);
            if (c.verdict == ContentVerdict::Failed) {
                EXPECT_EQ(got.inSecond, c.inSecond);
                if (c.error >= 0) {
                    EXPECT_EQ(got.error, c.error);
                } else {
                    EXPECT_NE(got.error, 0);
                    ExpectWorded(got.error);
                }
            }
        }
        // Written to while it is read: neither the same nor different.
        Meddler meddler([&] { tree.Write("c", "abcd"); });
        // Size 3 is what "c" had at the start; the watcher makes it 4 bytes during the comparison,
        // so the failure must point to the second file.
        const ContentComparison got = files.CompareFiles(root, "a", root, "c", 3, &meddler);
        EXPECT_EQ(got.verdict, ContentVerdict::Failed);
        EXPECT_EQ(got.error, kChangedWhileRead);
        EXPECT_TRUE(got.inSecond);
    }
    files.Close(root);
}

}  // namespace parvex::test
