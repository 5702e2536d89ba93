#include "engine/ReadAhead.h"

#include <algorithm>

#include "engine/ErrorText.h"

namespace parvex {

ReadAhead::ReadAhead(ListingPool& pool, const NameFilter& filter, Detail detail,
                     Detail detailWhenDiskWaits, std::size_t maxOpen, std::size_t maxDepth,
                     const RunProgress* progress, bool oldestFirst)
    : pool_(pool),
      budget_(filter, detail, detailWhenDiskWaits, maxOpen, maxDepth, progress, pool.NextRank()) {
    budget_.oldestFirst = oldestFirst;
}

// Jobs that opened folders inside others are dropped deepest first; the budget they answer to
// lives until the last of them is done.
ReadAhead::~ReadAhead() {
    while (!levels_.empty()) {
        Left();
    }
}

// A level as deep as the budget allows or deeper reads nothing ahead and needs no walk order:
// kept for every level, the orders of a deep chain would grow with the square of its depth.
void ReadAhead::Entered(Job* job, std::uint32_t position) {
    ListingPool::WalkOrder order;
    if (!levels_.empty() && levels_.size() < budget_.maxDepth) {
        order = levels_.back().order;
        order.push_back(position);
    }
    Level& level = levels_.emplace_back();
    level.order = std::move(order);
    if (!job) {
        return;
    }
    try {
        level.jobs = std::move(job->Children());
    } catch (...) {
        pool_.AbandonChildren(*job);
        throw;
    }
    job->Children().clear();
}

void ReadAhead::Left() {
    Drop(levels_.back());
    levels_.pop_back();
}

void ReadAhead::Drop(Level& level) {
    for (auto& [position, job] : level.jobs) {
        pool_.Abandon(*job);
    }
    level.jobs.clear();
    level.pending.clear();
}

// Links to folders are left to the walk: in a dense graph of links most are refused, and
// listing them ahead would be work thrown away. A folder listed ahead had its first
// subfolders read ahead by its own job already.
void ReadAhead::Listed(const FolderListing& listing, const DescentPath& path, bool countOnly) {
    Level& level = levels_.back();
    const std::uint32_t after = level.jobs.empty() ? 0 : level.jobs.back().first + 1;
    const std::size_t before = level.pending.size();
    for (const FolderListing::Entry& entry : listing.entries) {
        if (entry.kind == EntryKind::Folder && entry.position >= after) {
            level.pending.emplace_back(entry.position, listing.Name(entry));
        }
    }
    // A listing handed on as it came is told again, empty, once it ends: the folders it held
    // stay count-only.
    if (level.pending.size() > before) {
        level.countOnly = countOnly;
    }
    TopUp(path);
}

// Spends what the budget has on the subfolders the walk will enter soonest: those of the
// deepest folder first. A level the path has closed waits until the walk climbs back to it.
void ReadAhead::TopUp(const DescentPath& path) {
    for (std::size_t depth = std::min(levels_.size(), budget_.maxDepth); depth-- > 0;) {
        Level& level = levels_[depth];
        if (level.pending.empty()) {
            continue;
        }
        const SharedFolder parent = path.HeldAt(depth);
        if (!parent) {
            continue;
        }
        std::size_t done = 0;
        for (auto& [position, name] : level.pending) {
            // Room first: a job submitted and not recorded would never be dropped.
            auto& [at, job] = level.jobs.emplace_back(position, nullptr);
            try {
                ListingPool::WalkOrder order = level.order;
                order.push_back(position);
                job = pool_.Submit(parent, name, depth + 1, std::move(order), budget_,
                                   level.countOnly);
            } catch (...) {
                level.jobs.pop_back();
                throw;
            }
            if (!job) {
                level.jobs.pop_back();
                break;
            }
            ++done;
        }
        level.pending.erase(level.pending.begin(), level.pending.begin() + done);
        if (!level.pending.empty()) {
            return;  // the budget is spent
        }
    }
    // Where requests wait, then the subfolders of folders listed ahead that were left without
    // a job when the budget was spent: those of the deepest folders first, which the walk
    // enters soonest. (Beside one thread on a warm disk, listing them is the walk's own work.)
    if (!pool_.ExaminesAtOnce()) {
        return;
    }
    for (std::size_t depth = std::min(levels_.size(), budget_.maxDepth); depth-- > 0;) {
        for (auto& [position, job] : levels_[depth].jobs) {
            if (!pool_.ReadAheadRest(*job, budget_)) {
                return;
            }
        }
    }
}

std::shared_ptr<ReadAhead::Job> ReadAhead::Claim(std::uint32_t position) {
    Level& level = levels_.back();
    std::erase_if(level.pending, [&](const auto& pending) { return pending.first == position; });
    const auto found =
        std::ranges::find(level.jobs, position, [](const auto& j) { return j.first; });
    if (found == level.jobs.end()) {
        return nullptr;
    }
    std::shared_ptr<Job> job = std::move(found->second);
    level.jobs.erase(found);
    return job;
}

std::shared_ptr<ReadAhead::Job> ReadAhead::TakeListed(const DescentPath& path,
                                                      std::string_view name, std::uint32_t position,
                                                      int& error) {
    error = 0;
    tooLarge_ = false;
    std::shared_ptr<Job> job = Claim(position);
    if (!job) {
        return nullptr;
    }
    ListedFolder& listed = pool_.Take(*job);
    if (listed.exception) {
        pool_.AbandonChildren(*job);
        listed.folder.reset();
        std::rethrow_exception(listed.exception);
    }
    if (listed.openError != 0 || listed.tooLarge) {
        tooLarge_ = listed.tooLarge;
        pool_.AbandonChildren(*job);
        return nullptr;  // the walk opens it itself, and reports what it meets or lists it
    }
    if (!(job->parentId == path.TopId()) || job->name != name) {
        pool_.AbandonChildren(*job);
        listed.folder.reset();
        error = kFolderReplaced;
        return nullptr;
    }
    return job;
}

DescentPath::Refusal ReadAhead::Enter(DescentPath& path, std::string_view name, bool throughLink,
                                      std::uint32_t position, std::shared_ptr<Job>& job) {
    int error = 0;
    if (!path.Top(error)) {
        return {error};
    }
    job = TakeListed(path, name, position, error);
    if (error != 0) {
        return {error};
    }
    if (!job) {
        const DescentPath::Refusal refusal = path.Enter(name, throughLink);
        if (!refusal) {
            Entered(nullptr, position);
        }
        return refusal;
    }
    const ListingPool::UnadoptedChildren unadopted(&pool_, job);
    const DescentPath::Refusal refusal =
        path.Adopt(name, std::move(job->Taken().folder), throughLink);
    if (refusal) {
        job.reset();
        return refusal;
    }
    Entered(job.get(), position);
    return {};
}

}  // namespace parvex
