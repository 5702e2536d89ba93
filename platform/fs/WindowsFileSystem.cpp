#include "platform/fs/WindowsFileSystem.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/fs/WindowsNames.h"
#include "platform/fs/WindowsPaths.h"

namespace parvex::fs {
namespace {

// 100-nanosecond intervals since 1601 and since 1970, the Unix epoch.
constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;

std::uint64_t Ticks(const FILETIME& time) {
    return SizeOf(time.dwHighDateTime, time.dwLowDateTime);
}

FolderAttributes AttributesOf(const FILETIME& modified) {
    const std::int64_t ticks = static_cast<std::int64_t>(Ticks(modified) - kUnixEpoch);
    std::int64_t seconds = ticks / 10000000;
    std::int64_t rest = ticks % 10000000;
    if (rest < 0) {
        --seconds;
        rest += 10000000;
    }
    // Windows has no permission bits to carry over; the copy keeps the time only.
    return {0, seconds, static_cast<std::uint32_t>(rest * 100)};
}

FILETIME FileTimeOf(const FolderAttributes& attributes) {
    const std::uint64_t ticks = kUnixEpoch +
                                static_cast<std::uint64_t>(attributes.modifiedSeconds * 10000000) +
                                attributes.modifiedNanoseconds / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Volume serial number and file index. ReFS gives 128-bit file IDs; their halves are folded
// into the engine's 64 bits when the upper one is in use.
bool IdOf(HANDLE handle, FolderId& id) {
    FILE_ID_INFO info;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
        std::uint64_t low, high;
        static_assert(sizeof info.FileId.Identifier == sizeof low + sizeof high);
        std::memcpy(&low, info.FileId.Identifier, sizeof low);
        std::memcpy(&high, info.FileId.Identifier + sizeof low, sizeof high);
        id = {info.VolumeSerialNumber, low ^ (high * 0x9E3779B97F4A7C15ull)};
        return true;
    }
    BY_HANDLE_FILE_INFORMATION basic;
    if (!GetFileInformationByHandle(handle, &basic)) {
        return false;
    }
    id = {basic.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(basic.nFileIndexHigh) << 32) | basic.nFileIndexLow};
    return true;
}

// Whether an entry opened as itself is a symbolic link or junction ("name surrogates"), not
// one of the other reparse points (cloud placeholders, deduplicated files), which are the files
// and folders they stand for.
bool IsLink(HANDLE handle, DWORD attributes) {
    FILE_ATTRIBUTE_TAG_INFO tag;
    // A reparse point of unknown kind is taken for a link: Refuse must never pass through one.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) ||
            IsReparseTagNameSurrogate(tag.ReparseTag));
}

// Opens the folder at `path` for its identity and time, links followed unless `links` says
// Refuse: then a link or junction there fails with kLinkInTheWay.
int OpenFolderAt(std::wstring path, Links links, OpenFolder& out) {
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    BY_HANDLE_FILE_INFORMATION info;
    FolderId id;
    int error = 0;
    if (!GetFileInformationByHandle(handle, &info) || !IdOf(handle, id)) {
        error = LastError();
    } else if (links == Links::Refuse && IsLink(handle, info.dwFileAttributes)) {
        error = kLinkInTheWay;
    } else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = WindowsError(ERROR_DIRECTORY);
    }
    CloseHandle(handle);
    if (error != 0) {
        return error;
    }
    out.handle = reinterpret_cast<std::intptr_t>(new WindowsFolder{std::move(path)});
    out.id = id;
    out.attributes = AttributesOf(info.ftLastWriteTime);
    return 0;
}

bool LeadsNowhere(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_CANT_RESOLVE_FILENAME || error == ERROR_CANT_ACCESS_FILE ||
           error == ERROR_NOT_A_REPARSE_POINT;
}

// What a listed entry is; `error` when that could not be found out.
struct Examined {
    int error = 0;
    EntryKind kind = EntryKind::File;
    std::uint64_t size = 0;
    bool isLink = false;  // a link or junction: its target decides (ExamineName)
};

// Kind and size as the listing gives them, with no further call.
Examined FromFindData(const WIN32_FIND_DATAW& data) {
    const DWORD attributes = data.dwFileAttributes;
    // Symbolic links and junctions are "name surrogates"; other reparse points (cloud
    // placeholders, deduplicated files) are the files and folders they stand for.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        IsReparseTagNameSurrogate(data.dwReserved0)) {
        return {0, EntryKind::File, SizeOf(data.nFileSizeHigh, data.nFileSizeLow), true};
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {0, EntryKind::Folder, 0};
    }
    return {0, EntryKind::File, SizeOf(data.nFileSizeHigh, data.nFileSizeLow)};
}

// The kind and size of one entry of `folder`, links and junctions followed. Only a link that
// leads nowhere (no target, or links that go round) is a file of its own size; a target that
// exists but may not be examined is reported as such.
Examined ExamineName(const std::wstring& folder, std::wstring_view name) {
    const std::wstring path = Join(folder, name);
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        const bool known = GetFileInformationByHandle(handle, &info);
        const int error = known ? 0 : LastError();
        CloseHandle(handle);
        if (!known) {
            return {error};
        }
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            return {0, EntryKind::LinkedFolder, 0};
        }
        return {0, EntryKind::File, SizeOf(info.nFileSizeHigh, info.nFileSizeLow)};
    }
    const DWORD error = GetLastError();
    if (!LeadsNowhere(error)) {
        return {WindowsError(error)};
    }
    WIN32_FILE_ATTRIBUTE_DATA own;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &own)) {
        return {LastError()};
    }
    return {0, EntryKind::File, SizeOf(own.nFileSizeHigh, own.nFileSizeLow)};
}

bool Removed(int error) {
    return error == WindowsError(ERROR_FILE_NOT_FOUND) ||
           error == WindowsError(ERROR_PATH_NOT_FOUND);
}

}  // namespace

int WindowsFileSystem::OpenRoot(const std::string& path, OpenFolder& out) {
    std::wstring wide, full;
    if (!FromWtf8(path, wide) || wide.find(L'\0') != wide.npos) {
        return WindowsError(ERROR_INVALID_NAME);
    }
    if (const int error = LongFullPath(wide, full)) {
        return error;
    }
    return OpenFolderAt(std::move(full), Links::Follow, out);
}

int WindowsFileSystem::OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out,
                                 Links links) {
    std::wstring wide;
    if (!ToName(name, wide)) {
        return WindowsError(ERROR_INVALID_NAME);  // not a name a listing can deliver
    }
    return OpenFolderAt(Join(PathOf(parent), wide), links, out);
}

int WindowsFileSystem::List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink,
                            Detail /*detail*/) {
    const std::wstring& path = PathOf(folder);
    WIN32_FIND_DATAW data;
    HANDLE first = FindFirstFileExW(Join(path, L"*").c_str(), FindExInfoBasic, &data,
                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (first == INVALID_HANDLE_VALUE) {
        // The root of an empty drive has not even "." and "..".
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : LastError();
    }
    // Closed however the listing ends: a sink may throw (out of memory).
    const std::unique_ptr<void, decltype(&FindClose)> find(first, FindClose);
    std::size_t listed = 0;
    do {
        if (++listed % 1024 == 0 && sink.Stopping()) {
            return ECANCELED;
        }
        const std::wstring_view wide(data.cFileName);
        const std::string name = ToWtf8(wide);
        if (filter.Skips(folder.id, name)) {
            continue;
        }
        Examined examined = FromFindData(data);
        if (examined.isLink) {
            examined = ExamineName(path, wide);
        }
        if (Removed(examined.error)) {
            continue;  // removed while we listed: it no longer exists on this side
        }
        if (examined.error != 0) {
            sink.Unexamined(name, examined.error);
            continue;
        }
        sink.Add(name, examined.kind, examined.size);
    } while (FindNextFileW(find.get(), &data));
    return GetLastError() == ERROR_NO_MORE_FILES ? 0 : LastError();
}

int WindowsFileSystem::Examine(const OpenFolder& folder, std::string_view name, EntryKind& kind,
                               std::uint64_t& size) {
    std::wstring wide;
    if (!ToName(name, wide)) {
        return WindowsError(ERROR_FILE_NOT_FOUND);  // not a name a listing can deliver
    }
    // As a listing would: the entry as its folder lists it, and a link by its target.
    WIN32_FIND_DATAW data;
    HANDLE found = FindFirstFileExW(Join(PathOf(folder), wide).c_str(), FindExInfoBasic, &data,
                                    FindExSearchNameMatch, nullptr, 0);
    if (found == INVALID_HANDLE_VALUE) {
        const int error = LastError();
        return Removed(error) ? ENOENT : error;
    }
    FindClose(found);
    Examined examined = FromFindData(data);
    if (examined.isLink) {
        examined = ExamineName(PathOf(folder), wide);
    }
    if (examined.error != 0) {
        return Removed(examined.error) ? ENOENT : examined.error;
    }
    kind = examined.kind;
    size = examined.size;
    return 0;
}

bool WindowsFileSystem::RequestsWait(const OpenFolder& folder) {
    const std::wstring& path = PathOf(folder);
    constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
    constexpr std::wstring_view kLong = L"\\\\?\\";
    if (path.starts_with(kUnc)) {
        return true;
    }
    const std::wstring_view rest =
        std::wstring_view(path).substr(path.starts_with(kLong) ? kLong.size() : 0);
    if (rest.size() < 3 || rest[1] != L':') {
        return false;
    }
    const std::wstring drive(rest.substr(0, 3));
    return GetDriveTypeW(drive.c_str()) == DRIVE_REMOTE;
}

void WindowsFileSystem::Close(OpenFolder& folder) {
    if (folder.IsOpen()) {
        delete reinterpret_cast<WindowsFolder*>(folder.handle);
        folder.handle = -1;
    }
}

std::size_t WindowsFileSystem::OpenFolderLimit() {
    return 512;
}

int WindowsFileSystem::SetFolderAttributes(const OpenFolder& folder,
                                           const FolderAttributes& attributes) {
    HANDLE handle = CreateFileW(PathOf(folder).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    const FILETIME modified = FileTimeOf(attributes);
    const int error = SetFileTime(handle, nullptr, nullptr, &modified) ? 0 : LastError();
    CloseHandle(handle);
    return error;
}

WindowsFileSystem& SystemFileSystem() {
    static WindowsFileSystem fileSystem;
    return fileSystem;
}

}  // namespace parvex::fs
