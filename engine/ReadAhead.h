#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/DescentPath.h"
#include "engine/FolderListing.h"
#include "engine/ListingPool.h"

namespace parvex {

// The folders one descent path will enter next, opened and listed ahead of it on a
// ListingPool: the one owner of that path's jobs, by level and listing position. It follows
// the path level by level (Entered, Left), and a folder it listed ahead is adopted only once
// it is proven to have been opened, by the name the walk enters, inside the very folder the
// walk stands in (device and inode).
class ReadAhead {
public:
    using Job = ListingPool::Job;

    // `maxOpen`: jobs at most, each holding a descriptor or a share of a closed parent.
    // `maxDepth`: how deep below the path's first folder. Below the depth where the path
    // closes its shallowest folders to stay in its limit, a tree is mostly one folder inside
    // the next (a deep chain): the walk needs each folder the moment it is listed, and a
    // hand-over between threads for every folder costs more than the listing it saves.
    // `detailWhenDiskWaits`, `oldestFirst`: see ListingPool::Budget.
    ReadAhead(ListingPool& pool, const NameFilter& filter, Detail detail,
              Detail detailWhenDiskWaits, std::size_t maxOpen, std::size_t maxDepth,
              const RunProgress* progress, bool oldestFirst = false);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The path entered the folder at `position` of its deepest folder, or its first folder: a
    // new deepest level, with the jobs that `job` (the folder's own, when it was listed ahead)
    // read ahead below it.
    void Entered(Job* job, std::uint32_t position = 0);
    // The path left its deepest folder: the jobs of the subfolders it did not enter are dropped.
    void Left();
    // The path's deepest folder was listed: its subfolders are read ahead as the budget allows,
    // after those of deeper folders; kinds only with `countOnly` (the walk will only count
    // their files).
    void Listed(const FolderListing& listing, const DescentPath& path, bool countOnly = false);

    // Enters the subfolder `name` at `position` of the path's deepest folder: adopts it when it
    // was listed ahead (`job` is then its job, whose listing the walk takes), else has the path
    // open it. A listing that cannot be proven to be this folder's is refused as a folder that
    // cannot be listed.
    DescentPath::Refusal Enter(DescentPath& path, std::string_view name, bool throughLink,
                               std::uint32_t position, std::shared_ptr<Job>& job);
    // The job of the subfolder at `position` of the deepest folder, taken out of the read-ahead
    // and done (its folder and listing Taken(), proven as Enter proves them), or null when
    // nobody read it ahead or opening it failed. What the job threw is thrown here.
    std::shared_ptr<Job> TakeListed(const DescentPath& path, std::string_view name,
                                    std::uint32_t position, int& error);
    // True when the folder last entered or taken was too large to be held ahead (see
    // ListedFolder::tooLarge).
    bool TooLarge() const { return tooLarge_; }
    // Drops the jobs a taken job read ahead below its folder, when the walk will not use them.
    void DropChildren(Job& job) { pool_.AbandonChildren(job); }

private:
    struct Level {
        ListingPool::WalkOrder order;  // of the level's folder
        std::vector<std::pair<std::uint32_t, std::shared_ptr<Job>>> jobs;
        std::vector<std::pair<std::uint32_t, std::string>> pending;
        bool countOnly = false;  // of the pending folders
    };

    std::shared_ptr<Job> Claim(std::uint32_t position);
    void TopUp(const DescentPath& path);
    void Drop(Level& level);

    ListingPool& pool_;
    ListingPool::Budget budget_;
    std::vector<Level> levels_;
    bool tooLarge_ = false;
};

}  // namespace parvex
