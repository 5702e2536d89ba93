// The table of cases every FileSystem answers alike, against the POSIX file system on real
// folders and against the in-memory fake the engine's tests rely on.

#include <gtest/gtest.h>

#include "platform/fs/PosixFileSystem.h"
#include "tests/fs/Conformance.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/TempTree.h"

namespace parvex::test {
namespace {

// Both kinds of link are reported as made, so the cases that depend on them all run here.
class PosixTree final : public ConformanceTree {
public:
    FileSystem& Files() override { return fs::SystemFileSystem(); }
    std::string Root() const override { return tree_.Path(); }
    void Folder(const std::string& relative) override { tree_.Folder(relative); }
    void Write(const std::string& relative, const std::string& content) override {
        tree_.Write(relative, content);
    }
    bool FolderLink(const std::string& relative, const std::string& target) override {
        tree_.Link(relative, target);
        return true;
    }
    bool DanglingLink(const std::string& relative) override {
        // The table creates no entry called "nowhere", so the link has no target.
        tree_.Link(relative, "nowhere");
        return true;
    }

private:
    TempTree tree_;
};

class FakeTree final : public ConformanceTree {
public:
    FakeTree() : root_(files_.AddRoot("/t", "")) {}
    FileSystem& Files() override { return files_; }
    std::string Root() const override { return "/t"; }
    void Folder(const std::string& relative) override { Entry(relative, true); }
    void Write(const std::string& relative, const std::string& content) override {
        // Size and content are separate fields and must be set together. An entry already there is
        // overwritten, as when the table rewrites "c" with 4 bytes.
        FakeEntry& file = Entry(relative, false);
        file.size = content.size();
        file.content = content;
    }
    bool FolderLink(const std::string& relative, const std::string& target) override {
        // The target is looked up at once, so it has to exist first: the table writes "d/e" before
        // it links "l" to "/t/d".
        Entry(relative, true).link = files_.FindFolder("/t/" + target);
        return true;
    }
    bool DanglingLink(const std::string&) override { return false; }  // the fake has none

private:
    // The entry at `relative`, made with the folders above it when missing.
    FakeEntry& Entry(const std::string& relative, bool folder) {
        FakeFolder* in = &root_;
        std::string rest = relative;
        // Each part before a slash is a folder to step into. For "d/e" the loop enters "d" and
        // leaves "e", which is then made as the kind asked for.
        for (std::size_t slash; (slash = rest.find('/')) != std::string::npos;) {
            in = Entry(*in, rest.substr(0, slash), true).folder.get();
            rest = rest.substr(slash + 1);
        }
        return Entry(*in, rest, folder);
    }
    FakeEntry& Entry(FakeFolder& in, const std::string& name, bool folder) {
        // An existing entry is returned as it is, and `folder` is then not looked at.
        if (FakeEntry* found = in.Find(name)) {
            return *found;
        }
        FakeEntry& made = in.entries.emplace_back(name, folder);
        if (folder) {
            made.folder = files_.NewFolder();
        }
        return made;
    }

    // Must stay declared before root_: members are initialised in this order, and root_ refers to
    // what files_.AddRoot returns.
    FakeFileSystem files_;
    FakeFolder& root_;
};

TEST(FileSystemConformance, Posix) {
    PosixTree tree;
    ExpectConformance(tree);
}

TEST(FileSystemConformance, Fake) {
    FakeTree tree;
    ExpectConformance(tree);
}

}  // namespace
}  // namespace parvex::test
