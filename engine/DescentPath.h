#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/ListingFailure.h"
#include "engine/SharedFolder.h"

namespace parvex {

// The folders from a root down to the folder at hand, each opened relative to its parent so
// that no path length limit applies. Only so many stay open at once: shallower ones are
// closed and, when the walk climbs back to them, reopened through ".." of the folder it
// leaves (checked to be the same folder), or else by name from the nearest open ancestor (a
// batch at a time, so climbing a deep tree does not start from the root for every level).
// Which folders it refuses to enter, so that every walk ends: see CompareFolders.
//
// A path can also continue another one below that one's deepest folder, for a walk of a
// subtree that ends before the other path moves again: it keeps the other's folders as
// ancestors for the cycle rule and shares its record of folders entered below links. Or it
// continues below one folder of another path as that path saw it (an Anchor), for a subtree
// counted on another thread while the other path moves on.
class DescentPath {
public:
    // A folder of a path, held open, and what the path knew of the way down to it.
    struct Anchor {
        SharedFolder folder;
        std::string path;                 // as failures give it
        std::vector<FolderId> ancestors;  // the folders from the root down to `folder`, itself too
        std::size_t linkLevels = 0;       // of them, those entered through a link
        Links links = Links::Follow;
    };

    // `links`: whether folders below the root may be entered (and reopened) through
    // symbolic links; the root itself is opened as given.
    DescentPath(FileSystem& fileSystem, std::string root, std::size_t openLimit,
                Links links = Links::Follow);
    // A path below the deepest folder of `outer`, which must be open and stay so while this
    // path lives; it starts with StartBelow.
    DescentPath(DescentPath& outer, std::size_t openLimit);
    // A path below `anchor`'s folder, which it holds; it starts with StartBelow. It has no
    // record of folders entered below links: a walk on it must not enter a link below a link
    // (LinkLevels), whose refusal depends on what other walks entered before.
    DescentPath(FileSystem& fileSystem, std::shared_ptr<const Anchor> anchor,
                std::size_t openLimit);
    ~DescentPath();
    DescentPath(const DescentPath&) = delete;
    DescentPath& operator=(const DescentPath&) = delete;

    // Opens the root. Returns 0 or an errno.
    int Start();
    // Why Enter did not enter a folder: an errno, and whether it failed or was refused.
    struct Refusal {
        int error = 0;
        FailureKind kind = FailureKind::CannotList;
        explicit operator bool() const { return error != 0; }
    };
    // Opens `name` inside the outer path's deepest folder as this path's first folder, as
    // Enter does, or takes over `opened` when it was opened ahead of the walk.
    Refusal StartBelow(std::string_view name, bool throughLink, SharedFolder opened = {});
    // Opens `name` inside the deepest folder and makes it the deepest, unless it fails or is
    // refused: a cycle (ELOOP), or a folder already entered through a link below a link
    // (ELOOP). `throughLink`: the entry is a symbolic link to the folder.
    Refusal Enter(std::string_view name, bool throughLink);
    // The same for a child of the deepest folder that was opened ahead of the walk: `opened`
    // is taken over, and let go when refused.
    Refusal Adopt(std::string_view name, SharedFolder opened, bool throughLink);
    // Drops the deepest folder.
    void Leave();

    // The deepest folder, reopened if it was closed; null with `error` set when that fails.
    const OpenFolder* Top(int& error);
    const FolderId& TopId() const { return levels_.back().id; }
    // True when a folder of this identity is on the path: entering it would close a cycle.
    bool OnPath(const FolderId& id) const {
        return onPath_.contains(id) || (outer_ && outer_->OnPath(id)) ||
               (anchor_ && std::ranges::find(anchor_->ancestors, id) != anchor_->ancestors.end());
    }
    // Levels on the path entered through a link, the outer path's or anchor's too.
    std::size_t LinkLevels() const { return linkLevels_; }
    // The folder at `level` as an anchor for a path on another thread; null when the path has
    // it closed now.
    std::shared_ptr<const Anchor> AnchorAt(std::size_t level) const;
    // Closes the shallowest open folders (never the deepest) until `wanted` more fit within
    // the limit, or none is left to close; returns how many fit now, at least one. For a walk
    // that continues this path below its deepest folder with folders of its own.
    std::size_t MakeRoom(std::size_t wanted);
    std::size_t Depth() const { return levels_.size(); }
    // The folders above this path's first one: the outer path's, or the anchor's.
    std::size_t DepthAbove() const {
        return outer_    ? outer_->DepthAbove() + outer_->levels_.size()
               : anchor_ ? anchor_->ancestors.size()
                         : 0;
    }
    // Lowers the limit of folders kept open, closing the shallowest ones beyond it.
    void Restrict(std::size_t openLimit);
    // The folder at `level` (0 the root), held open for as long as the caller keeps it; empty
    // when the path has it closed now.
    SharedFolder HeldAt(std::size_t level) const {
        return level < levels_.size() ? levels_[level].folder : SharedFolder();
    }
    // The deepest folder's path: the root as given, then a separator and a name per level.
    std::string Path() const;

private:
    struct Level {
        std::string name;
        FolderId id;          // kept while the folder is closed, to check it when reopened
        SharedFolder folder;  // empty while closed
        bool throughLink = false;
    };

    std::string PathOfLevels(std::size_t count) const;
    void AppendAncestors(std::vector<FolderId>& ids) const;
    int Open(std::size_t level, const OpenFolder* parent, OpenFolder& out);
    int Push(std::string name, bool throughLink);
    void Hold(std::string name, SharedFolder folder, bool throughLink);
    Refusal Admit(bool throughLink);
    int Reopen(std::size_t depth);
    void Close(Level& level);
    void Limit(std::size_t room);

    FileSystem& fileSystem_;
    DescentPath* outer_ = nullptr;
    std::shared_ptr<const Anchor> anchor_;
    std::string root_;
    std::size_t openLimit_;
    Links links_;
    std::vector<Level> levels_;
    std::unordered_set<FolderId, FolderIdHash> onPath_;
    std::size_t linkLevels_ = 0;  // levels on the path entered through a link
    // Folders entered through a link while a link was already on the path; shared with the
    // paths that continue this one.
    std::unordered_set<FolderId, FolderIdHash> ownEnteredBelowLinks_;
    std::unordered_set<FolderId, FolderIdHash>* enteredBelowLinks_ = &ownEnteredBelowLinks_;
    std::size_t open_ = 0;
    std::size_t lowestOpen_ = 0;  // every level below this one is closed
};

}  // namespace parvex
