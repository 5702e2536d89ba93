// Making folders and copying files for a copy, on Windows. A file is written under a temporary
// name in the destination folder and moved to its name only when complete: a failed or stopped
// copy leaves the old file as it was and no temporary file behind.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/fs/WindowsFileSystem.h"
#include "platform/fs/WindowsNames.h"

namespace parvex::fs {
namespace {

constexpr DWORD kChunk = 1 << 20;

// Closes the handle it holds when it goes.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    void Reset(HANDLE handle) {
        Close();
        handle_ = handle;
    }
    bool Close() {
        const bool closed = handle_ == INVALID_HANDLE_VALUE || CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

std::wstring TemporaryName() {
    static std::atomic<unsigned> serial = 0;
    return L".parvex-copy-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++serial);
}

// What stands at `path`, links not followed; `exists` false when nothing does.
int Inspect(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data, bool& exists) {
    exists = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    const DWORD error = exists ? 0 : GetLastError();
    return exists || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? 0
               : WindowsError(error);
}

// A file may be replaced only while it is still the plain file of the size compared.
int MayReplace(const WIN32_FILE_ATTRIBUTE_DATA& existing, const FileCopy& how) {
    if (existing.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return kLinkInTheWay;
    }
    if (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return EISDIR;
    }
    if (SizeOf(existing.nFileSizeHigh, existing.nFileSizeLow) != how.replacedSize) {
        return kChangedSinceComparison;
    }
    return 0;
}

// Copies `size` bytes, the source's size when it was opened; a source that shrank meanwhile
// gives no copy of it.
int CopyData(HANDLE in, HANDLE out, std::uint64_t size, CopyWatcher* watcher) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk)));
    for (std::uint64_t total = 0; total < size;) {
        DWORD read = 0, written = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            return LastError();
        }
        if (read == 0) {
            return kChangedWhileRead;  // shrunk while it was read
        }
        if (!WriteFile(out, buffer.data(), read, &written, nullptr)) {
            return LastError();
        }
        total += read;
        if (watcher && !watcher->Written(read)) {
            return ECANCELED;
        }
    }
    return 0;
}

}  // namespace

int WindowsFileSystem::MakeFolder(const OpenFolder& parent, std::string_view name) {
    std::wstring wide;
    if (!ToName(name, wide)) {
        return EINVAL;
    }
    if (CreateDirectoryW(Join(PathOf(parent), wide).c_str(), nullptr)) {
        return 0;
    }
    return GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : LastError();
}

int WindowsFileSystem::CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                                std::string_view toName, const FileCopy& how) {
    std::wstring sourceName, destinationName;
    if (!ToName(name, sourceName) || !ToName(toName, destinationName)) {
        return EINVAL;
    }
    // Links followed; a folder opens too, so that it is refused by what it is.
    Handle in(CreateFileW(Join(PathOf(from), sourceName).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION opened;
    if (!in || !GetFileInformationByHandle(in.get(), &opened)) {
        return LastError();
    }
    if (opened.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return EISDIR;
    }
    if (GetFileType(in.get()) != FILE_TYPE_DISK) {
        return kNotRegularFile;
    }

    const std::wstring destination = Join(PathOf(to), destinationName);
    WIN32_FILE_ATTRIBUTE_DATA existing;
    bool exists = false;
    if (const int error = Inspect(destination, existing, exists)) {
        return error;
    }
    if (exists && how.mode == CopyMode::CreateOnly) {
        // What stands in the way: only a plain file is "already there".
        if (existing.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            return kLinkInTheWay;
        }
        return existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? EISDIR : EEXIST;
    }
    if (exists) {
        if (const int error = MayReplace(existing, how)) {
            return error;
        }
    }

    std::wstring temporary;
    Handle out(INVALID_HANDLE_VALUE);
    for (int attempt = 0; !out && attempt < 100; ++attempt) {
        temporary = Join(PathOf(to), TemporaryName());
        out.Reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out && GetLastError() != ERROR_FILE_EXISTS) {
            return LastError();
        }
    }
    if (!out) {
        return EEXIST;
    }
    int error = CopyData(in.get(), out.get(), SizeOf(opened.nFileSizeHigh, opened.nFileSizeLow),
                         how.watcher);
    // A source that grew or was rewritten while it was read gives no copy of it.
    BY_HANDLE_FILE_INFORMATION now;
    if (error == 0 &&
        (!GetFileInformationByHandle(in.get(), &now) || now.nFileSizeHigh != opened.nFileSizeHigh ||
         now.nFileSizeLow != opened.nFileSizeLow ||
         CompareFileTime(&now.ftLastWriteTime, &opened.ftLastWriteTime) != 0)) {
        error = kChangedWhileRead;
    }
    // The time where the destination keeps it; a copy that cannot keep it still counts.
    if (error == 0) {
        SetFileTime(out.get(), nullptr, nullptr, &opened.ftLastWriteTime);
    }
    // Before an old file is replaced, the new content must be on the disk.
    if (error == 0 && exists && !FlushFileBuffers(out.get())) {
        error = LastError();
    }
    if (!out.Close() && error == 0) {
        error = LastError();
    }
    if (error == 0 && exists) {
        // The old file may have changed while the new one was written.
        WIN32_FILE_ATTRIBUTE_DATA now;
        bool stillThere;
        error = Inspect(destination, now, stillThere);
        if (error == 0) {
            error = stillThere ? MayReplace(now, how) : kChangedSinceComparison;
        }
        if (error == 0 &&
            !MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            error = LastError();
        }
    } else if (error == 0 && !MoveFileExW(temporary.c_str(), destination.c_str(), 0)) {
        // Without MOVEFILE_REPLACE_EXISTING nothing that appeared meanwhile is replaced.
        const DWORD refused = GetLastError();
        error = refused == ERROR_ALREADY_EXISTS || refused == ERROR_FILE_EXISTS
                    ? EEXIST
                    : WindowsError(refused);
    }
    if (error != 0) {
        DeleteFileW(temporary.c_str());
    }
    return error;
}

}  // namespace parvex::fs
