#include "engine/Scan.h"

#include <unordered_map>

#include "engine/DescentPath.h"
#include "engine/ErrorText.h"
#include "engine/PathSeparator.h"
#include "engine/ScanUntil.h"

namespace parvex {
namespace {

// Names beginning with a full stop ("." and ".." among them) and ignored names are skipped,
// and the one folder the scan leaves out, by its name in its parent.
class SkipFilter final : public NameFilter {
public:
    explicit SkipFilter(const IgnoreSnapshot& ignore) : ignore_(ignore) {}
    bool Skips(const FolderId& folder, std::string_view name) const override {
        return (!name.empty() && name.front() == '.') || IsIgnored(ignore_, name) ||
               (!leaveOutName_.empty() && name == leaveOutName_ && folder == leaveOutIn_);
    }
    // Set before the first listing; the filter is shared with listings ahead of the walk.
    void LeaveOut(const FolderId& parent, std::string name) {
        leaveOutIn_ = parent;
        leaveOutName_ = std::move(name);
    }

private:
    const IgnoreSnapshot& ignore_;
    FolderId leaveOutIn_;
    std::string leaveOutName_;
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
            {path_.Path() + kSeparator + std::string(name), error, FailureKind::CannotExamine});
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

// Depth-first scan with an explicit stack, so the depth of a tree costs heap, not call stack.
class Scanner {
public:
    Scanner(FileSystem& fileSystem, const std::string& root, FolderTree& tree,
            const IgnoreSnapshot& ignore, std::vector<ListingFailure>& failures,
            const ScanOptions& options, const std::atomic<bool>* stop)
        : fileSystem_(fileSystem),
          readAhead_(options.pool ? options.readAhead : 0),
          pathLimit_(PathLimit(options, fileSystem, readAhead_)),
          path_(fileSystem, root, pathLimit_),
          tree_(tree),
          filter_(ignore),
          failures_(failures),
          progress_(options.progress),
          side_(options.side),
          stop_(stop),
          pool_(options.pool),
          root_(root),
          leaveOut_(options.leaveOut) {}
    ~Scanner();

    FileCount Run();

private:
    // What the descent path may keep open: the scan's share, less the folders read ahead, which
    // get at most half of it.
    static std::size_t PathLimit(const ScanOptions& options, FileSystem& fileSystem,
                                 std::size_t& readAhead) {
        const std::size_t limit =
            options.openFolderLimit != 0 ? options.openFolderLimit : fileSystem.OpenFolderLimit();
        readAhead = std::min(readAhead, limit / 2);
        return limit - readAhead;
    }

    void List(std::uint32_t node, ListingPool::Job* job);
    void Leave();
    void ReadAheadOfWalk();
    void DropReadAhead();
    void ClaimChildren(ListingPool::Job& job, std::uint32_t first);
    void EnterChild(std::uint32_t child, std::string_view name);

    FileSystem& fileSystem_;
    std::size_t readAhead_;
    std::size_t pathLimit_;
    DescentPath path_;
    FolderTree& tree_;
    SkipFilter filter_;
    std::vector<ListingFailure>& failures_;
    std::vector<Frame> frames_;  // one per level of path_
    RunProgress* progress_;
    RunProgress::SideIndex side_;
    const std::atomic<bool>* stop_;
    ListingPool* pool_;
    // Jobs open folders at most as deep as the path may go without closing its shallowest.
    ListingPool::Budget budget_{filter_, readAhead_, pathLimit_ - 1};
    std::unordered_map<std::uint32_t, std::shared_ptr<ListingPool::Job>> ahead_;  // by node
    FileCount rootFiles_ = 0;
    const std::string& root_;
    const std::string& leaveOut_;
};

// Folders read ahead and never entered (a stop, a failure) are waited for and closed.
Scanner::~Scanner() {
    DropReadAhead();
}

void Scanner::DropReadAhead() {
    for (auto& [node, job] : ahead_) {
        pool_->Abandon(*job);
    }
    ahead_.clear();
}

// Has the pool open and list the folders the walk will enter next, as far as the read-ahead
// allows: the children of the deepest folder first, which the walk enters first. A job opens
// its folder in a parent on the descent path, so only while the path closes none of its
// folders: down to the depth where the descriptor limit makes it close the shallowest ones.
void Scanner::ReadAheadOfWalk() {
    if (frames_.size() > budget_.maxDepth) {
        return;  // the next step drops the read-ahead anyway (EnterChild)
    }
    for (std::size_t level = frames_.size(); level-- > 0;) {
        Frame& frame = frames_[level];
        const OpenFolder* parent = path_.OpenAt(level);
        if (!parent) {
            continue;
        }
        for (; frame.ahead < frame.children.count; ++frame.ahead) {
            const std::uint32_t child = frame.children.first + frame.ahead;
            // Links to folders are left to the walk: in a dense graph of links most are refused,
            // and listing them ahead would be work thrown away.
            if (!tree_[child].isFolder || tree_[child].throughLink || frame.ahead < frame.next ||
                ahead_.contains(child)) {
                continue;
            }
            auto job =
                pool_->Submit(*parent, std::string(tree_.Name(tree_[child])), level + 1, budget_);
            if (!job) {
                return;  // too deep, or the budget is spent: considered again next time
            }
            ahead_.emplace(child, std::move(job));
        }
    }
}

// Enters a child of the deepest folder, taking over its read-ahead when there is one, and
// lists it; a child that cannot be entered is reported.
void Scanner::EnterChild(std::uint32_t child, std::string_view name) {
    const bool throughLink = tree_[child].throughLink;
    if (frames_.size() + 1 > pathLimit_) {
        DropReadAhead();  // entering closes the shallowest folder, maybe a job's parent
    }
    std::shared_ptr<ListingPool::Job> job;  // owns the listing read ahead until it is used
    ListedFolder* listed = nullptr;
    if (const auto found = ahead_.find(child); found != ahead_.end()) {
        job = std::move(found->second);
        ahead_.erase(found);
        listed = &pool_->Take(*job);
        if (listed->exception || listed->openError != 0 || path_.OnPath(listed->folder.id)) {
            // Its subfolders' jobs open folders inside it: dropped before it is closed.
            pool_->AbandonChildren(*job);
        }
        if (listed->exception) {
            fileSystem_.Close(listed->folder);
            std::rethrow_exception(listed->exception);
        }
        if (listed->openError != 0) {
            job.reset();  // the walk tries again, and reports what it meets
            listed = nullptr;
        }
    }
    const DescentPath::Refusal refusal =
        listed ? path_.Adopt(name, listed->folder, throughLink) : path_.Enter(name, throughLink);
    if (refusal) {
        failures_.push_back(
            {path_.Path() + kSeparator + std::string(name), refusal.error, refusal.kind});
        return;
    }
    List(child, job.get());
}

FileCount Scanner::Run() {
    if (const int error = path_.Start()) {
        failures_.push_back({path_.Path(), error, FailureKind::CannotList});
        tree_.root = {tree_.NodeCount(), 0};
        return 0;
    }
    if (!leaveOut_.empty()) {
        // The folder to leave out is found as the walk will meet it: links followed.
        const std::size_t slash = leaveOut_.rfind(kSeparator);
        const std::string name = leaveOut_.substr(slash == std::string::npos ? 0 : slash + 1);
        OpenFolder parent;
        if (slash == std::string::npos) {
            filter_.LeaveOut(path_.TopId(), name);
        } else if (fileSystem_.OpenRoot(root_ + kSeparator + leaveOut_.substr(0, slash), parent) ==
                   0) {
            filter_.LeaveOut(parent.id, name);
            fileSystem_.Close(parent);
        }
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
void Scanner::List(std::uint32_t node, ListingPool::Job* job) {
    frames_.push_back(Frame{node, {}, 0, 0, 0});
    Frame& frame = frames_.back();
    TreeSink sink(tree_, path_, failures_);
    const std::uint32_t first = tree_.NodeCount();
    int error;
    if (job) {
        ClaimChildren(*job, first);
        const ListedFolder& listed = job->Taken();
        listed.Replay(sink);
        error = listed.error;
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

// The jobs of a folder's subfolders, read ahead by the job that listed it, become the walk's,
// by the nodes its entries will have once appended from `first` on.
void Scanner::ClaimChildren(ListingPool::Job& job, std::uint32_t first) {
    try {
        for (auto& [index, child] : job.Children()) {
            ahead_.emplace(first + index, child);
            child.reset();
        }
    } catch (...) {
        pool_->AbandonChildren(job);  // those not claimed
        throw;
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
            return "cannot examine " + path + ": " + ErrorText(failure.error);
        case FailureKind::FolderCycle:
            return "not entering " + path + ": it contains itself (folder cycle)";
        case FailureKind::AlreadyEntered:
            return "not entering " + path +
                   ": a link inside a linked folder leads to a folder already entered that way";
    }
    return "cannot list " + path + ": " + ErrorText(failure.error);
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
