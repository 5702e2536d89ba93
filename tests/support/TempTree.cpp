/*
 * Builds throwaway folder trees for tests on POSIX calls and takes them down again. The
 * constructor picks a unique folder, the helpers turn relative names into paths below it, and the
 * destructor hands that folder to RemoveTree. Failed calls mostly end in Fail, which turns errno
 * into an exception. DeepChain and RemoveTree work relative to open descriptors, because the trees
 * they handle can be too deep for one path.
 */
#include "tests/support/TempTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace parvex::test {
namespace {

// errno is read here, so call this straight after the failing call, before anything else can
// change it.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " '" + path + "': " + std::strerror(errno));
}

// Creates the folders above the last component only: "/tmp/t/a/b.txt" yields "/tmp", "/tmp/t" and
// "/tmp/t/a", and the caller makes "b.txt". Searching from index 1 keeps the leading slash from
// producing an empty parent.
void MakeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) {
            Fail("cannot create folder", parent);
        }
    }
}

std::vector<std::string> Names(int fd) {  // hidden ones too, "." and ".." aside
    std::vector<std::string> names;
    // closedir() also closes the descriptor it was given, so it gets a duplicate and the caller's
    // fd stays open for later unlinkat and openat calls.
    DIR* dir = fdopendir(dup(fd));
    if (!dir) {
        Fail("cannot list", "descriptor");
    }
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            names.emplace_back(e->d_name);
        }
    }
    closedir(dir);
    return names;
}

// A link to a folder is not a real one: it gets unlinked itself, and its target is left alone. An
// entry that cannot be examined counts as no folder either.
bool IsRealFolder(int parent, const std::string& name) {
    struct stat st;
    return fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TempTree::TempTree() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one. mkdtemp overwrites the X's in place, so the
    // pattern must be writable and afterwards holds the real name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/parvex-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        Fail("cannot create temporary folder", pattern);
    }
    path_ = pattern;
}

TempTree::~TempTree() {
    try {
        RemoveTree(path_);
    } catch (...) {
    }
}

void TempTree::Folder(const std::string& relative) const {
    const std::string path = *this / relative;
    MakeParents(path);
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        Fail("cannot create folder", path);
    }
}

void TempTree::File(const std::string& relative, std::uint64_t size) const {
    const std::string path = *this / relative;
    MakeParents(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The size is set without writing data, and O_TRUNC has dropped earlier content, so the whole
    // file reads as zeros.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        Fail("cannot create file", path);
    }
    close(fd);
}

void TempTree::Write(const std::string& relative, const std::string& content) const {
    const std::string path = *this / relative;
    MakeParents(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 ||
        write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        Fail("cannot write file", path);
    }
    close(fd);
}

// Creates no parents, unlike the writing helpers: a missing file throws.
std::string TempTree::Read(const std::string& relative) const {
    const std::string path = *this / relative;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Fail("cannot read file", path);
    }
    std::string content;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        content.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return content;
}

std::vector<std::string> TempTree::Names(const std::string& relative) const {
    const std::string path = *this / relative;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Fail("cannot list", path);
    }
    // Qualified because the member of the same name hides the free function. Sorting follows
    // because readdir promises no order.
    std::vector<std::string> names = parvex::test::Names(fd);
    close(fd);
    std::sort(names.begin(), names.end());
    return names;
}

// The target is stored as given and need not exist; a relative one resolves from the link's own
// folder. An entry already at the path makes this throw.
void TempTree::Link(const std::string& relative, const std::string& target) const {
    const std::string path = *this / relative;
    MakeParents(path);
    if (symlink(target.c_str(), path.c_str()) != 0) {
        Fail("cannot create link", path);
    }
}

void TempTree::DeepChain(const std::string& relative, int depth, const std::string& name,
                         const std::string& file, std::uint64_t size) const {
    Folder(relative);
    int fd = open((*this / relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0 && level < depth; ++level) {
        // An existing folder is an error here, unlike in Folder, so the chain has to be new. Depth
        // 3 with name "d" gives d/d/d below the start; depth 0 puts the file in the start folder
        // itself.
        if (mkdirat(fd, name.c_str(), 0755) != 0) {
            Fail("cannot create deep folder below", *this / relative);
        }
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    // A failed open above leaves fd at -1 and ends the loop, and is reported here through out.
    const int out = fd < 0 ? -1 : openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0 || ftruncate(out, static_cast<off_t>(size)) != 0) {
        Fail("cannot create file at the bottom of", *this / relative);
    }
    close(out);
    close(fd);
}

// Every subfolder of a folder about to go is first moved up into the top folder, so the walk
// never goes more than one level down.
void RemoveTree(const std::string& path) {
    const int top = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
        Fail("cannot open", path);
    }
    unsigned long moved = 0;
    for (std::vector<std::string> names = Names(top); !names.empty(); names = Names(top)) {
        for (const std::string& name : names) {
            if (!IsRealFolder(top, name)) {
                unlinkat(top, name.c_str(), 0);
                continue;
            }
            fchmodat(top, name.c_str(), 0755, 0);  // a test may have locked it
            const int fd = openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                Fail("cannot open", path + "/" + name);
            }
            for (const std::string& inner : Names(fd)) {
                if (IsRealFolder(fd, inner)) {
                    // Folders from different parents may share a name, so each gets a fresh number
                    // when it lands in the top folder.
                    const std::string up = ".moved-" + std::to_string(++moved);
                    renameat(fd, inner.c_str(), top, up.c_str());
                } else {
                    unlinkat(fd, inner.c_str(), 0);
                }
            }
            close(fd);
            // Works only on an empty folder, so it also catches an unlinkat or renameat above that
            // failed unnoticed.
            if (unlinkat(top, name.c_str(), AT_REMOVEDIR) != 0) {
                Fail("cannot remove", path + "/" + name);
            }
        }
    }
    close(top);
    if (rmdir(path.c_str()) != 0) {
        Fail("cannot remove", path);
    }
}

}  // namespace parvex::test
