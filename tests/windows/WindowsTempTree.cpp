/*
 * Gives Windows tests a temporary folder tree, built with the wide Win32 calls. Paths are kept as
 * WTF-8 strings with backslashes and go through Long just before most system calls. The
 * constructor creates the root, the helpers work below it, and the destructor removes it
 * recursively. Creating, reading and listing throw on failure, while FolderLink and CanHold return
 * false, so a test can ask what the system supports.
 */
#include "tests/windows/WindowsTempTree.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/ErrorText.h"
#include "platform/fs/Wtf8.h"

namespace parvex::test {
namespace {

// Shared with whatever holds a file open, as a comparison reading it does.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " '" + path + "': " + ErrorText(WindowsError(GetLastError())));
}

// The long form of a path, so that depth and length are never in the way.
std::wstring Long(const std::string& path) {
    std::wstring wide;
    if (!fs::FromWtf8(path, wide)) {
        throw std::runtime_error("not WTF-8: " + path);
    }
    // This prefix switches off Win32 path parsing, so slashes are not converted and ".." is not
    // resolved. The path must therefore be absolute and use backslashes, which operator/ takes
    // care of for relative names.
    return LR"(\\?\)" + wide;
}

// Creates each prefix that ends at a backslash at or after `from`, then the whole path. With
// "C:\t\a\b" and from 3 these are "C:\t", "C:\t\a" and "C:\t\a\b"; the drive root is skipped.
// Folders that exist already are fine.
void MakeFolders(const std::string& path, std::size_t from) {
    for (std::size_t end = path.find('\\', from);; end = path.find('\\', end + 1)) {
        const std::string part = path.substr(0, end);
        if (!CreateDirectoryW(Long(part).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            Fail("cannot create folder", part);
        }
        if (end == std::string::npos) {
            return;
        }
    }
}

// Goes depth first, since RemoveDirectoryW takes only empty folders. Results are not checked:
// whatever cannot be deleted stays, and so do the folders above it.
void Remove(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring child = path + L"\\" + name;
            // A link or junction to a folder carries both attributes. Descending into it would
            // delete files outside the tree.
            const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
            if (folder) {
                Remove(child);
            } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryW(child.c_str());  // a link to a folder, not its content
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &data));
        // An open search handle keeps the folder in use, so it is closed before the folder is
        // removed.
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

WindowsTempTree::WindowsTempTree() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0) {
        Fail("no temporary folder", "");
    }
    static int counter = 0;
    // GetTempPathW ends its result with a backslash, so none is added. The process id separates
    // test programs running at once and the counter separates trees within one: process 4120 names
    // its second tree "parvex-test-4120-1".
    path_ = fs::ToWtf8(std::wstring_view(temp, length)) + "parvex-test-" +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    MakeFolders(path_, path_.find('\\') + 1);
}

WindowsTempTree::~WindowsTempTree() {
    Remove(Long(path_));
}

std::string WindowsTempTree::operator/(const std::string& relative) const {
    std::string path = path_ + "\\" + relative;
    // Tests can write '/' in relative names; the long path form would not accept it as a
    // separator.
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

void WindowsTempTree::Folder(const std::string& relative) const {
    // The root exists already, so the search starts just after its separator: "a/b" creates only
    // "a" and "a\b" below it.
    MakeFolders(*this / relative, path_.size() + 1);
}

void WindowsTempTree::File(const std::string& relative, std::uint64_t size) const {
    const std::string path = *this / relative;
    // For "a.txt" the last backslash is the one right after the root, at path_.size(), and there
    // is no folder to make. For "d/a.txt" it lies further on, and "d" is created.
    if (const std::size_t slash = path.rfind('\\'); slash > path_.size()) {
        MakeFolders(path.substr(0, slash), path_.size() + 1);
    }
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, kShare, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("cannot create file", path);
    }
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer and setting the end there gives the file its size without writing any
    // data.
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (!sized) {
        Fail("cannot size file", path);
    }
}

void WindowsTempTree::Write(const std::string& relative, const std::string& content) const {
    // Creates the missing folders and empties an existing file, so the open below can insist on
    // OPEN_EXISTING.
    File(relative, 0);
    const std::string path = *this / relative;
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, kShare, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // A short write counts as a failure. Content of 4 GiB or more, whose length the cast cuts,
    // fails on the same comparison.
    const bool wrote =
        file != INVALID_HANDLE_VALUE &&
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
        written == content.size();
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    if (!wrote) {
        Fail("cannot write file", path);
    }
}

std::string WindowsTempTree::Read(const std::string& relative) const {
    const std::string path = *this / relative;
    // Sharing only reads makes this open fail while another handle has the file open for writing.
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("cannot open file", path);
    }
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    // A successful read of zero bytes marks the end of the file.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        content.append(buffer, read);
    }
    CloseHandle(file);
    return content;
}

std::vector<std::string> WindowsTempTree::Names(const std::string& relative) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((Long(*this / relative) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        Fail("cannot list folder", *this / relative);
    }
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(fs::ToWtf8(name));
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // Sorted after conversion, thus by bytes: "B" comes before "a", whatever order the file system
    // lists them in.
    std::sort(names.begin(), names.end());
    return names;
}

// The target is taken relative to the tree's root, not to the link's folder, and is stored as an
// absolute path. False means that no link could be made.
bool WindowsTempTree::FolderLink(const std::string& relative, const std::string& target) const {
    std::wstring wideTarget;
    fs::FromWtf8(*this / target, wideTarget);
    const std::wstring link = Long(*this / relative);
    // Wine says yes and makes nothing: the link counts only once it is there.
    const DWORD attributes = CreateSymbolicLinkW(link.c_str(), wideTarget.c_str(),
                                                 SYMBOLIC_LINK_FLAG_DIRECTORY |
                                                     SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
                                 ? GetFileAttributesW(link.c_str())
                                 : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Tries the name by creating a file that vanishes when its handle closes. It takes UTF-16
// directly, so no conversion can alter or reject the name first. CREATE_NEW makes a name already
// present in the root return false too.
bool WindowsTempTree::CanHold(const std::wstring& name) const {
    const std::wstring path = Long(path_) + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

}  // namespace parvex::test
