#include "engine/PairWalk.h"

#include "engine/ContentCheck.h"
#include "engine/PathSeparator.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace parvex {
namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
// Files of a folder pair from which their examinations are shared with the helper.
constexpr std::uint32_t kShareExaminationsFrom = 4096;
// Files whose contents are compared at once where reads wait: each reads in large blocks, so
// a few keep a network busy.
constexpr std::size_t kContentThreads = 16;
// Of the read-ahead threads, the share that lists a cold spinning disk: enough requests for the
// disk to order its seeks, not so many that it only seeks.
constexpr std::size_t kSpinningShare = 4;

std::size_t HashName(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

std::uint32_t FindUnmatched(const FolderListing& secondary, const std::vector<std::uint32_t>& table,
                            std::string_view name) {
    const auto matches = [&](std::uint32_t candidate) {
        const FolderListing::Entry& s = secondary.entries[candidate];
        return s.state == FolderListing::State::Listed && secondary.Name(s) == name;
    };
    if (table.empty()) {
        for (std::uint32_t i = 0; i < secondary.entries.size(); ++i) {
            if (matches(i)) {
                return i;
            }
        }
        return kNone;
    }
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = HashName(name) & mask;; slot = (slot + 1) & mask) {
        if (table[slot] == kNone) {
            return kNone;
        }
        if (matches(table[slot])) {
            return table[slot];
        }
    }
}

// The Secondary entries by name, when the folder is large enough for a linear search per
// Primary entry to add up; else empty.
std::vector<std::uint32_t> Index(const FolderListing& secondary, std::size_t primaryCount) {
    const std::size_t count = secondary.entries.size();
    if (count <= 8 || primaryCount <= 2) {
        return {};
    }
    std::vector<std::uint32_t> table(std::bit_ceil(count * 2), kNone);
    const std::size_t mask = table.size() - 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t slot = HashName(secondary.Name(secondary.entries[i])) & mask;
        while (table[slot] != kNone) {
            slot = (slot + 1) & mask;
        }
        table[slot] = i;
    }
    return table;
}

}  // namespace

// One folder pair on the way down. A side that has no folder here (or could not enter it)
// has an empty listing.
struct PairWalk::Frame {
    FolderListing primary, secondary;
    bool primaryEntered = false;
    bool secondaryEntered = false;
    std::uint32_t next = 0;      // the next Primary entry to compare
    std::uint32_t reported = 0;  // the next Secondary entry to report
    std::size_t prefix = 0;      // length of the folder's path prefix in path_
    // The index of each Primary entry's counterpart among the Secondary entries, or kNone.
    std::vector<std::uint32_t> match;
    // By Primary entry: the contents compared ahead, where many are compared at once.
    std::vector<ContentComparison> contents;
    // By Primary entry: the folder pairs handed over to another thread.
    std::vector<std::shared_ptr<Subtree>> handed;
    std::uint32_t searchedFrom = UINT32_MAX;  // entries from here on were looked at for that
};

// A folder pair walked on another thread, and what that walk found: its differences are held
// until the walk that handed it over gets there, so few are held at most; past that, or at a
// link below a link, it gives up, and that walk walks the pair itself.
class PairWalk::Subtree final : public HelperThread::Task {
public:
    explicit Subtree(Fork fork) : fork_(std::move(fork)) {}

    void Run() override {
        struct TooManyToHold {};
        try {
            const DifferenceSink hold = [this](const Difference& difference) {
                if (differences.size() == kMostHeldDifferences) {
                    throw TooManyToHold();
                }
                differences.push_back(difference);
            };
            PairWalk walk(fork_, hold);
            walk.RunBelow(fork_);
            primaryFailures = walk.primary_.TakeKeyedFailures();
            secondaryFailures = walk.secondary_.TakeKeyedFailures();
            primaryFiles = walk.primary_.Files();
            secondaryFiles = walk.secondary_.Files();
            done = true;
        } catch (const GiveBack&) {
        } catch (const TooManyToHold&) {
        }
        if (!done) {
            differences = {};
        }
        fork_.primary.anchor.reset();  // the folders close once nobody else holds them
        fork_.secondary.anchor.reset();
    }

    bool done = false;  // else the walk that handed it over walks it itself
    std::vector<Difference> differences;
    SideWalk::KeyedFailures primaryFailures, secondaryFailures;
    FileCount primaryFiles = 0, secondaryFiles = 0;

private:
    static constexpr std::size_t kMostHeldDifferences = 4096;
    Fork fork_;
};

// Reports every entry of a folder whose counterpart holds nothing, as it is listed.
class PairWalk::Stream final : public SideWalk::Stream {
public:
    Stream(PairWalk& walk, Side side, std::size_t prefix)
        : walk_(walk), side_(side), prefix_(prefix) {}
    void File(std::string_view name) override {
        walk_.SetPath(prefix_, name);
        walk_.Emit(side_, DifferenceKind::MissingFile);
    }
    void Folder(std::string_view name, FileCount files) override {
        walk_.SetPath(prefix_, name);
        walk_.Emit(side_, DifferenceKind::MissingFolder, files);
    }

private:
    PairWalk& walk_;
    Side side_;
    std::size_t prefix_;
};

PairWalk::PairWalk(FileSystem& fileSystem, const std::string& primaryRoot,
                   const std::string& secondaryRoot, const IgnoreSnapshot& ignore,
                   const CompareOptions& options, const DifferenceSink& onDifference)
    : fileSystem_(fileSystem),
      primary_(fileSystem, primaryRoot, ignore, options.openFolderLimit, options.progress,
               RunProgress::kPrimary),
      secondary_(fileSystem, secondaryRoot, ignore, options.openFolderLimit, options.progress,
                 RunProgress::kSecondary),
      options_(options),
      onDifference_(onDifference) {}

PairWalk::PairWalk(const Fork& fork, const DifferenceSink& onDifference)
    : fileSystem_(*fork.fileSystem),
      primary_(fork.primary),
      secondary_(fork.secondary),
      helper_(fork.helper),
      handsOverPairs_(true),
      options_(*fork.options),
      onDifference_(onDifference) {}

PairWalk::~PairWalk() = default;

// On a local disk a second thread takes whole subtrees, folder pairs and folders on one side
// only, whenever it waits for work (HelperThread): each thread then lists and examines both
// sides of its own subtrees, and a hand-over costs one per subtree, not one per folder. Where
// the paths have no room for that, one thread lists both sides ahead of the walk instead, in
// the order the walk enters the folders: the Secondary side with sizes, the Primary side kinds
// only (the walk examines the Primary files that face files). Where the file system makes
// requests wait (a network share, a FUSE daemon), many threads list both sides with sizes, so
// that many requests are in flight. Which of these is decided from the kind of file system each
// root lies on (FileSystem::RequestsWait), before the first listing. A local disk whose
// listings are seen to wait for it (a cold cache) gets many threads as well, fewer on a disk
// that spins, and while they wait the Primary side is listed with sizes too; the subtrees
// handed over are then given back.
void PairWalk::StartReadAhead(bool primary, bool secondary) {
    if (options_.readAhead.threads == 0 || options_.readAhead.folders == 0) {
        return;
    }
    const bool wait = options_.readAhead.always || (primary && primary_.RequestsWait()) ||
                      (secondary && secondary_.RequestsWait());
    if (!wait && !secondary) {
        return;
    }
    const bool spinning =
        (primary && primary_.SpinningDisk()) || (secondary && secondary_.SpinningDisk());
    const std::size_t threads = options_.readAhead.threads;
    pool_.emplace(fileSystem_, wait ? threads : 1,
                  spinning ? std::max<std::size_t>(1, threads / kSpinningShare) : threads);
    if (secondary) {
        secondary_.ReadAheadOn(*pool_, options_.readAhead.folders, Detail::Sizes, Detail::Sizes,
                               true);
    }
    if (wait && options_.compareContents) {
        contentPool_.emplace(std::min<std::size_t>(options_.readAhead.threads, kContentThreads));
    }
    if (primary) {
        primary_.ReadAheadOn(*pool_, options_.readAhead.folders,
                             wait ? Detail::Sizes : Detail::Kinds, Detail::Sizes, true);
    }
    // On a warm local disk a second thread takes whole subtrees instead, where the paths have
    // room for them: one listing job per folder costs about as much as the listing.
    if (!wait && primary && secondary && primary_.RoomToShare() && secondary_.RoomToShare()) {
        helper_ = &helperThread_.emplace();
        primary_.ShareSubtrees(*helper_);
        secondary_.ShareSubtrees(*helper_);
        handsOverPairs_ = true;
    }
}

void PairWalk::Run() {
    Frame root;
    root.primaryEntered = primary_.Start();
    root.secondaryEntered = secondary_.Start();
    StartReadAhead(root.primaryEntered, root.secondaryEntered);
    if (const std::optional<RootNesting>& nesting = options_.nesting) {
        const bool inPrimary = nesting->secondaryInsidePrimary;
        if (inPrimary ? root.primaryEntered : root.secondaryEntered) {
            (inPrimary ? primary_ : secondary_).LeaveOut(nesting->innerPath);
        }
    }
    frames_.push_back(std::move(root));
    List(frames_.back());
    Walk();
}

void PairWalk::RunBelow(const Fork& fork) {
    path_ = fork.path;
    Frame frame;
    frame.prefix = path_.size();
    frame.primaryEntered = primary_.EnterFirst(fork.name, fork.primaryLinked, fork.primaryPosition);
    frame.secondaryEntered =
        secondary_.EnterFirst(fork.name, fork.secondaryLinked, fork.secondaryPosition);
    frames_.push_back(std::move(frame));
    List(frames_.back());
    Walk();
}

// Compares the folder pairs on the stack until none is left; where a thread waits for work,
// it gets a folder pair of the shallowest folder pair that has one left.
void PairWalk::Walk() {
    try {
        for (std::uint32_t step = 1; !frames_.empty(); ++step) {
            if (step % 4096 == 0) {
                primary_.CheckCancelled();
            }
            if (step % 64 == 0) {
                primary_.GiveBackIfDiskWaits();
            }
            if (handsOverPairs_ && primary_.SharesSubtrees() && helper_->Wanted()) {
                HandOver();
            }
            Frame& frame = frames_.back();
            if (frame.next < frame.primary.entries.size()) {
                ComparePrimaryEntry(frame.next++);
            } else if (frame.reported < frame.secondary.entries.size()) {
                ReportSecondaryEntry(frame.reported++);
            } else {
                Pop();
            }
        }
    } catch (...) {
        WithdrawAll();
        throw;
    }
}

// Hands the last folder pair not yet compared of the shallowest folder pair that has one to
// another thread: the largest piece of work left, and the one needed last. (The deepest folder
// pair keeps the entry it compares next.)
void PairWalk::HandOver() {
    const std::size_t levels =
        HelperThread::LevelsToHandOver(frames_.size(), primary_.DepthAbove());
    for (std::size_t level = handOverFrom_; level < levels; ++level) {
        Frame& frame = frames_[level];
        const bool top = level + 1 == frames_.size();
        const std::uint32_t count = static_cast<std::uint32_t>(frame.primary.entries.size());
        if (!frame.primaryEntered || !frame.secondaryEntered || frame.match.size() != count ||
            frame.searchedFrom <= frame.next) {
            // Nothing is left to hand over here; above the deepest pair, nothing ever will be.
            handOverFrom_ += !top && level == handOverFrom_ ? 1 : 0;
            continue;
        }
        const std::uint32_t lowest = frame.next + (top ? 1 : 0);
        for (std::uint32_t i = std::min(frame.searchedFrom, count); i-- > lowest;) {
            const FolderListing::Entry& p = frame.primary.entries[i];
            if (!p.IsFolder() || p.state == FolderListing::State::Gone || frame.match[i] == kNone) {
                continue;
            }
            FolderListing::Entry& s = frame.secondary.entries[frame.match[i]];
            if (!s.IsFolder() || s.state != FolderListing::State::Listed) {
                continue;
            }
            frame.searchedFrom = i;
            std::optional<SideWalk::Branch> primary = primary_.BranchAt(level);
            std::optional<SideWalk::Branch> secondary = secondary_.BranchAt(level);
            if (!primary || !secondary) {
                return;  // closed by the path to stay within its limit: later, deeper
            }
            std::string name(frame.primary.Name(p));
            std::string path = path_.substr(0, frame.prefix) + name + kSeparator;
            auto subtree = std::make_shared<Subtree>(
                Fork{std::move(*primary), std::move(*secondary), std::move(path), std::move(name),
                     p.kind == EntryKind::LinkedFolder, s.kind == EntryKind::LinkedFolder,
                     p.position, s.position, &fileSystem_, &options_, helper_});
            frame.handed.resize(count);
            frame.handed[i] = subtree;
            s.state = FolderListing::State::Paired;
            helper_->Publish(std::move(subtree));
            return;
        }
        frame.searchedFrom = std::min(lowest, count);
        handOverFrom_ += !top && level == handOverFrom_ ? 1 : 0;
    }
}

// Takes what the walk of a folder pair handed over found, once it is done; false when it gave
// up, or nobody had started it: the pair is walked here.
bool PairWalk::TakeHandedOver(Frame& frame, std::uint32_t index) {
    const std::shared_ptr<Subtree> subtree = std::move(frame.handed[index]);
    if (!helper_->Collect(*subtree) || !subtree->done) {
        return false;
    }
    for (const Difference& difference : subtree->differences) {
        onDifference_(difference);
    }
    primary_.Absorb(std::move(subtree->primaryFailures), subtree->primaryFiles);
    secondary_.Absorb(std::move(subtree->secondaryFailures), subtree->secondaryFiles);
    return true;
}

// Takes back, or waits for, every folder pair handed over and not taken: they hold folders of
// this walk's paths, and what they find is no longer wanted.
void PairWalk::WithdrawAll() noexcept {
    for (Frame& frame : frames_) {
        for (const std::shared_ptr<Subtree>& subtree : frame.handed) {
            if (subtree) {
                helper_->Withdraw(*subtree);
            }
        }
    }
}

// Lists the folder pair just entered. A folder whose counterpart holds nothing is reported as
// it is listed, not held: that is where the largest listings meet an empty backup. So the side
// listed first is one already listed ahead (the Secondary side's, usually), else the Primary
// side.
void PairWalk::List(Frame& frame) {
    if (!frame.primaryEntered || !frame.secondaryEntered) {
        SideWalk& side = frame.primaryEntered ? primary_ : secondary_;
        if (frame.primaryEntered || frame.secondaryEntered) {
            Stream stream(*this, frame.primaryEntered ? Side::Primary : Side::Secondary,
                          frame.prefix);
            side.List(frame.primaryEntered ? frame.primary : frame.secondary, &stream);
        }
        return;
    }
    const bool primaryFirst =
        !secondary_.ListedAhead() && (primary_.ListedAhead() || secondary_.TooLargeAhead());
    SideWalk& first = primaryFirst ? primary_ : secondary_;
    SideWalk& second = primaryFirst ? secondary_ : primary_;
    FolderListing& firstListing = primaryFirst ? frame.primary : frame.secondary;
    FolderListing& secondListing = primaryFirst ? frame.secondary : frame.primary;
    // Neither side read ahead: the first listing is held only so far before the second side
    // is listed, so that a large folder facing an empty one goes to a stream after all.
    class ListSecond final : public SideWalk::Overflow {
    public:
        ListSecond(PairWalk& walk, SideWalk& second, FolderListing& listing, Side firstSide,
                   std::size_t prefix)
            : walk_(walk),
              second_(second),
              listing_(listing),
              firstSide_(firstSide),
              prefix_(prefix) {}
        SideWalk::Stream* Overflowed() override {
            second_.List(listing_);
            listed = true;
            return listing_.entries.empty() ? &stream.emplace(walk_, firstSide_, prefix_) : nullptr;
        }

        bool listed = false;
        std::optional<Stream> stream;

    private:
        PairWalk& walk_;
        SideWalk& second_;
        FolderListing& listing_;
        const Side firstSide_;
        const std::size_t prefix_;
    };
    const bool neitherAhead = !primary_.ListedAhead() && !secondary_.ListedAhead() &&
                              !primary_.TooLargeAhead() && !secondary_.TooLargeAhead();
    ListSecond listSecond(*this, second, secondListing,
                          primaryFirst ? Side::Primary : Side::Secondary, frame.prefix);
    first.List(firstListing, nullptr, neitherAhead ? &listSecond : nullptr);
    if (listSecond.listed) {
        if (!listSecond.stream) {
            Match(frame);
        }
        return;
    }
    if (firstListing.entries.empty()) {
        Stream stream(*this, primaryFirst ? Side::Secondary : Side::Primary, frame.prefix);
        second.List(secondListing, &stream);
        return;
    }
    second.List(secondListing);
    Match(frame);
}

// Finds each Primary entry's counterpart, and the sizes of the files that face files where
// the listings did not give them.
void PairWalk::Match(Frame& frame) {
    const std::vector<std::uint32_t> table = Index(frame.secondary, frame.primary.entries.size());
    const std::size_t count = frame.primary.entries.size();
    frame.match.resize(count);
    const auto facesFile = [&](std::uint32_t i) {
        return frame.match[i] != kNone && !frame.primary.entries[i].IsFolder() &&
               !frame.secondary.entries[frame.match[i]].IsFolder();
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i % 1024 == 1023) {
            primary_.CheckCancelled();  // a folder of a million files takes seconds
        }
        frame.match[i] =
            FindUnmatched(frame.secondary, table, frame.primary.Name(frame.primary.entries[i]));
    }
    const bool atOnce = pool_ && pool_->ExaminesAtOnce();
    if (atOnce || (handsOverPairs_ && count >= kShareExaminationsFrom)) {
        // The files that face files and have no size yet, by side.
        std::vector<std::uint32_t> primary, secondary;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!facesFile(i)) {
                continue;
            }
            if (frame.primary.entries[i].size == kUnknownSize) {
                primary.push_back(i);
            }
            if (frame.secondary.entries[frame.match[i]].size == kUnknownSize) {
                secondary.push_back(frame.match[i]);
            }
        }
        if (atOnce) {
            ExamineAtOnce(frame, std::move(primary), std::move(secondary));
        } else {
            ShareExaminations(frame, std::move(primary), std::move(secondary));
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!facesFile(i)) {
            continue;
        }
        FolderListing::Entry& p = frame.primary.entries[i];
        if (p.size == kUnknownSize) {
            primary_.Examine(frame.primary, p);
        }
        FolderListing::Entry& s = frame.secondary.entries[frame.match[i]];
        if (s.size == kUnknownSize) {
            secondary_.Examine(frame.secondary, s);
        }
    }
    if (contentPool_) {
        CompareContentsAtOnce(frame);
    }
}

// Where requests wait, the sizes the walk needs and the listings did not give (a folder the
// walk listed itself) are found out on the pool's threads at once; what fails there is
// examined again, one by one, and reported as usual.
void PairWalk::ExamineAtOnce(Frame& frame, std::vector<std::uint32_t> primary,
                             std::vector<std::uint32_t> secondary) {
    std::ranges::sort(secondary);
    if (const SharedFolder folder = primary.empty() ? SharedFolder() : primary_.Held()) {
        pool_->ExamineAtOnce(*folder, frame.primary, std::move(primary), options_.progress);
    }
    if (const SharedFolder folder = secondary.empty() ? SharedFolder() : secondary_.Held()) {
        pool_->ExamineAtOnce(*folder, frame.secondary, std::move(secondary), options_.progress);
    }
}

// Finds out the sizes of files of a large folder pair: the second half on the helper, as
// soon as it is free, the first half here. Only sizes of what is still a file are set; the
// rest is examined again, one by one, and reported as usual.
class PairWalk::Examinations final : public HelperThread::Task {
public:
    struct Side {
        SharedFolder folder;
        FolderListing* listing;
        std::vector<std::uint32_t> entries;
    };
    Examinations(FileSystem& fileSystem, const RunProgress* progress, Side primary, Side secondary)
        : fileSystem_(fileSystem),
          progress_(progress),
          sides_{std::move(primary), std::move(secondary)} {}

    void Run() override {
        for (Side& side : sides_) {
            ExamineAll(fileSystem_, progress_, side);
        }
        sides_[0].folder.reset();
        sides_[1].folder.reset();
    }

    static void ExamineAll(FileSystem& fileSystem, const RunProgress* progress, const Side& side) {
        for (std::size_t i = 0; i < side.entries.size(); ++i) {
            if (i % 1024 == 1023 && progress && progress->Cancelled()) {
                return;  // the walk stops at its next check
            }
            FolderListing::Entry& entry = side.listing->entries[side.entries[i]];
            EntryKind kind = entry.kind;
            std::uint64_t size = entry.size;
            if (fileSystem.Examine(*side.folder, side.listing->Name(entry), kind, size) == 0 &&
                kind == EntryKind::File) {
                entry.size = size;
            }
        }
    }

private:
    FileSystem& fileSystem_;
    const RunProgress* const progress_;
    Side sides_[2];
};

void PairWalk::ShareExaminations(Frame& frame, std::vector<std::uint32_t> primaryFiles,
                                 std::vector<std::uint32_t> secondaryFiles) {
    Examinations::Side primary{primary_.Held(), &frame.primary, std::move(primaryFiles)};
    Examinations::Side secondary{secondary_.Held(), &frame.secondary, std::move(secondaryFiles)};
    if (!primary.folder || !secondary.folder) {
        return;
    }
    // The second half of each side's goes to the helper.
    const auto split = [](Examinations::Side& side) {
        Examinations::Side half{side.folder, side.listing, {}};
        const auto middle =
            side.entries.begin() + static_cast<std::ptrdiff_t>(side.entries.size() / 2);
        half.entries.assign(middle, side.entries.end());
        side.entries.erase(middle, side.entries.end());
        return half;
    };
    auto task = std::make_shared<Examinations>(fileSystem_, options_.progress, split(primary),
                                               split(secondary));
    helper_->Publish(task);
    try {
        Examinations::ExamineAll(fileSystem_, options_.progress, primary);
        Examinations::ExamineAll(fileSystem_, options_.progress, secondary);
    } catch (...) {
        helper_->Withdraw(*task);
        throw;
    }
    helper_->Collect(*task);  // what nobody started is examined one by one below
}

// Where every read waits, the contents of the folder's same-size pairs are compared all at
// once, on the pool's threads, before any of them is reported.
void PairWalk::CompareContentsAtOnce(Frame& frame) {
    const OpenFolder* primary = primary_.Folder();
    const OpenFolder* secondary = secondary_.Folder();
    if (!primary || !secondary) {
        return;  // compared one by one, and the failure reported there
    }
    std::vector<std::function<void()>> tasks;
    for (std::uint32_t i = 0; i < frame.primary.entries.size(); ++i) {
        const FolderListing::Entry& p = frame.primary.entries[i];
        if (frame.match[i] == kNone || p.state == FolderListing::State::Gone ||
            p.kind != EntryKind::File) {
            continue;
        }
        const FolderListing::Entry& s = frame.secondary.entries[frame.match[i]];
        if (s.state == FolderListing::State::Gone || s.kind != EntryKind::File ||
            s.size != p.size) {
            continue;
        }
        if (options_.progress) {
            options_.progress->AddContentTotal(p.size);
        }
        tasks.emplace_back([this, &frame, i, primary, secondary, size = p.size] {
            frame.contents[i] = parvex::CompareContents(
                fileSystem_, *primary, *secondary, frame.primary.Name(frame.primary.entries[i]),
                size, options_.progress);
        });
    }
    frame.contents.resize(frame.primary.entries.size());
    contentPool_->RunAll(tasks);
}

void PairWalk::Push(std::string_view name, const FolderListing::Entry* primary,
                    const FolderListing::Entry* secondary) {
    const std::string folder(name);  // the listing it lies in may move
    SetPath(frames_.back().prefix, folder);
    path_ += kSeparator;
    Frame frame;
    frame.prefix = path_.size();
    frame.primaryEntered =
        primary &&
        primary_.Enter(folder, primary->kind == EntryKind::LinkedFolder, primary->position);
    frame.secondaryEntered =
        secondary &&
        secondary_.Enter(folder, secondary->kind == EntryKind::LinkedFolder, secondary->position);
    frames_.push_back(std::move(frame));
    List(frames_.back());
}

void PairWalk::Pop() {
    const Frame& frame = frames_.back();
    if (frames_.size() > 1) {  // the roots stay open until the walk ends
        if (frame.primaryEntered) {
            primary_.Leave();
        }
        if (frame.secondaryEntered) {
            secondary_.Leave();
        }
    }
    frames_.pop_back();
    handOverFrom_ = std::min(handOverFrom_, frames_.size());
}

void PairWalk::ComparePrimaryEntry(std::uint32_t index) {
    Frame& frame = frames_.back();
    if (index < frame.handed.size() && frame.handed[index] && TakeHandedOver(frame, index)) {
        return;
    }
    FolderListing::Entry& p = frame.primary.entries[index];
    if (p.state == FolderListing::State::Gone) {
        return;  // its counterpart, if any, is reported as unmatched
    }
    const std::string_view name = frame.primary.Name(p);
    std::uint32_t match = frame.match[index];
    if (match != kNone && frame.secondary.entries[match].state == FolderListing::State::Gone) {
        match = kNone;
    }
    SetPath(frame.prefix, name);
    if (match == kNone) {
        if (p.IsFolder()) {
            Emit(Side::Primary, DifferenceKind::MissingFolder,
                 primary_.CountBelow(name, p.kind == EntryKind::LinkedFolder, p.position));
        } else {
            Emit(Side::Primary, DifferenceKind::MissingFile);
        }
        return;  // nothing inside a missing folder gets a pair of its own
    }
    FolderListing::Entry& s = frame.secondary.entries[match];
    s.state = FolderListing::State::Matched;
    // A file never counts as a folder of the same path, nor the reverse, whatever the sizes.
    if (p.IsFolder() != s.IsFolder()) {
        Emit(Side::Primary,
             p.IsFolder() ? DifferenceKind::FolderFacingFile : DifferenceKind::FileFacingFolder);
    } else if (!p.IsFolder() && p.size != s.size) {
        difference_.primarySize = p.size;
        difference_.secondarySize = s.size;
        Emit(Side::Primary, DifferenceKind::SizeDiffers);
    } else if (!p.IsFolder() && options_.compareContents) {
        CompareContents(index, name, p);
    }
    if (p.IsFolder()) {
        if (s.IsFolder()) {
            s.state = FolderListing::State::Paired;
        }
        Push(name, &p, s.IsFolder() ? &s : nullptr);
    }
    // A folder facing a file has its contents reported with the unmatched entries.
}

// Compares the bytes of two files of one size, in the place a size difference would have.
// Only regular files are compared: a pipe or a device is never read, and counts as a file of
// its size, as without the comparison of contents.
void PairWalk::CompareContents(std::uint32_t index, std::string_view name,
                               const FolderListing::Entry& p) {
    Frame& frame = frames_.back();
    ContentComparison comparison;
    if (!frame.contents.empty()) {
        comparison = frame.contents[index];
    } else if (const OpenFolder* primary = primary_.Folder(), *secondary = secondary_.Folder();
               primary && secondary) {
        if (options_.progress) {
            options_.progress->AddContentTotal(p.size);
        }
        comparison = parvex::CompareContents(fileSystem_, *primary, *secondary, name, p.size,
                                             options_.progress);
    }
    switch (comparison.verdict) {
        case ContentVerdict::Same:
            return;
        case ContentVerdict::Different:
            difference_.primarySize = difference_.secondarySize = p.size;
            Emit(Side::Primary, DifferenceKind::ContentDiffers);
            return;
        case ContentVerdict::Failed:
            if (comparison.error == kNotRegularFile || comparison.error == 0) {
                return;  // not a regular file, or a folder that could not be reopened (noted)
            }
            // Each side's failures in that side's listing order.
            (comparison.inSecond ? secondary_ : primary_)
                .FailAt(comparison.inSecond ? frame.secondary.entries[frame.match[index]].position
                                            : p.position,
                        ReadFailure(comparison, primary_.PathOf(name), secondary_.PathOf(name)));
            return;
    }
}

void PairWalk::ReportSecondaryEntry(std::uint32_t index) {
    Frame& frame = frames_.back();
    FolderListing::Entry& s = frame.secondary.entries[index];
    const std::string_view name = frame.secondary.Name(s);
    switch (s.state) {
        case FolderListing::State::Gone:
        case FolderListing::State::Paired:
            return;
        case FolderListing::State::Matched:
            if (s.IsFolder()) {  // it faced a Primary file: its contents are all unmatched
                Push(name, nullptr, &s);
            }
            return;
        case FolderListing::State::Listed:
            break;
    }
    s.state = FolderListing::State::Matched;
    SetPath(frame.prefix, name);
    if (s.IsFolder()) {
        Emit(Side::Secondary, DifferenceKind::MissingFolder,
             secondary_.CountBelow(name, s.kind == EntryKind::LinkedFolder, s.position));
    } else {
        Emit(Side::Secondary, DifferenceKind::MissingFile);
    }
}

void PairWalk::SetPath(std::size_t prefix, std::string_view name) {
    path_.resize(prefix);
    path_ += name;
}

void PairWalk::Emit(Side side, DifferenceKind kind, FileCount files) {
    difference_.side = side;
    difference_.kind = kind;
    difference_.files = files;
    difference_.path = path_;
    onDifference_(difference_);
    difference_.primarySize = difference_.secondarySize = 0;
}

}  // namespace parvex
