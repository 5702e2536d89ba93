#include "engine/Scan.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>

namespace parvex {
namespace {

constexpr char kSeparator = '/';

// Names beginning with a full stop ("." and ".." among them) and ignored names are skipped.
class SkipFilter final : public fs::NameFilter {
public:
    explicit SkipFilter(const IgnoreSnapshot& ignore) : ignore_(ignore) {}
    bool Skips(std::string_view name) const override {
        return (!name.empty() && name.front() == '.') || IsIgnored(ignore_, name);
    }

private:
    const IgnoreSnapshot& ignore_;
};

class TreeSink final : public fs::EntrySink {
public:
    explicit TreeSink(FolderTree& tree) : tree_(tree) {}
    void Add(std::string_view name, bool isFolder, std::uint64_t size) override {
        tree_.Append(name, isFolder, size);
        files += isFolder ? 0 : 1;
    }
    std::uint64_t files = 0;

private:
    FolderTree& tree_;
};

// One folder on the descent path.
struct Frame {
    std::uint32_t node;  // FolderTree::kNone for the root, which has no node
    fs::OpenFolder folder;
    Chain children;
    std::uint32_t next = 0;   // the next of `children` to look at for descent
    std::uint64_t files = 0;  // kept files found so far in and below this folder
};

// Depth-first scan with an explicit stack, so the depth of a tree costs heap, not call stack.
class Scanner {
public:
    Scanner(fs::FolderLister& lister, const std::string& root, FolderTree& tree,
            const IgnoreSnapshot& ignore, std::vector<ListingFailure>& failures,
            const ScanOptions& options)
        : lister_(lister),
          root_(root),
          tree_(tree),
          filter_(ignore),
          failures_(failures),
          openLimit_(std::max<std::size_t>(options.openFolderLimit, 1)) {}
    ~Scanner() {
        for (Frame& frame : frames_) {
            CloseFrame(frame);  // only left open when a failure (memory) cut the scan short
        }
    }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    std::uint64_t Run();

private:
    void Enter(std::uint32_t node, const fs::OpenFolder& folder);
    void Leave();
    int EnsureOpen(std::size_t depth);
    void CloseFrame(Frame& frame);
    void LimitOpenFolders();
    bool OnDescentPath(const fs::FolderId& id) const;
    std::string PathOf(std::size_t depth) const;

    fs::FolderLister& lister_;
    const std::string& root_;
    FolderTree& tree_;
    SkipFilter filter_;
    std::vector<ListingFailure>& failures_;
    const std::size_t openLimit_;

    std::vector<Frame> frames_;
    std::unordered_set<fs::FolderId, fs::FolderIdHash> onPath_;  // the frames' folders
    std::size_t openCount_ = 0;
    std::size_t lowestOpen_ = 0;  // every frame below this index has its folder closed
    std::uint64_t rootFiles_ = 0;
};

std::uint64_t Scanner::Run() {
    fs::OpenFolder root;
    if (const int error = lister_.OpenRoot(root_, root)) {
        failures_.push_back({root_, error});
        tree_.root = {tree_.NodeCount(), 0};
        return 0;
    }
    Enter(FolderTree::kNone, root);
    tree_.root = frames_.front().children;

    while (!frames_.empty()) {
        const std::size_t depth = frames_.size() - 1;
        Frame& top = frames_.back();
        while (top.next < top.children.count && !tree_[top.children.first + top.next].isFolder) {
            ++top.next;
        }
        if (top.next == top.children.count) {
            Leave();
            continue;
        }
        const std::uint32_t child = top.children.first + top.next++;

        fs::OpenFolder folder;
        int error = EnsureOpen(depth);
        if (error == 0) {
            error = lister_.OpenChild(frames_[depth].folder, tree_.Name(tree_[child]), folder);
        }
        if (error == 0 && OnDescentPath(folder.id)) {
            lister_.Close(folder);
            error = ELOOP;
        }
        if (error != 0) {
            failures_.push_back(
                {PathOf(depth) + kSeparator + std::string(tree_.Name(tree_[child])), error});
            continue;
        }
        Enter(child, folder);
    }
    return rootFiles_;
}

// Pushes a frame for an opened folder and lists it: its kept entries become one chain.
void Scanner::Enter(std::uint32_t node, const fs::OpenFolder& folder) {
    frames_.push_back(Frame{node, folder, {}, 0, 0});
    onPath_.insert(folder.id);
    ++openCount_;
    LimitOpenFolders();

    Frame& frame = frames_.back();
    TreeSink sink(tree_);
    const std::uint32_t first = tree_.NodeCount();
    const int error = lister_.List(frame.folder, filter_, sink);
    frame.children = {first, tree_.NodeCount() - first};
    frame.files = sink.files;
    if (node != FolderTree::kNone) {
        tree_[node].SetChildren(frame.children);
    }
    if (error != 0) {
        failures_.push_back({PathOf(frames_.size() - 1), error});
    }
}

// Pops the finished top frame and hands its file count up.
void Scanner::Leave() {
    Frame& frame = frames_.back();
    CloseFrame(frame);
    const std::uint32_t node = frame.node;
    const std::uint64_t files = frame.files;
    onPath_.erase(frame.folder.id);
    frames_.pop_back();
    lowestOpen_ = std::min(lowestOpen_, frames_.size());
    if (node == FolderTree::kNone) {
        rootFiles_ = files;
    } else {
        frames_.back().files += files;
    }
}

void Scanner::CloseFrame(Frame& frame) {
    if (frame.folder.IsOpen()) {
        lister_.Close(frame.folder);
        --openCount_;
    }
}

// Closes the shallowest open folders until the limit holds again; never the deepest one,
// which the scan is working in.
void Scanner::LimitOpenFolders() {
    while (openCount_ > openLimit_ && lowestOpen_ + 1 < frames_.size()) {
        CloseFrame(frames_[lowestOpen_++]);
    }
}

// Makes sure the folder of frame `depth` is open, reopening it from the nearest open
// ancestor (or the root path) when it was closed to respect the limit. A batch of frames
// above it is reopened with it, so climbing back up a deep tree does not reopen one level at
// a time from the root.
int Scanner::EnsureOpen(std::size_t depth) {
    if (frames_[depth].folder.IsOpen()) {
        return 0;
    }
    const std::size_t batch = std::max<std::size_t>(openLimit_ / 2, 1);
    const std::size_t keepFrom = depth + 1 > batch ? depth + 1 - batch : 0;

    std::size_t level = keepFrom;
    while (level > 0 && !frames_[level - 1].folder.IsOpen()) {
        --level;
    }
    // `level` is the first frame to open; frames_[level - 1] is open when level > 0.
    fs::OpenFolder passing;  // an ancestor opened only to reach the next level
    for (; level <= depth; ++level) {
        fs::OpenFolder opened;
        int error;
        if (level == 0) {
            error = lister_.OpenRoot(root_, opened);
        } else {
            const fs::OpenFolder& parent =
                frames_[level - 1].folder.IsOpen() ? frames_[level - 1].folder : passing;
            error = lister_.OpenChild(parent, tree_.Name(tree_[frames_[level].node]), opened);
        }
        lister_.Close(passing);
        if (error == 0 && !(opened.id == frames_[level].folder.id)) {
            lister_.Close(opened);
            error = ESTALE;  // replaced by another folder since we listed it
        }
        if (error != 0) {
            return error;
        }
        if (level >= keepFrom) {
            frames_[level].folder = opened;
            ++openCount_;
            lowestOpen_ = std::min(lowestOpen_, level);
        } else {
            passing = opened;
        }
    }
    LimitOpenFolders();
    return 0;
}

bool Scanner::OnDescentPath(const fs::FolderId& id) const {
    return onPath_.contains(id);
}

// The folder's path as the scan forms it: the root as given, then one separator and one name
// per level.
std::string Scanner::PathOf(std::size_t depth) const {
    std::string path = root_;
    for (std::size_t level = 1; level <= depth; ++level) {
        path += kSeparator;
        path += tree_.Name(tree_[frames_[level].node]);
    }
    return path;
}

}  // namespace

std::int32_t ScanFolder(fs::FolderLister& lister, const std::string& root, FolderTree& tree,
                        const IgnoreSnapshot& ignore, std::vector<ListingFailure>& failures,
                        const ScanOptions& options) {
    Scanner scanner(lister, root, tree, ignore, failures, options);
    return static_cast<std::int32_t>(scanner.Run());
}

// Counted when asked: reported folders never overlap, so every node is counted at most once
// in a comparison run. An explicit stack keeps deep trees off the call stack.
std::uint64_t CountFiles(const FolderTree& tree, Chain chain) {
    std::uint64_t files = 0;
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

void FreeTree(FolderTree& tree) {
    tree.Clear();
}

}  // namespace parvex
