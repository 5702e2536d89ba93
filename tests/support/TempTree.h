#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvex::test {

// A folder of its own under $TMPDIR, removed with everything in it at the end, however deep.
// The helpers fail the calling test with the path and the reason when the file system says no.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Each creates the missing folders above the entry first.
    void Folder(const std::string& relative) const;
    void File(const std::string& relative, std::uint64_t size) const;  // sparse
    void Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;
    // The names in a folder, sorted; hidden ones too.
    std::vector<std::string> Names(const std::string& relative) const;
    void Link(const std::string& relative, const std::string& target) const;
    // A chain of `depth` folders named `name` below `relative`, with one file of `size` bytes
    // named `file` at the bottom; descriptor-relative, since its path is far beyond PATH_MAX.
    void DeepChain(const std::string& relative, int depth, const std::string& name,
                   const std::string& file, std::uint64_t size) const;

private:
    std::string path_;
};

// Removes a folder and everything in it without a path or a call stack that grows with depth.
void RemoveTree(const std::string& path);

}  // namespace parvex::test
