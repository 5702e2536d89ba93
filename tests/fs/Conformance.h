#pragma once

#include <string>

#include "engine/FileSystem.h"

namespace parvex::test {

// Makes the same small tree in one file system, for the table of cases that every
// FileSystem must answer alike: the POSIX one on real folders, the Windows one, the fake.
class ConformanceTree {
public:
    virtual ~ConformanceTree() = default;
    virtual FileSystem& Files() = 0;
    virtual std::string Root() const = 0;
    // Paths are relative to the root, with '/'. Each creates what is missing above the entry.
    virtual void Folder(const std::string& relative) = 0;
    virtual void Write(const std::string& relative, const std::string& content) = 0;
    // False where this system cannot make one: the cases that need it are left out.
    virtual bool FolderLink(const std::string& relative, const std::string& target) = 0;
    virtual bool DanglingLink(const std::string& relative) = 0;
};

// Runs the table on the tree `tree` makes.
void ExpectConformance(ConformanceTree& tree);

}  // namespace parvex::test
