#include "tests/support/FakeFileSystem.h"

#include <cerrno>
#include <stdexcept>

namespace parvex::test {
namespace {

bool IsNameChar(char c) {
    return c != ' ' && c != ':' && c != '/' && c != '{' && c != '}';
}

std::string_view TakeWhile(std::string_view& text, bool (*keep)(char)) {
    std::size_t n = 0;
    while (n < text.size() && keep(text[n])) {
        ++n;
    }
    const std::string_view taken = text.substr(0, n);
    text.remove_prefix(n);
    return taken;
}

std::uint64_t TakeNumber(std::string_view& text) {
    const std::string_view digits = TakeWhile(text, [](char c) { return c >= '0' && c <= '9'; });
    if (digits.empty()) {
        throw std::invalid_argument("fake tree: number expected before '" + std::string(text) +
                                    "'");
    }
    return std::stoull(std::string(digits));
}

void SkipSpaces(std::string_view& text) {
    TakeWhile(text, [](char c) { return c == ' '; });
}

}  // namespace

std::unique_ptr<FakeFolder> FakeFileSystem::NewFolder() {
    auto folder = std::make_unique<FakeFolder>();
    folder->id = {1, nextId_++};
    return folder;
}

FakeFolder& FakeFileSystem::AddRoot(const std::string& path, std::unique_ptr<FakeFolder> folder) {
    FakeFolder& root = *folder;
    roots_[path] = std::move(folder);
    return root;
}

FakeFolder& FakeFileSystem::AddRoot(const std::string& path, std::string_view description) {
    FakeFolder& root = AddRoot(path, NewFolder());
    if (description.starts_with("!")) {
        description.remove_prefix(1);
        root.openError = static_cast<int>(TakeNumber(description));
    } else {
        Parse(description, root, root);
    }
    return root;
}

void FakeFileSystem::Parse(std::string_view& text, FakeFolder& into, FakeFolder& root) {
    for (SkipSpaces(text); !text.empty() && text.front() != '}'; SkipSpaces(text)) {
        FakeEntry entry{std::string(TakeWhile(text, IsNameChar))};
        if (entry.name.empty() || text.empty()) {
            throw std::invalid_argument("fake tree: bad entry at '" + std::string(text) + "'");
        }
        const char kind = text.front();
        text.remove_prefix(1);
        if (kind == ':') {
            entry.size = TakeNumber(text);
        } else if (kind == '/') {
            entry.isFolder = true;
            if (text.starts_with("^")) {
                text.remove_prefix(1);
                entry.link = &root;
            } else {
                entry.folder = NewFolder();
                if (text.starts_with("!")) {
                    text.remove_prefix(1);
                    entry.folder->openError = static_cast<int>(TakeNumber(text));
                } else if (text.starts_with("{")) {
                    text.remove_prefix(1);
                    Parse(text, *entry.folder, root);
                    if (!text.starts_with("}")) {
                        throw std::invalid_argument("fake tree: missing '}'");
                    }
                    text.remove_prefix(1);
                }
            }
        } else {
            throw std::invalid_argument("fake tree: ':' or '/' expected after " + entry.name);
        }
        into.entries.push_back(std::move(entry));
    }
}

const FakeFolder* FakeFileSystem::FindRoot(const std::string& path) const {
    const auto found = roots_.find(path);
    return found == roots_.end() ? nullptr : found->second.get();
}

int FakeFileSystem::Open(const FakeFolder& folder, fs::OpenFolder& out) {
    if (folder.openError != 0) {
        return folder.openError;
    }
    out.handle = reinterpret_cast<std::intptr_t>(&folder);
    out.id = folder.id;
    const int now = ++open_;
    for (int most = mostOpen_; now > most && !mostOpen_.compare_exchange_weak(most, now);) {
    }
    return 0;
}

int FakeFileSystem::OpenRoot(const std::string& path, fs::OpenFolder& out) {
    const FakeFolder* root = FindRoot(path);
    return root ? Open(*root, out) : ENOENT;
}

int FakeFileSystem::OpenChild(const fs::OpenFolder& parent, std::string_view name,
                              fs::OpenFolder& out) {
    const auto& folder = *reinterpret_cast<const FakeFolder*>(parent.handle);
    for (const FakeEntry& entry : folder.entries) {
        if (entry.name == name) {
            if (!entry.isFolder) {
                return ENOTDIR;
            }
            return Open(entry.link ? *entry.link : *entry.folder, out);
        }
    }
    return ENOENT;
}

int FakeFileSystem::List(const fs::OpenFolder& folder, const fs::NameFilter& filter,
                         fs::EntrySink& sink) {
    ++lists_;
    for (const FakeEntry& entry : reinterpret_cast<const FakeFolder*>(folder.handle)->entries) {
        if (!filter.Skips(entry.name)) {
            sink.Add(entry.name, entry.isFolder, entry.isFolder ? 0 : entry.size);
        }
    }
    return 0;
}

void FakeFileSystem::Close(fs::OpenFolder& folder) {
    if (folder.IsOpen()) {
        --open_;
        folder.handle = -1;
    }
}

}  // namespace parvex::test
