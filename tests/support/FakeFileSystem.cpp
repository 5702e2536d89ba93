/*
 * Builds folder trees from one-line descriptions and serves them from memory, answering file
 * system calls with errno values. AddRoot registers a root, parses its text into entries and then
 * resolves the links, since a link is found by path through the registered roots. Opening puts a
 * folder pointer into the handle table; listing, examining, copying and comparing turn the number
 * back into that pointer through Resolve, and Close frees the slot. The handle table, the name
 * index and the counters are locked or atomic so that threads can list at once, but the trees have
 * no lock: a folder must not be changed while another thread reads it.
 */
#include "tests/support/FakeFileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/PathSeparator.h"

namespace parvex::test {
namespace {

// Only the characters that end a name are excluded. The other marks have a meaning only after ':'
// or '/', so "a#b:1" is a file named "a#b".
bool IsNameChar(char c) {
    return c != ' ' && c != ':' && c != '/' && c != '{' && c != '}';
}

// Cuts the longest accepted prefix off `text` and returns it, possibly empty. The result points
// into the caller's characters, so it stays usable after `text` has moved on but not after those
// characters are gone.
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
    // Checked here so that the message shows where the description went wrong. A number too large
    // for 64 bits still gets through to std::stoull, which throws std::out_of_range.
    if (digits.empty()) {
        throw std::invalid_argument("fake tree: number expected before '" + std::string(text) +
                                    "'");
    }
    return std::stoull(std::string(digits));
}

void SkipSpaces(std::string_view& text) {
    TakeWhile(text, [](char c) { return c == ' '; });
}

// What may follow a file's size: "#tag", "?errno", "~", in this order.
void ParseContent(std::string_view& text, FakeEntry& entry) {
    // The three tests run once each, so the order is binding: "10#b?5~" sets all three, while in
    // "10?5#b" the "#b" is left over and Parse takes it for the next entry's name, then throws for
    // want of a ':' or '/'.
    if (text.starts_with("#")) {
        text.remove_prefix(1);
        entry.content = TakeWhile(text, [](char c) { return std::isalnum(c) != 0; });
    }
    if (text.starts_with("?")) {
        text.remove_prefix(1);
        entry.readError = static_cast<int>(TakeNumber(text));
    }
    if (text.starts_with("~")) {
        text.remove_prefix(1);
        entry.changesWhileRead = true;
    }
}

}  // namespace

std::unique_ptr<FakeFolder> FakeFileSystem::NewFolder() {
    auto folder = std::make_unique<FakeFolder>();
    // Folders made here get a number of their own, counted up from 1. A link leads to the same
    // FakeFolder object, so a folder reached through it shows the same id as by its own path,
    // which is how a cycle can be recognised.
    folder->id = {1, nextId_++};
    return folder;
}

FakeFolder& FakeFileSystem::AddRoot(const std::string& path, std::unique_ptr<FakeFolder> folder) {
    // Taken before the move, which leaves `folder` null; the object itself stays at its address.
    // Adding a path a second time destroys the tree it had, so no handle or link may still lead
    // there.
    FakeFolder& root = *folder;
    roots_[path] = std::move(folder);
    return root;
}

FakeFolder& FakeFileSystem::AddRoot(const std::string& path, std::string_view description) {
    // The empty root is registered before parsing because ResolveLinks finds its targets through
    // `roots_`. With "!13" nothing is parsed, and opening the root returns 13.
    FakeFolder& root = AddRoot(path, NewFolder());
    if (description.starts_with("!")) {
        description.remove_prefix(1);
        root.openError = static_cast<int>(TakeNumber(description));
    } else {
        Parse(description, root, root);
        ResolveLinks(root, path);
    }
    return root;
}

// Links may lead to folders written after them, so they are looked up once all is parsed.
void FakeFileSystem::ResolveLinks(FakeFolder& folder, const std::string& rootPath) {
    for (FakeEntry& entry : folder.entries) {
        if (!entry.linkPath.empty()) {
            // A path that runs through another link needs that link resolved already: "y/@d x/@y/z
            // d/{z/}" works, but with x written before y the walk meets a link that leads nowhere
            // yet and this throws.
            entry.link = FindFolder(rootPath + "/" + entry.linkPath);
            if (!entry.link) {
                throw std::invalid_argument("fake tree: no folder " + entry.linkPath);
            }
        } else if (entry.folder) {
            // Goes down owned folders only. An entry made with '^' has a link and no folder, so a
            // cycle cannot make this recursion endless.
            ResolveLinks(*entry.folder, rootPath);
        }
    }
}

// Consumes `text` as it goes, and nested calls share the same view. In "a:10 d/{e:1} f:2" the
// outer call reads a, then d; the inner one reads e and stops at '}', which the outer call removes
// before it goes on with f.
void FakeFileSystem::Parse(std::string_view& text, FakeFolder& into, FakeFolder& root) {
    for (SkipSpaces(text); !text.empty() && text.front() != '}'; SkipSpaces(text)) {
        FakeEntry entry{std::string(TakeWhile(text, IsNameChar))};
        // Catches ":5", which has no name, and a lone "a" at the end, which has no kind. It also
        // guards the front() below against an empty text.
        if (entry.name.empty() || text.empty()) {
            throw std::invalid_argument("fake tree: bad entry at '" + std::string(text) + "'");
        }
        const char kind = text.front();
        text.remove_prefix(1);
        if (kind == ':') {
            if (text.starts_with("!")) {
                text.remove_prefix(1);
                entry.examineError = static_cast<int>(TakeNumber(text));
            } else if (text.starts_with("%")) {
                text.remove_prefix(1);
                entry.sizeError = static_cast<int>(TakeNumber(text));
            } else {
                entry.size = TakeNumber(text);
                ParseContent(text, entry);
            }
        } else if (kind == '/') {
            entry.isFolder = true;
            if (text.starts_with("^")) {
                text.remove_prefix(1);
                // The root's address is already final, so this link can be set at once, unlike '@'
                // links, whose target may not have been parsed yet.
                entry.link = &root;
            } else if (text.starts_with("@")) {
                text.remove_prefix(1);
                entry.linkPath = TakeWhile(text, [](char c) { return c != ' ' && c != '}'; });
            } else {
                entry.folder = NewFolder();
                if (text.starts_with("!")) {
                    text.remove_prefix(1);
                    entry.folder->openError = static_cast<int>(TakeNumber(text));
                } else if (text.starts_with("{")) {
                    text.remove_prefix(1);
                    Parse(text, *entry.folder, root);
                    // The inner call also returns when the text runs out, so the brace has to be
                    // checked before it is removed.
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

// Takes the first match in listing order. The pointer leads into the vector and is dead once an
// entry is added or removed.
FakeEntry* FakeFolder::Find(std::string_view name) {
    for (FakeEntry& entry : entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// A handle is a slot of the descriptor table, as a file descriptor is: the lowest free one is
// given out first, so a number used after it was closed soon names another folder.
FakeFolder* FakeFileSystem::Resolve(const OpenFolder& open) {
    // The lock covers the table only. The folder is used after it is released, and a Close on
    // another thread frees the slot without destroying the folder.
    std::lock_guard lock(handlesMutex_);
    const auto slot = static_cast<std::size_t>(open.handle);
    if (open.handle < 0 || slot >= handles_.size() || !handles_[slot]) {
        ++deadHandleUses_;
        return nullptr;
    }
    return handles_[slot];
}

FakeFolder* FakeFileSystem::FindFolder(const std::string& given) {
    // The engine joins names with the platform's separator; the fake's paths are written with '/'.
    std::string path = given;
    std::replace(path.begin(), path.end(), kSeparator, '/');
    if (const auto exact = roots_.find(path); exact != roots_.end()) {
        return exact->second.get();
    }
    // The longest root that the path starts with, then one name at a time.
    for (auto root = roots_.rbegin(); root != roots_.rend(); ++root) {
        const std::string& prefix = root->first;
        // The prefix has to end at a name's border: root "/p" must not claim "/pics/a", where an
        // 'i' follows. A root that ends in '/' has its border inside the prefix. The size test
        // keeps the index in range.
        if (!path.starts_with(prefix) || path.size() <= prefix.size() ||
            (path[prefix.size()] != '/' && !prefix.ends_with('/'))) {
            continue;
        }
        // Reverse map order meets a longer root before its own prefix, so "/p/docs" is tried
        // before "/p". The first root that fits decides: if the walk below it fails, no shorter
        // root is tried.
        FakeFolder* folder = root->second.get();
        std::string_view rest = std::string_view(path).substr(prefix.size());
        while (folder && !rest.empty()) {
            const std::size_t slash = rest.find('/');
            const std::string_view name = rest.substr(0, slash);
            // Without the npos case, slash + 1 would wrap to 0 and hand back the whole rest, and
            // the loop would never end.
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            // Skips the empty names that doubled or trailing slashes give, as in "/p//docs/".
            if (name.empty()) {
                continue;
            }
            // Nothing can be reached below a folder that cannot be listed, but such a folder is
            // itself found, so that Open can return its error.
            FakeEntry* entry = folder->openError == 0 ? folder->Find(name) : nullptr;
            folder = !entry || !entry->isFolder ? nullptr
                     : entry->link              ? entry->link
                                                : entry->folder.get();
        }
        return folder;
    }
    return nullptr;
}

int FakeFileSystem::Open(FakeFolder& folder, OpenFolder& out) {
    // Tested before a slot is taken, so a failed open leaves no handle to close and does not count
    // into MostOpen.
    if (folder.openError != 0) {
        return folder.openError;
    }
    {
        std::lock_guard lock(handlesMutex_);
        if (descriptorLimit != 0 && open_ >= static_cast<int>(descriptorLimit)) {
            return EMFILE;
        }
        // Taking the first null slot is what reuses numbers: with 0, 1 and 2 open and 1 closed,
        // the next open gets 1. The table grows only when no slot is free.
        const auto free = std::ranges::find(handles_, nullptr);
        const auto slot = static_cast<std::size_t>(free - handles_.begin());
        if (free == handles_.end()) {
            handles_.push_back(&folder);
        } else {
            *free = &folder;
        }
        out.handle = static_cast<std::intptr_t>(slot);
        // The maximum is read and stored in two steps, which is sound because `mostOpen_` is
        // written only under this lock.
        mostOpen_ = std::max<int>(mostOpen_, ++open_);
    }
    out.id = folder.id;
    out.attributes = folder.attributes;
    return 0;
}

int FakeFileSystem::OpenRoot(const std::string& path, OpenFolder& out) {
    FakeFolder* folder = FindFolder(path);
    return folder ? Open(*folder, out) : ENOENT;
}

int FakeFileSystem::OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out,
                              Links links) {
    FakeFolder* folder = Resolve(parent);
    if (!folder) {
        return EBADF;
    }
    FakeEntry* entry = folder->Find(name);
    if (!entry) {
        return ENOENT;
    }
    if (!entry->isFolder) {
        return ENOTDIR;
    }
    // A refused link is reported before its target is looked at, so the target's own open error
    // does not show.
    if (entry->link && links == Links::Refuse) {
        return kLinkInTheWay;
    }
    // Relies on a folder entry having either a link or a folder of its own. Parse and MakeFolder
    // see to that; entries added by hand must do the same.
    return Open(entry->link ? *entry->link : *entry->folder, out);
}

namespace {
// One value per thread, shared by all FakeFileSystem objects used on it. A listing that fails on a
// dead handle leaves the previous value standing.
thread_local bool lastListingCold = false;
}  // namespace

bool FakeFileSystem::ThreadReadFromDisk() {
    return lastListingCold;
}

// An entry that cannot be examined is reported as such in either detail, as a real listing
// does where the listed type is unknown; a file's size is left out with Detail::Kinds, so that
// the engine has to ask for the sizes it needs.
int FakeFileSystem::List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink,
                         Detail detail) {
    // Numbers start at 1 and include calls that fail on a dead handle. This number, not the count
    // at a later moment, decides whether the listing is cold or late, so threads running together
    // cannot both take the same place.
    const int number = ++lists_;
    {
        std::lock_guard lock(threadsMutex_);
        ++listsByThread_[std::this_thread::get_id()];
    }
    FakeFolder* listed = Resolve(folder);
    if (!listed) {
        return EBADF;
    }
    const int listing = ++listing_;
    // Raises the maximum without a lock. A failed exchange loads the current value into `most`, so
    // the loop ends either when this thread has stored its count or when another has stored one at
    // least as high.
    for (int most = mostListing_;
         listing > most && !mostListing_.compare_exchange_weak(most, listing);) {
    }
    for (int most = mostLateListing_; number > lateFrom && listing > most &&
                                      !mostLateListing_.compare_exchange_weak(most, listing);) {
    }
    // With `coldListings` 2, listings 1 and 2 are cold and the third is warm; -1 makes them all
    // cold.
    lastListingCold = coldDisk && (coldListings < 0 || number <= coldListings);
    if (lastListingCold) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (warmListingTakes.count() > 0) {
        std::this_thread::sleep_for(warmListingTakes);
    }
    // Spins instead of sleeping, so that the thread really uses the processor for that time. A
    // duration of zero ends at once.
    for (const auto until = std::chrono::steady_clock::now() + listingWorks;
         std::chrono::steady_clock::now() < until;) {
    }
    // Lowers the count of running listings on every way out from here, a cancelled listing and an
    // exception from the sink included.
    struct Done {
        std::atomic<int>& listing;
        ~Done() { --listing; }
    } done{listing_};
    for (const FakeEntry& entry : listed->entries) {
        // Asked before each entry, so the entries already handed over stand. An empty folder
        // returns 0 even when the sink wants to stop.
        if (sink.Stopping()) {
            return ECANCELED;
        }
        // The filter comes first, so a skipped name is not reported as unexamined even if it has
        // an error.
        if (filter.Skips(folder.id, entry.name)) {
            continue;
        }
        if (entry.examineError != 0) {
            sink.Unexamined(entry.name, entry.examineError);
        } else if (entry.isFolder) {
            sink.Add(entry.name, entry.link ? EntryKind::LinkedFolder : EntryKind::Folder, 0);
        } else {
            sink.Add(entry.name, EntryKind::File,
                     detail == Detail::Kinds || entry.sizeError ? kUnknownSize : entry.size);
        }
    }
    return 0;
}

// Examined names are looked up through an index of the folder, so that a test of a folder of a
// hundred thousand entries does not take a hundred thousand searches of it.
const FakeEntry* FakeFileSystem::Lookup(FakeFolder& folder, std::string_view name) {
    if (folder.entries.size() < 64) {
        return folder.Find(name);
    }
    std::lock_guard lock(indexMutex_);
    // A new index starts with size 0, which no folder that gets here can have, so the first lookup
    // builds it.
    auto& [size, index] = indexes_[&folder];
    const auto find = [&]() -> const FakeEntry* {
        const auto found = index.find(std::string(name));
        // An index of the right size may still be stale, for entries can be replaced without
        // changing their number. The position and the name are therefore checked before a hit is
        // believed.
        return found != index.end() && found->second < folder.entries.size() &&
                       folder.entries[found->second].name == name
                   ? &folder.entries[found->second]
                   : nullptr;
    };
    if (size == folder.entries.size()) {
        if (const FakeEntry* entry = find()) {
            return entry;
        }
    }
    // Reached when the size differs or the name was not found, so a null result comes from a fresh
    // index only. Of entries with the same name, emplace keeps the first, as Find does.
    index.clear();
    for (std::size_t i = 0; i < folder.entries.size(); ++i) {
        index.emplace(folder.entries[i].name, i);
    }
    size = folder.entries.size();
    return find();
}

int FakeFileSystem::Examine(const OpenFolder& folder, std::string_view name, EntryKind& kind,
                            std::uint64_t& size) {
    ++examines_;
    FakeFolder* in = Resolve(folder);
    if (!in) {
        return EBADF;
    }
    const FakeEntry* entry = Lookup(*in, name);
    if (!entry) {
        return ENOENT;
    }
    // Both kinds of error end the call before `kind` and `size` are written, so the caller's
    // values stay as they were.
    if (entry->examineError != 0 || entry->sizeError != 0) {
        return entry->examineError != 0 ? entry->examineError : entry->sizeError;
    }
    kind = !entry->isFolder ? EntryKind::File
           : entry->link    ? EntryKind::LinkedFolder
                            : EntryKind::Folder;
    size = entry->isFolder ? 0 : entry->size;
    return 0;
}

void FakeFileSystem::Close(OpenFolder& folder) {
    if (!folder.IsOpen()) {
        return;
    }
    std::lock_guard lock(handlesMutex_);
    const auto slot = static_cast<std::size_t>(folder.handle);
    // Cleared whether or not the slot turns out to be live, so the caller's object does not keep a
    // number that may soon belong to another folder.
    folder.handle = -1;
    if (slot >= handles_.size() || !handles_[slot]) {
        ++deadHandleUses_;  // closed twice: in life, someone else's descriptor
        return;
    }
    handles_[slot] = nullptr;
    --open_;
}

int FakeFileSystem::MakeFolder(const OpenFolder& parent, std::string_view name) {
    FakeFolder* in = Resolve(parent);
    if (!in) {
        return EBADF;
    }
    FakeFolder& folder = *in;
    // Any entry of that name is in the way, a file as much as a folder.
    if (folder.Find(name)) {
        return EEXIST;
    }
    // The reference holds because NewFolder does not touch this folder's entries.
    FakeEntry& made = folder.entries.emplace_back(std::string(name), true);
    made.folder = NewFolder();
    return 0;
}

int FakeFileSystem::CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                             std::string_view toName, const FileCopy& how) {
    // Both handles are resolved before either is judged, so two dead ones count as two uses.
    FakeFolder* fromFolder = Resolve(from);
    FakeFolder* toFolder = Resolve(to);
    if (!fromFolder || !toFolder) {
        return EBADF;
    }
    const FakeEntry* source = fromFolder->Find(name);
    if (!source) {
        return ENOENT;
    }
    if (source->isFolder) {
        return EISDIR;
    }
    const std::uint64_t size = source->size;  // before the destination's entries may move
    FakeEntry* existing = toFolder->Find(toName);
    if (existing && how.mode == CopyMode::CreateOnly) {
        return EEXIST;
    }
    // Replacing goes ahead only if the file still has the size the caller expects: with
    // `replacedSize` 100, a destination that now has 120 bytes is left alone.
    if (existing && (existing->isFolder || existing->size != how.replacedSize)) {
        return kChangedSinceComparison;
    }
    // The watcher hears of the whole size in one call, before anything is changed, so cancelling
    // leaves the destination as it was.
    if (how.watcher && !how.watcher->Written(size)) {
        return ECANCELED;
    }
    // A copy, not a reference: when both handles name the same folder, emplace_back may move the
    // entries and leave `source` dangling.
    const std::string content = source->content;
    if (existing) {
        existing->size = size;
        existing->content = content;
        return 0;
    }
    toFolder->entries.emplace_back(std::string(toName), false, size).content = content;
    return 0;
}

int FakeFileSystem::SetFolderAttributes(const OpenFolder& folder,
                                        const FolderAttributes& attributes) {
    FakeFolder* target = Resolve(folder);
    if (!target) {
        return EBADF;
    }
    target->attributes = attributes;
    return 0;
}

ContentComparison FakeFileSystem::CompareFiles(const OpenFolder& firstFolder,
                                               std::string_view firstName,
                                               const OpenFolder& secondFolder,
                                               std::string_view secondName, std::uint64_t size,
                                               ContentWatcher* watcher) {
    ++compares_;
    FakeFolder* first = Resolve(firstFolder);
    FakeFolder* second = Resolve(secondFolder);
    if (!first || !second) {
        // The last value tells which side failed, true for the second. If both handles are dead,
        // the second is named.
        return {ContentVerdict::Failed, EBADF, !second};
    }
    const FakeEntry* files[2] = {first->Find(firstName), second->Find(secondName)};
    for (const bool second : {false, true}) {
        const FakeEntry* file = files[second];
        // The first fault in this order wins for a file, and the first file's fault goes before
        // the second's.
        const int error = !file                ? ENOENT
                          : file->isFolder     ? EISDIR
                          : file->readError    ? file->readError
                          : file->size != size ? kChangedWhileRead
                                               : 0;
        if (error != 0) {
            return {ContentVerdict::Failed, error, second};
        }
    }
    // With 7 bytes the watcher hears of 3 and then, if the files are the same, of 4. With 1 byte
    // the half is 0, so there is just the final call, and with 0 bytes there is none.
    const std::uint64_t half = size / 2;
    if (watcher && half > 0 && !watcher->Compared(half)) {
        return {ContentVerdict::Failed, ECANCELED, false};
    }
    for (const bool second : {false, true}) {
        // Sizes are compared again because the watcher has run since the first check, and a test
        // may use that moment to change a file.
        if (files[second]->changesWhileRead || files[second]->size != size) {
            return {ContentVerdict::Failed, kChangedWhileRead, second};
        }
    }
    if (files[0]->content != files[1]->content) {
        return {ContentVerdict::Different};
    }
    if (watcher && size > half && !watcher->Compared(size - half)) {
        return {ContentVerdict::Failed, ECANCELED, false};
    }
    return {ContentVerdict::Same};
}

}  // namespace parvex::test
