#include "engine/Compare.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/IgnoreSnapshot.h"
#include "engine/PathSeparator.h"
#include "engine/ScanUntil.h"

namespace parvex {
namespace {

constexpr std::uint32_t kNone = FolderTree::kNone;

// Entries are matched by relative path. Names within a folder are unique, so a Primary entry
// can only match the Secondary entry of the same name inside the Secondary folder matched to
// its own parent: a whole-tree search reduces to a lookup among one folder's entries.
//
// The walk keeps its own stack instead of recursing, so a tree of any depth fits. A folder
// pair is handled by pushing the report of the Secondary folder's unmatched entries first and
// the walk of the Primary folder's entries on top: the walk runs to its end, then the report.
class Comparison {
public:
    Comparison(const DifferenceSink& onDifference, const FolderTree& primary, FolderTree& secondary,
               const RunProgress* progress)
        : onDifference_(onDifference),
          primary_(primary),
          secondary_(secondary),
          progress_(progress) {}

    void Run();

private:
    struct Frame {
        enum class Kind : std::uint8_t { Compare, Report } kind;
        Chain chain;    // Compare: Primary entries; Report: Secondary entries
        Chain against;  // Compare: the Secondary entries the names are looked up among
        std::uint32_t next = 0;
        std::uint32_t owner = kNone;  // Report: the Secondary folder settled at the end
        std::size_t prefix = 0;       // length of the folder's path prefix in path_
        std::size_t tableOffset = 0;  // Compare: name index in tables_ (tableSize 0: none)
        std::size_t tableSize = 0;
    };

    void CompareTrees(Chain primaryChain, Chain secondaryChain, std::size_t prefix);
    void ReportUnmatched(Chain secondaryChain, std::uint32_t owner, std::size_t prefix);
    void ComparePrimaryEntry(std::size_t frame, std::uint32_t index);
    void ReportSecondaryEntry(std::size_t frame, std::uint32_t index);
    std::uint32_t FindUnmatched(const Frame& frame, std::string_view name) const;
    void AddDifference(Side side, DifferenceKind kind, FileCount files = 0);
    void Finish(const Frame& frame);
    void SetPath(std::size_t prefix, std::string_view name);
    void BuildIndex(Frame& frame);

    const DifferenceSink& onDifference_;
    Difference difference_;  // lent to onDifference_; its path keeps its capacity
    const FolderTree& primary_;
    FolderTree& secondary_;
    const RunProgress* progress_;  // checked now and then, so a stop is not kept waiting
    std::vector<Frame> stack_;
    std::vector<std::uint32_t> tables_;  // name indexes of the open Compare frames, stacked
    std::string path_;                   // relative path of the entry at hand
};

std::size_t HashName(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

void Comparison::Run() {
    ReportUnmatched(secondary_.root, kNone, 0);
    CompareTrees(primary_.root, secondary_.root, 0);
    for (std::uint32_t step = 1; !stack_.empty(); ++step) {
        if (progress_ && step % 65536 == 0 && progress_->Cancelled()) {
            throw ComparisonCancelled();
        }
        const std::size_t top = stack_.size() - 1;
        Frame& frame = stack_[top];
        if (frame.next == frame.chain.count) {
            Finish(frame);
            stack_.pop_back();
            continue;
        }
        const std::uint32_t index = frame.chain.first + frame.next++;
        if (frame.kind == Frame::Kind::Compare) {
            ComparePrimaryEntry(top, index);
        } else {
            ReportSecondaryEntry(top, index);
        }
    }
}

void Comparison::CompareTrees(Chain primaryChain, Chain secondaryChain, std::size_t prefix) {
    Frame frame{Frame::Kind::Compare, primaryChain, secondaryChain};
    frame.prefix = prefix;
    BuildIndex(frame);
    stack_.push_back(frame);
}

void Comparison::ReportUnmatched(Chain secondaryChain, std::uint32_t owner, std::size_t prefix) {
    Frame frame{Frame::Kind::Report, secondaryChain, {}};
    frame.owner = owner;
    frame.prefix = prefix;
    stack_.push_back(frame);
}

void Comparison::Finish(const Frame& frame) {
    if (frame.kind == Frame::Kind::Report && frame.owner != kNone) {
        // The report has passed everything below the owner.
        secondary_[frame.owner].settled = 1;
    }
    if (frame.tableSize > 0) {
        tables_.resize(frame.tableOffset);  // the frame's index is the last one on the stack
    }
}

void Comparison::ComparePrimaryEntry(std::size_t frameIndex, std::uint32_t index) {
    const ScanNode& p = primary_[index];
    const std::string_view name = primary_.Name(p);
    SetPath(stack_[frameIndex].prefix, name);

    const std::uint32_t match = FindUnmatched(stack_[frameIndex], name);
    if (match == kNone) {
        if (p.isFolder) {
            AddDifference(Side::Primary, DifferenceKind::MissingFolder,
                          CountFiles(primary_, p.Children()));
        } else {
            AddDifference(Side::Primary, DifferenceKind::MissingFile);
        }
        return;  // nothing inside a missing folder is walked
    }
    ScanNode& m = secondary_[match];
    m.matched = 1;
    // A file never counts as a folder of the same path, nor the reverse, whatever the sizes.
    if (p.isFolder != m.isFolder) {
        AddDifference(Side::Primary, p.isFolder ? DifferenceKind::FolderFacingFile
                                                : DifferenceKind::FileFacingFolder);
    } else if (!p.isFolder && p.Size() != m.Size()) {
        difference_.primarySize = p.Size();
        difference_.secondarySize = m.Size();
        AddDifference(Side::Primary, DifferenceKind::SizeDiffers);
    }
    if (p.isFolder) {
        path_ += kSeparator;
        if (m.Children().count > 0) {
            ReportUnmatched(m.Children(), match, path_.size());
        } else {
            m.settled = 1;
        }
        if (p.Children().count > 0) {
            CompareTrees(p.Children(), m.Children(), path_.size());
        }
    }
    // A file facing a folder leaves the folder's contents to a later report.
}

void Comparison::ReportSecondaryEntry(std::size_t frameIndex, std::uint32_t index) {
    ScanNode& n = secondary_[index];
    if (n.matched) {
        if (n.Children().count > 0 && !n.settled) {
            SetPath(stack_[frameIndex].prefix, secondary_.Name(n));
            path_ += kSeparator;
            ReportUnmatched(n.Children(), index, path_.size());
        }
        return;
    }
    SetPath(stack_[frameIndex].prefix, secondary_.Name(n));
    if (n.isFolder) {
        AddDifference(Side::Secondary, DifferenceKind::MissingFolder,
                      CountFiles(secondary_, n.Children()));
    } else {
        AddDifference(Side::Secondary, DifferenceKind::MissingFile);
    }
    n.matched = 1;
    // Nothing inside a reported folder gets a pair of its own. Every node below a settled one
    // counts as matched; flagging them one by one would repeat the walk the scan paid for.
    n.settled = 1;
}

std::uint32_t Comparison::FindUnmatched(const Frame& frame, std::string_view name) const {
    const auto matches = [&](std::uint32_t candidate) {
        const ScanNode& s = secondary_[candidate];
        return !s.matched && secondary_.Name(s) == name;
    };
    if (frame.tableSize == 0) {
        for (std::uint32_t i = frame.against.first; i < frame.against.first + frame.against.count;
             ++i) {
            if (matches(i)) {
                return i;
            }
        }
        return kNone;
    }
    const std::uint32_t* table = tables_.data() + frame.tableOffset;
    const std::size_t mask = frame.tableSize - 1;
    for (std::size_t slot = HashName(name) & mask;; slot = (slot + 1) & mask) {
        if (table[slot] == kNone) {
            return kNone;
        }
        if (matches(table[slot])) {
            return table[slot];
        }
    }
}

// Indexes the Secondary entries by name when the folder is large enough for a linear search
// per Primary entry to add up.
void Comparison::BuildIndex(Frame& frame) {
    frame.tableOffset = tables_.size();
    if (frame.against.count <= 8 || frame.chain.count <= 2) {
        return;
    }
    frame.tableSize = std::bit_ceil(std::size_t{frame.against.count} * 2);
    tables_.resize(frame.tableOffset + frame.tableSize, kNone);
    std::uint32_t* table = tables_.data() + frame.tableOffset;
    const std::size_t mask = frame.tableSize - 1;
    for (std::uint32_t i = frame.against.first; i < frame.against.first + frame.against.count;
         ++i) {
        std::size_t slot = HashName(secondary_.Name(secondary_[i])) & mask;
        while (table[slot] != kNone) {
            slot = (slot + 1) & mask;
        }
        table[slot] = i;
    }
}

void Comparison::SetPath(std::size_t prefix, std::string_view name) {
    path_.resize(prefix);
    path_ += name;
}

void Comparison::AddDifference(Side side, DifferenceKind kind, FileCount files) {
    difference_.side = side;
    difference_.kind = kind;
    difference_.files = files;
    difference_.path = path_;
    onDifference_(difference_);
    difference_.primarySize = difference_.secondarySize = 0;
}

}  // namespace

void CompareTrees(const DifferenceSink& onDifference, const FolderTree& primary,
                  FolderTree& secondary, const RunProgress* progress) {
    Comparison(onDifference, primary, secondary, progress).Run();
}

void CompareTrees(std::vector<Difference>& differences, const FolderTree& primary,
                  FolderTree& secondary, const RunProgress* progress) {
    CompareTrees([&](const Difference& difference) { differences.push_back(difference); }, primary,
                 secondary, progress);
}

namespace {

// The files a scan had put into its tree when it stopped.
FileCount FilesIn(const FolderTree& tree) {
    FileCount files = 0;
    for (std::uint32_t i = 0; i < tree.NodeCount(); ++i) {
        files += tree[i].isFolder ? 0 : 1;
    }
    return files;
}

void Report(const FailureSink& onFailure, const std::vector<ListingFailure>& primary,
            const std::vector<ListingFailure>& secondary) {
    if (onFailure) {
        for (const ListingFailure& failure : primary) {
            onFailure(failure);
        }
        for (const ListingFailure& failure : secondary) {
            onFailure(failure);
        }
    }
}

}  // namespace

void CompareFolders(ComparisonResult& result, const std::string& primaryRoot,
                    const std::string& secondaryRoot, const std::vector<std::string>& ignoreList,
                    const FailureSink& onFailure, const DifferenceSink& onDifference,
                    FileSystem& fileSystem, const ScanOptions& options) {
    result = {};
    const IgnoreSnapshot snapshot(ignoreList);
    FolderTree primary, secondary;
    std::vector<ListingFailure> primaryFailures, secondaryFailures;
    ScanOptions primaryOptions = options;
    if (primaryOptions.openFolderLimit == 0) {
        primaryOptions.openFolderLimit = std::max<std::size_t>(fileSystem.OpenFolderLimit() / 2, 1);
    }
    std::optional<ListingPool> pool;
    if (options.listingThreads > 0 && options.readAhead > 0) {
        pool.emplace(fileSystem, options.listingThreads, options.readAheadAlways);
        primaryOptions.pool = &*pool;
    }
    ScanOptions secondaryOptions = primaryOptions;
    primaryOptions.side = RunProgress::kPrimary;
    secondaryOptions.side = RunProgress::kSecondary;
    if (options.nesting) {
        (options.nesting->secondaryInsidePrimary ? primaryOptions : secondaryOptions).leaveOut =
            options.nesting->innerPath;
    }

    // The Secondary root is scanned on a second thread while this one scans the Primary root.
    // Whichever scan fails (out of memory, or cancelled) stops the other, and the failure is
    // thrown here once both have ended.
    std::atomic<bool> stop = false;
    std::exception_ptr secondaryError;
    const auto scanSecondary = [&] {
        try {
            result.secondaryFileCount =
                ScanFolderUntil(stop, fileSystem, secondaryRoot, secondary, snapshot,
                                secondaryFailures, secondaryOptions);
        } catch (...) {
            secondaryError = std::current_exception();
            stop = true;
        }
    };
    try {
        {
            std::jthread worker;
            try {
                worker = std::jthread(scanSecondary);
            } catch (const std::system_error&) {
                // No thread to be had: scan one after the other.
            } catch (const std::bad_alloc&) {
            }
            try {
                result.primaryFileCount =
                    ScanFolderUntil(stop, fileSystem, primaryRoot, primary, snapshot,
                                    primaryFailures, primaryOptions);
            } catch (...) {
                stop = true;
                throw;  // the worker is joined on the way out
            }
            if (!worker.joinable()) {
                scanSecondary();
            }
        }
        if (secondaryError) {
            std::rethrow_exception(secondaryError);
        }
    } catch (...) {
        result.primaryFileCount = FilesIn(primary);
        result.secondaryFileCount = FilesIn(secondary);
        Report(onFailure, primaryFailures, secondaryFailures);
        throw;
    }
    Report(onFailure, primaryFailures, secondaryFailures);
    CompareTrees(onDifference, primary, secondary, options.progress);
}

void CompareFolders(ComparisonResult& result, const std::string& primaryRoot,
                    const std::string& secondaryRoot, const std::vector<std::string>& ignoreList,
                    const FailureSink& onFailure, FileSystem& fileSystem,
                    const ScanOptions& options) {
    CompareFolders(
        result, primaryRoot, secondaryRoot, ignoreList, onFailure,
        [&](const Difference& difference) { result.differences.push_back(difference); }, fileSystem,
        options);
}

ComparisonResult CompareFolders(const std::string& primaryRoot, const std::string& secondaryRoot,
                                const std::vector<std::string>& ignoreList,
                                const FailureSink& onFailure, FileSystem& fileSystem,
                                const ScanOptions& options) {
    ComparisonResult result;
    CompareFolders(result, primaryRoot, secondaryRoot, ignoreList, onFailure, fileSystem, options);
    return result;
}

}  // namespace parvex
