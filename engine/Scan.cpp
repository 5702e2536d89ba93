#include "engine/Scan.h"

#include <cstring>
#include <unordered_map>

#include "engine/DescentPath.h"
#include "engine/ScanUntil.h"

namespace parvex {
namespace {

// Names beginning with a full stop ("." and ".." among them) and ignored names are skipped.
class SkipFilter final : public NameFilter {
public:
    explicit SkipFilter(const IgnoreSnapshot& ignore) : ignore_(ignore) {}
    bool Skips(std::string_view name) const override {
        return (!name.empty() && name.front() == '.') || IsIgnored(ignore_, name);
    }

private:
    const IgnoreSnapshot& ignore_;
};

class TreeSink final : public EntrySink {
public:
    TreeSink(FolderTree& tree, const DescentPath& path, std::vector<ListingFailure>& failures)
        : tree_(tree), path_(path), failures_(failures) {}
    void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
        const std::uint32_t node = tree_.Append(name, kind != EntryKind::File, size);
        tree_[node].throughLink = kind == EntryKind::LinkedFolder;
        files += kind == EntryKind::File ? 1 : 0;
    }
    void Unexamined(std::string_view name, int error) override {
        failures_.push_back(
            {path_.Path() + '/' + std::string(name), error, FailureKind::CannotExamine});
    }
    FileCount files = 0;

private:
    FolderTree& tree_;
    const DescentPath& path_;
    std::vector<ListingFailure>& failures_;
};

// One folder on the descent path, beside its open folder in the DescentPath.
struct Frame {
    std::uint32_t node;  // FolderTree::kNone for the root, which has no node
    Chain children;
    std::uint32_t next = 0;   // the next of `children` to look at for descent
    FileCount files = 0;      // kept files found so far in and below this folder
    std::uint32_t ahead = 0;  // the next of `children` to consider for reading ahead
};

// The open folder and pending listing of a folder read ahead of the walk.
struct ReadAhead {
    OpenFolder folder;
    std::shared_ptr<ListingPool::Job> job;
};

// Depth-first scan with an explicit stack, so the depth of a tree costs heap, not call stack.
class Scanner {
public:
    Scanner(FileSystem& fileSystem, const std::string& root, FolderTree& tree,
            const IgnoreSnapshot& ignore, std::vector<ListingFailure>& failures,
            const ScanOptions& options, const std::atomic<bool>* stop)
        : fileSystem_(fileSystem),
          readAhead_(options.pool ? options.readAhead : 0),
          path_(fileSystem, root, PathLimit(options, fileSystem, readAhead_)),
          tree_(tree),
          filter_(ignore),
          failures_(failures),
          progress_(options.progress),
          side_(options.side),
          stop_(stop),
          pool_(options.pool) {}
    ~Scanner();

    FileCount Run();

private:
    // What the descent path may keep open: the scan's share, less the folders read ahead.
    static std::size_t PathLimit(const ScanOptions& options, FileSystem& fileSystem,
                                 std::size_t& readAhead) {
        const std::size_t limit =
            options.openFolderLimit != 0 ? options.openFolderLimit : fileSystem.OpenFolderLimit();
        readAhead = std::min(readAhead, limit / 4);  // none under a tight descriptor limit
        return limit - readAhead;
    }

    void List(std::uint32_t node, ListedFolder* listed);
    void Leave();
    void ReadAheadOfWalk();
    void EnterChild(std::uint32_t child, std::string_view name);
    void Finish(ReadAhead& ahead);

    FileSystem& fileSystem_;
    std::size_t readAhead_;
    DescentPath path_;
    FolderTree& tree_;
    SkipFilter filter_;
    std::vector<ListingFailure>& failures_;
    std::vector<Frame> frames_;  // one per level of path_
    RunProgress* progress_;
    RunProgress::SideIndex side_;
    const std::atomic<bool>* stop_;
    ListingPool* pool_;
    std::unordered_map<std::uint32_t, ReadAhead> ahead_;  // by node
    FileCount rootFiles_ = 0;
};

// Folders read ahead and never entered (a stop, a failure) are waited for and closed.
Scanner::~Scanner() {
    for (auto& [node, ahead] : ahead_) {
        Finish(ahead);
    }
}

void Scanner::Finish(ReadAhead& ahead) {
    pool_->Abandon(*ahead.job);
    fileSystem_.Close(ahead.folder);
}

// Opens the folders the walk will enter next, as far as the read-ahead allows, and has the
// pool list them: the children of the deepest folder first, which the walk enters first.
void Scanner::ReadAheadOfWalk() {
    for (std::size_t level = frames_.size(); level-- > 0 && ahead_.size() < readAhead_;) {
        Frame& frame = frames_[level];
        const OpenFolder* parent = path_.OpenAt(level);
        if (!parent) {
            continue;
        }
        while (frame.ahead < frame.children.count && ahead_.size() < readAhead_) {
            const std::uint32_t child = frame.children.first + frame.ahead++;
            // Links to folders are left to the walk: in a dense graph of links most are refused,
            // and listing them ahead would be work thrown away.
            if (!tree_[child].isFolder || tree_[child].throughLink || frame.ahead <= frame.next) {
                continue;
            }
            OpenFolder opened;
            if (fileSystem_.OpenChild(*parent, tree_.Name(tree_[child]), opened) != 0) {
                continue;  // the walk finds out again when it gets there, and reports it
            }
            ahead_.emplace(child, ReadAhead{opened, pool_->Submit(opened, filter_)});
        }
    }
}

// Enters a child of the deepest folder, taking over its read-ahead when there is one, and
// lists it; a child that cannot be entered is reported.
void Scanner::EnterChild(std::uint32_t child, std::string_view name) {
    const bool throughLink = tree_[child].throughLink;
    std::shared_ptr<ListingPool::Job> job;  // owns the listing read ahead until it is used
    ListedFolder* listed = nullptr;
    DescentPath::Refusal refusal;
    if (const auto found = ahead_.find(child); found == ahead_.end()) {
        refusal = path_.Enter(name, throughLink);
    } else {
        OpenFolder folder = found->second.folder;
        job = std::move(found->second.job);
        ahead_.erase(found);
        listed = &pool_->Take(*job);
        if (listed->exception) {
            fileSystem_.Close(folder);
            std::rethrow_exception(listed->exception);
        }
        refusal = path_.Adopt(name, folder, throughLink);
    }
    if (refusal) {
        failures_.push_back({path_.Path() + '/' + std::string(name), refusal.error, refusal.kind});
        return;
    }
    List(child, listed);
}

FileCount Scanner::Run() {
    if (const int error = path_.Start()) {
        failures_.push_back({path_.Path(), error, FailureKind::CannotList});
        tree_.root = {tree_.NodeCount(), 0};
        return 0;
    }
    List(FolderTree::kNone, nullptr);
    tree_.root = frames_.front().children;

    while (!frames_.empty()) {
        if (stop_ && stop_->load(std::memory_order_relaxed)) {
            return 0;  // abandoned: the caller has no use for the rest
        }
        Frame& top = frames_.back();
        while (top.next < top.children.count && !tree_[top.children.first + top.next].isFolder) {
            ++top.next;
        }
        if (top.next == top.children.count) {
            Leave();
            continue;
        }
        const std::uint32_t child = top.children.first + top.next++;
        EnterChild(child, tree_.Name(tree_[child]));
    }
    return rootFiles_;
}

// Lists the folder just entered, or takes the listing read ahead for it: its kept entries
// become one chain.
void Scanner::List(std::uint32_t node, ListedFolder* listed) {
    frames_.push_back(Frame{node, {}, 0, 0, 0});
    Frame& frame = frames_.back();
    TreeSink sink(tree_, path_, failures_);
    const std::uint32_t first = tree_.NodeCount();
    int error;
    if (listed) {
        listed->Replay(sink);
        error = listed->error;
    } else if (const OpenFolder* folder = path_.Top(error)) {
        error = pool_ ? pool_->ListSampled(*folder, filter_, sink)
                      : fileSystem_.List(*folder, filter_, sink);
    }
    frame.children = {first, tree_.NodeCount() - first};
    if (progress_) {
        if (progress_->Cancelled()) {
            throw ComparisonCancelled();
        }
        progress_->Listed(side_, frame.children.count);
        if (progress_->FolderRequested()) {
            progress_->SetFolder(path_.Path());
        }
    }
    frame.files = sink.files;
    if (node != FolderTree::kNone) {
        tree_[node].SetChildren(frame.children);
    }
    if (error != 0) {
        failures_.push_back({path_.Path(), error, FailureKind::CannotList});
    }
    if (pool_ && pool_->Slow()) {
        ReadAheadOfWalk();
    }
}

// Pops the finished deepest folder and hands its file count up.
void Scanner::Leave() {
    const FileCount files = frames_.back().files;
    frames_.pop_back();
    path_.Leave();
    if (frames_.empty()) {
        rootFiles_ = files;
    } else {
        frames_.back().files += files;
    }
}

}  // namespace

FileCount ScanFolder(FileSystem& fileSystem, const std::string& root, FolderTree& tree,
                     const IgnoreSnapshot& ignore, std::vector<ListingFailure>& failures,
                     const ScanOptions& options) {
    return Scanner(fileSystem, root, tree, ignore, failures, options, nullptr).Run();
}

FileCount ScanFolderUntil(const std::atomic<bool>& stop, FileSystem& fileSystem,
                          const std::string& root, FolderTree& tree, const IgnoreSnapshot& ignore,
                          std::vector<ListingFailure>& failures, const ScanOptions& options) {
    return Scanner(fileSystem, root, tree, ignore, failures, options, &stop).Run();
}

std::string FailureMessage(const ListingFailure& failure, std::string_view quotedPath) {
    const std::string path(quotedPath);
    switch (failure.kind) {
        case FailureKind::CannotList:
            break;
        case FailureKind::CannotExamine:
            return "cannot examine " + path + ": " + std::strerror(failure.error);
        case FailureKind::FolderCycle:
            return "not entering " + path + ": it contains itself (folder cycle)";
        case FailureKind::AlreadyEntered:
            return "not entering " + path +
                   ": a link inside a linked folder leads to a folder already entered that way";
    }
    return "cannot list " + path + ": " + std::strerror(failure.error);
}

// Counted when asked: reported folders never overlap, so every node is counted at most once
// in a comparison run. An explicit stack keeps deep trees off the call stack.
FileCount CountFiles(const FolderTree& tree, Chain chain) {
    FileCount files = 0;
    std::vector<Chain> pending = {chain};
    while (!pending.empty()) {
        const Chain current = pending.back();
        pending.pop_back();
        for (std::uint32_t i = current.first; i < current.first + current.count; ++i) {
            const ScanNode& node = tree[i];
            if (!node.isFolder) {
                ++files;
            } else if (node.Children().count > 0) {
                pending.push_back(node.Children());
            }
        }
    }
    return files;
}

}  // namespace parvex
