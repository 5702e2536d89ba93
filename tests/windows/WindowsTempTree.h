#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvex::test {

// A folder of its own in the Windows temporary folder, removed with everything in it at the end.
// Relative paths are WTF-8 with '/' between names; paths handed out use '\'. The helpers fail
// the calling test with the path and the system's reason when Windows says no.
class WindowsTempTree {
public:
    WindowsTempTree();
    ~WindowsTempTree();
    WindowsTempTree(const WindowsTempTree&) = delete;
    WindowsTempTree& operator=(const WindowsTempTree&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const;

    // Each creates the missing folders above the entry first.
    void Folder(const std::string& relative) const;
    void File(const std::string& relative, std::uint64_t size) const;
    void Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;
    // The names in a folder, sorted; hidden ones too.
    std::vector<std::string> Names(const std::string& relative) const;
    // A symbolic link to a folder; false when this system cannot make one (wine, or Windows
    // without the privilege or developer mode).
    bool FolderLink(const std::string& relative, const std::string& target) const;

    // Whether a file of this name can be made here (and is removed again): wine keeps names as
    // UTF-8 on the Linux file system, which has no room for an unpaired surrogate.
    bool CanHold(const std::wstring& name) const;

private:
    std::string path_;
};

}  // namespace parvex::test
