#include "engine/DescentPath.h"

#include <algorithm>
#include <cerrno>

#include "engine/ErrorText.h"
#include "engine/PathSeparator.h"

namespace parvex {

DescentPath::DescentPath(FileSystem& fileSystem, std::string root, std::size_t openLimit,
                         Links links)
    : fileSystem_(fileSystem),
      root_(std::move(root)),
      openLimit_(std::max<std::size_t>(openLimit, 1)),
      links_(links) {}

DescentPath::DescentPath(DescentPath& outer, std::size_t openLimit)
    : fileSystem_(outer.fileSystem_),
      outer_(&outer),
      openLimit_(std::max<std::size_t>(openLimit, 1)),
      links_(outer.links_),
      linkLevels_(outer.linkLevels_),
      enteredBelowLinks_(outer.enteredBelowLinks_) {}

DescentPath::DescentPath(FileSystem& fileSystem, std::shared_ptr<const Anchor> anchor,
                         std::size_t openLimit)
    : fileSystem_(fileSystem),
      anchor_(std::move(anchor)),
      openLimit_(std::max<std::size_t>(openLimit, 1)),
      links_(anchor_->links),
      linkLevels_(anchor_->linkLevels) {}

DescentPath::~DescentPath() {
    for (Level& level : levels_) {
        Close(level);
    }
}

int DescentPath::Open(std::size_t level, const OpenFolder* parent, OpenFolder& out) {
    if (level == 0) {
        if (!outer_ && !anchor_) {
            return fileSystem_.OpenRoot(root_, out);
        }
        parent = outer_ ? outer_->levels_.back().folder.get() : anchor_->folder.get();
    }
    return fileSystem_.OpenChild(*parent, levels_[level].name, out, links_);
}

// Opens `name` in the deepest folder (the root itself, or a child of the outer path's deepest
// folder, when this path has none yet) and holds it as the new deepest level.
int DescentPath::Push(std::string name, bool throughLink) {
    const OpenFolder* parent = !levels_.empty() ? levels_.back().folder.get()
                               : outer_         ? outer_->levels_.back().folder.get()
                               : anchor_        ? anchor_->folder.get()
                                                : nullptr;
    OpenFolder opened;
    if (const int error = parent ? fileSystem_.OpenChild(*parent, name, opened, links_)
                                 : fileSystem_.OpenRoot(root_, opened)) {
        return error;
    }
    Hold(std::move(name), SharedFolder(fileSystem_, opened), throughLink);
    return 0;
}

void DescentPath::Hold(std::string name, SharedFolder folder, bool throughLink) {
    const FolderId id = folder->id;
    levels_.push_back({std::move(name), id, std::move(folder), throughLink});
    ++open_;
}

int DescentPath::Start() {
    if (const int error = Push({}, false)) {
        return error;
    }
    onPath_.insert(TopId());
    return 0;
}

DescentPath::Refusal DescentPath::StartBelow(std::string_view name, bool throughLink,
                                             SharedFolder opened) {
    if (opened) {
        return Adopt(name, std::move(opened), throughLink);
    }
    if (const int error = Push(std::string(name), throughLink)) {
        return {error};
    }
    return Admit(throughLink);
}

DescentPath::Refusal DescentPath::Enter(std::string_view name, bool throughLink) {
    if (const int error = Reopen(levels_.size() - 1)) {
        return {error};
    }
    Limit(1);  // room for the child before it is opened
    if (const int error = Push(std::string(name), throughLink)) {
        return {error};
    }
    return Admit(throughLink);
}

DescentPath::Refusal DescentPath::Adopt(std::string_view name, SharedFolder opened,
                                        bool throughLink) {
    Hold(std::string(name), std::move(opened), throughLink);
    return Admit(throughLink);
}

// Makes the child just opened the deepest folder, unless it closes a cycle or was already
// entered below a link.
DescentPath::Refusal DescentPath::Admit(bool throughLink) {
    Level& child = levels_.back();
    Refusal refusal;
    // A link inside a linked part of the tree enters each folder once: links in /proc and
    // /sys lead everywhere, and following them all would not end in any reasonable time.
    if (OnPath(child.id)) {
        refusal = {ELOOP, FailureKind::FolderCycle};
    } else if (throughLink && linkLevels_ > 0 && !enteredBelowLinks_->insert(child.id).second) {
        refusal = {ELOOP, FailureKind::AlreadyEntered};
    }
    if (refusal) {
        Close(child);
        levels_.pop_back();
        return refusal;
    }
    onPath_.insert(child.id);
    linkLevels_ += throughLink ? 1 : 0;
    Limit(0);
    return {};
}

void DescentPath::Leave() {
    // The parent through "..", while the folder left is still open: one open per level, where
    // reopening by name would start from the nearest open ancestor. A folder entered through a
    // link has another parent there, and the identity check sends it the long way.
    const std::size_t depth = levels_.size();
    if (depth >= 2 && !levels_[depth - 2].folder && levels_.back().folder) {
        Level& parent = levels_[depth - 2];
        OpenFolder up;
        if (fileSystem_.OpenChild(*levels_.back().folder, "..", up, links_) == 0) {
            if (up.id == parent.id) {
                parent.folder = SharedFolder(fileSystem_, up);
                ++open_;
                lowestOpen_ = depth - 2;
            } else {
                fileSystem_.Close(up);
            }
        }
    }
    Close(levels_.back());
    onPath_.erase(levels_.back().id);
    linkLevels_ -= levels_.back().throughLink ? 1 : 0;
    levels_.pop_back();
    lowestOpen_ = std::min(lowestOpen_, levels_.size());
}

const OpenFolder* DescentPath::Top(int& error) {
    error = Reopen(levels_.size() - 1);
    return error == 0 ? levels_.back().folder.get() : nullptr;
}

std::string DescentPath::Path() const {
    return PathOfLevels(levels_.size());
}

std::string DescentPath::PathOfLevels(std::size_t count) const {
    std::string path = outer_ ? outer_->Path() : anchor_ ? anchor_->path : root_;
    for (std::size_t level = outer_ || anchor_ ? 0 : 1; level < count; ++level) {
        path += kSeparator;
        path += levels_[level].name;
    }
    return path;
}

void DescentPath::AppendAncestors(std::vector<FolderId>& ids) const {
    ids.insert(ids.end(), onPath_.begin(), onPath_.end());
    if (outer_) {
        outer_->AppendAncestors(ids);
    }
    if (anchor_) {
        ids.insert(ids.end(), anchor_->ancestors.begin(), anchor_->ancestors.end());
    }
}

std::shared_ptr<const DescentPath::Anchor> DescentPath::AnchorAt(std::size_t level) const {
    if (level >= levels_.size() || !levels_[level].folder) {
        return nullptr;
    }
    auto anchor = std::make_shared<Anchor>();
    anchor->folder = levels_[level].folder;
    anchor->path = PathOfLevels(level + 1);
    if (outer_) {
        outer_->AppendAncestors(anchor->ancestors);
    }
    if (anchor_) {
        anchor->ancestors = anchor_->ancestors;
    }
    anchor->linkLevels = linkLevels_;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (i <= level) {
            anchor->ancestors.push_back(levels_[i].id);
        } else if (levels_[i].throughLink) {
            --anchor->linkLevels;
        }
    }
    anchor->links = links_;
    return anchor;
}

// The path lets go of the folder; it closes once no read-ahead job holds it either.
void DescentPath::Close(Level& level) {
    if (level.folder) {
        level.folder.reset();
        --open_;
    }
}

void DescentPath::Restrict(std::size_t openLimit) {
    openLimit_ = std::max<std::size_t>(openLimit, 1);
    if (!levels_.empty()) {
        Limit(0);
    }
}

std::size_t DescentPath::MakeRoom(std::size_t wanted) {
    if (!levels_.empty()) {
        Limit(wanted);
    }
    return openLimit_ > open_ ? openLimit_ - open_ : 1;
}

// Closes the shallowest open folders until `room` more fit within the limit; never the
// deepest open one, which the next step works in.
void DescentPath::Limit(std::size_t room) {
    const std::size_t deepestOpen = levels_.size() - (levels_.back().folder ? 1 : 2);
    while (open_ + room > openLimit_ && lowestOpen_ < deepestOpen) {
        Close(levels_[lowestOpen_++]);
    }
}

// Open levels always form an unbroken run down to the deepest open one, so a closed level
// has only closed levels above it once the walk has climbed back to it.
int DescentPath::Reopen(std::size_t depth) {
    if (levels_[depth].folder) {
        return 0;
    }
    const std::size_t batch = std::max<std::size_t>(openLimit_ / 2, 1);
    const std::size_t keepFrom = depth + 1 > batch ? depth + 1 - batch : 0;
    std::size_t level = keepFrom;
    while (level > 0 && !levels_[level - 1].folder) {
        --level;
    }
    OpenFolder passing;  // an ancestor opened only to reach the next level
    for (; level <= depth; ++level) {
        const OpenFolder* parent = level == 0                  ? nullptr
                                   : levels_[level - 1].folder ? levels_[level - 1].folder.get()
                                                               : &passing;
        OpenFolder opened;
        int error = Open(level, parent, opened);
        fileSystem_.Close(passing);
        if (error == 0 && !(opened.id == levels_[level].id)) {
            fileSystem_.Close(opened);
            error = kFolderReplaced;  // replaced by another folder since the walk passed it
        }
        if (error != 0) {
            return error;
        }
        if (level >= keepFrom) {
            levels_[level].folder = SharedFolder(fileSystem_, opened);
            ++open_;
            lowestOpen_ = std::min(lowestOpen_, level);
        } else {
            passing = opened;
        }
    }
    Limit(0);
    return 0;
}

}  // namespace parvex
