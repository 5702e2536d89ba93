// Comparing the contents of two files on Windows: both read in large sequential blocks,
// compared block by block, stopping at the first difference.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/fs/WindowsFileSystem.h"
#include "platform/fs/WindowsNames.h"

namespace parvex::fs {
namespace {

constexpr DWORD kBlock = 1 << 20;

struct Handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION opened{};  // as it was when opened
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

// Opens a file for reading only, sharing it with everyone, and checks that it is a regular
// file of `size` bytes.
int OpenForReading(const OpenFolder& folder, std::string_view name, std::uint64_t size,
                   Handle& out) {
    std::wstring wide;
    if (!ToName(name, wide)) {
        return WindowsError(ERROR_FILE_NOT_FOUND);
    }
    out.handle = CreateFileW(Join(PathOf(folder), wide).c_str(), GENERIC_READ, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (out.handle == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    if (GetFileType(out.handle) != FILE_TYPE_DISK) {
        return kNotRegularFile;
    }
    if (!GetFileInformationByHandle(out.handle, &out.opened)) {
        return LastError();
    }
    const std::uint64_t actual =
        (std::uint64_t{out.opened.nFileSizeHigh} << 32) | out.opened.nFileSizeLow;
    return actual == size ? 0 : kChangedWhileRead;
}

// The file is still what was opened: same size, not written since, as on POSIX. Size and
// time alone cannot see every write, but they see a file being replaced or appended to.
int Unchanged(const Handle& file) {
    BY_HANDLE_FILE_INFORMATION now;
    if (!GetFileInformationByHandle(file.handle, &now)) {
        return LastError();
    }
    const bool same =
        now.nFileSizeHigh == file.opened.nFileSizeHigh &&
        now.nFileSizeLow == file.opened.nFileSizeLow &&
        now.ftLastWriteTime.dwHighDateTime == file.opened.ftLastWriteTime.dwHighDateTime &&
        now.ftLastWriteTime.dwLowDateTime == file.opened.ftLastWriteTime.dwLowDateTime;
    return same ? 0 : kChangedWhileRead;
}

// Reads up to `wanted` bytes; fewer only at the end of the file.
int ReadBlock(HANDLE handle, char* buffer, DWORD wanted, DWORD& got) {
    got = 0;
    while (got < wanted) {
        DWORD now = 0;
        if (!ReadFile(handle, buffer + got, wanted - got, &now, nullptr)) {
            return LastError();
        }
        if (now == 0) {
            break;
        }
        got += now;
    }
    return 0;
}

}  // namespace

ContentComparison WindowsFileSystem::CompareFiles(const OpenFolder& firstFolder,
                                                  std::string_view firstName,
                                                  const OpenFolder& secondFolder,
                                                  std::string_view secondName, std::uint64_t size,
                                                  ContentWatcher* watcher) {
    const auto failed = [](int error, bool inSecond) {
        return ContentComparison{ContentVerdict::Failed, error, inSecond};
    };
    Handle first, second;
    if (const int error = OpenForReading(firstFolder, firstName, size, first)) {
        return failed(error, false);
    }
    if (const int error = OpenForReading(secondFolder, secondName, size, second)) {
        return failed(error, true);
    }
    const std::unique_ptr<char[]> a(new char[kBlock]), b(new char[kBlock]);
    for (std::uint64_t done = 0; done < size;) {
        const DWORD wanted = static_cast<DWORD>(std::min<std::uint64_t>(kBlock, size - done));
        DWORD gotA = 0, gotB = 0;
        if (const int error = ReadBlock(first.handle, a.get(), wanted, gotA)) {
            return failed(error, false);
        }
        if (const int error = ReadBlock(second.handle, b.get(), wanted, gotB)) {
            return failed(error, true);
        }
        if (gotA != wanted || gotB != wanted) {
            return failed(kChangedWhileRead, gotA == wanted);  // cut short while it was read
        }
        done += wanted;
        if (std::memcmp(a.get(), b.get(), wanted) != 0) {
            return {ContentVerdict::Different, 0, false};
        }
        if (watcher && !watcher->Compared(wanted)) {
            return failed(ECANCELED, false);
        }
    }
    // A file written while it was read is not the file of the size the walk saw.
    if (const int error = Unchanged(first)) {
        return failed(error, false);
    }
    if (const int error = Unchanged(second)) {
        return failed(error, true);
    }
    return {ContentVerdict::Same, 0, false};
}

}  // namespace parvex::fs
