#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Compare.h"
#include "engine/ListingPool.h"
#include "engine/SideWalk.h"
#include "engine/TaskPool.h"

namespace parvex {

// One comparison run as a single walk over folder pairs: a Primary folder and its Secondary
// counterpart are listed, their names matched, and only files present on both sides are
// examined for their sizes. A folder on one side only is counted by listings alone, and a
// folder whose counterpart holds nothing is reported entry by entry as it is listed. Only the
// folders on the way down are held, never the trees.
//
// The differences come in the order of the comparison's list: for a folder pair, each Primary
// entry in listing order (a folder pair's own contents right after it), then the Secondary
// entries no Primary entry matched.
class PairWalk {
public:
    PairWalk(FileSystem& fileSystem, const std::string& primaryRoot,
             const std::string& secondaryRoot, const IgnoreSnapshot& ignore,
             const CompareOptions& options, const DifferenceSink& onDifference);
    ~PairWalk();

    void Run();

    // What a walk on another thread needs to walk a folder pair of this walk (the entries
    // `name` of the folders `branch` of each side lead to), taken on this walk's thread.
    struct Fork {
        SideWalk::Branch primary, secondary;
        std::string path;  // of the pair's folders, with a separator after it
        std::string name;
        bool primaryLinked, secondaryLinked;
        std::uint32_t primaryPosition, secondaryPosition;
        FileSystem* fileSystem;
        const CompareOptions* options;
        HelperThread* helper;
    };
    // A walk of a folder pair that `fork` describes, on another thread: it enters the pair's
    // folders as its first ones, and gives its differences to `onDifference`.
    PairWalk(const Fork& fork, const DifferenceSink& onDifference);
    void RunBelow(const Fork& fork);

    FileCount Files(Side side) { return Of(side).Files(); }
    std::vector<ListingFailure> Failures(Side side) { return Of(side).Failures(); }

private:
    struct Frame;
    class Stream;
    class Subtree;
    class Examinations;

    SideWalk& Of(Side side) { return side == Side::Primary ? primary_ : secondary_; }
    void List(Frame& frame);
    void Match(Frame& frame);
    void StartReadAhead(bool primary, bool secondary);
    void Push(std::string_view name, const FolderListing::Entry* primary,
              const FolderListing::Entry* secondary);
    void Pop();
    void ComparePrimaryEntry(std::uint32_t index);
    void ReportSecondaryEntry(std::uint32_t index);
    void CompareContents(std::uint32_t index, std::string_view name, const FolderListing::Entry& p);
    void ShareExaminations(Frame& frame, std::vector<std::uint32_t> primaryFiles,
                           std::vector<std::uint32_t> secondaryFiles);
    void CompareContentsAtOnce(Frame& frame);
    void ExamineAtOnce(Frame& frame, std::vector<std::uint32_t> primary,
                       std::vector<std::uint32_t> secondary);
    void Walk();
    void HandOver();
    bool TakeHandedOver(Frame& frame, std::uint32_t index);
    void WithdrawAll() noexcept;
    void SetPath(std::size_t prefix, std::string_view name);
    void Emit(Side side, DifferenceKind kind, FileCount files = 0);

    FileSystem& fileSystem_;
    std::optional<ListingPool> pool_;  // before the sides: they drop their jobs first
    std::optional<TaskPool> contentPool_;
    SideWalk primary_;
    SideWalk secondary_;
    std::optional<HelperThread> helperThread_;  // after the sides: its thread stops before them
    // Where counts and folder pairs may go: this walk's helper, or the one of the walk that
    // handed this one over.
    HelperThread* helper_ = nullptr;
    bool handsOverPairs_ = false;
    std::size_t handOverFrom_ = 0;  // the frames above have nothing left to hand over
    const CompareOptions& options_;
    const DifferenceSink& onDifference_;
    std::vector<Frame> frames_;
    Difference difference_;  // lent to onDifference_; its path keeps its capacity
    std::string path_;       // relative path of the entry at hand
};

}  // namespace parvex
