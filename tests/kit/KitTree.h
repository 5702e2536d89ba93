#pragma once

// A temporary folder tree for the kit's tests, on either platform: entries are given by their
// native names (bytes on Linux, WTF-8 on Windows), with '/' between names.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/NativeText.h"
#include "engine/PathSeparator.h"

namespace parvex::test {

class KitTree {
public:
    KitTree() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("parvex-kit-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_);
    }
    ~KitTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    KitTree(const KitTree&) = delete;
    KitTree& operator=(const KitTree&) = delete;

    // The native path of `relative` ("a/b" names b in a), joined with the platform separator.
    std::string Path(const std::string& relative = {}) const {
        std::string path = FromPath(root_);
        if (!relative.empty()) {
            path += kSeparator;
            for (const char c : relative) {
                path += c == '/' ? kSeparator : c;
            }
        }
        return path;
    }
    void Folder(const std::string& relative) const {
        std::filesystem::create_directories(ToPath(Path(relative)));
    }
    // A file of `size` bytes, its folders made first.
    void File(const std::string& relative, std::size_t size) const {
        const std::filesystem::path path = ToPath(Path(relative));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(ToPath(Path(relative)));
    }
    std::uintmax_t Size(const std::string& relative) const {
        return std::filesystem::file_size(ToPath(Path(relative)));
    }

private:
    std::filesystem::path root_;
};

}  // namespace parvex::test
