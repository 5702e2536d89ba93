// The table of cases every FileSystem answers alike, against the Windows file system on real
// folders. Links can be made only where Windows grants it (not under wine): those cases are
// left out there.

#include <gtest/gtest.h>

#include "platform/fs/WindowsFileSystem.h"
#include "tests/fs/Conformance.h"
#include "tests/windows/WindowsTempTree.h"

namespace parvex::test {
namespace {

class WindowsTree final : public ConformanceTree {
public:
    FileSystem& Files() override { return fs::SystemFileSystem(); }
    std::string Root() const override { return tree_.Path(); }
    void Folder(const std::string& relative) override { tree_.Folder(relative); }
    void Write(const std::string& relative, const std::string& content) override {
        tree_.Write(relative, content);
    }
    bool FolderLink(const std::string& relative, const std::string& target) override {
        return tree_.FolderLink(relative, target);
    }
    bool DanglingLink(const std::string&) override { return false; }

private:
    WindowsTempTree tree_;
};

TEST(FileSystemConformance, Windows) {
    WindowsTree tree;
    ExpectConformance(tree);
}

}  // namespace
}  // namespace parvex::test
