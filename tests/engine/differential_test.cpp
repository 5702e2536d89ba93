// Hundreds of generated tree pairs, compared by the engine and by the literal algorithm:
// clashing names, case variants, files facing folders, unlistable folders, dot and ignored
// names, sizes beyond 4 GiB, shuffled listing orders. Then the same under faults injected at
// random points: folders that fail to open or to list, listings that break off, entries that
// cannot be examined, memory that runs out.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <random>

#include "engine/Compare.h"
#include "tests/engine/LiteralComparison.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Pairs.h"

namespace parvex::test {
namespace {

const std::vector<std::string> kNames = {"a",         "b",         "c",    "A",  "B",
                                         "ab",        "a.b",       "x y",  ".x", ".git",
                                         "Thumbs.db", "thumbs.db", "skip", "é"};
const std::vector<std::uint64_t> kSizes = {0, 1, 10, 4096, 4294967296ull, 4294967306ull};

class TreeGenerator {
public:
    TreeGenerator(FakeFileSystem& fs, std::uint32_t seed) : fs_(fs), random_(seed) {}

    std::unique_ptr<FakeFolder> Random(int depth) {
        auto folder = fs_.NewFolder();
        if (Chance(0.04)) {
            folder->openError = EACCES;
            return folder;
        }
        std::vector<std::string> names = kNames;
        std::shuffle(names.begin(), names.end(), random_);
        // Now and then a folder large enough for the engine to index its names.
        names.resize(Chance(0.15) ? 12 + Pick(names.size() - 12) : Pick(depth > 0 ? 8 : 5));
        for (const std::string& name : names) {
            FakeEntry entry{name};
            entry.isFolder = depth > 0 && Chance(0.4);
            if (entry.isFolder) {
                entry.folder = Random(depth - 1);
            } else {
                entry.size = kSizes[Pick(kSizes.size())];
            }
            folder->entries.push_back(std::move(entry));
        }
        return folder;
    }

    // A copy with some entries dropped, added, resized, turned from file to folder or back,
    // made unlistable, and every folder's listing order shuffled.
    std::unique_ptr<FakeFolder> Mutated(const FakeFolder& original, int depth) {
        auto folder = fs_.NewFolder();
        folder->openError = Chance(0.03) ? EIO : original.openError;
        for (const FakeEntry& entry : original.entries) {
            if (Chance(0.1)) {
                continue;
            }
            FakeEntry copy{entry.name, entry.isFolder, entry.size};
            if (Chance(0.08)) {
                copy.isFolder = !copy.isFolder && depth > 0;
            }
            if (copy.isFolder) {
                copy.folder = entry.isFolder ? Mutated(*entry.folder, depth - 1)
                                             : Random(std::max(depth - 1, 0));
            } else if (Chance(0.1) || entry.isFolder) {
                copy.size = kSizes[Pick(kSizes.size())];
            }
            folder->entries.push_back(std::move(copy));
        }
        for (const std::string& name : kNames) {
            const bool taken = std::ranges::any_of(
                folder->entries, [&](const FakeEntry& e) { return e.name == name; });
            if (!taken && Chance(0.06)) {
                FakeEntry added{name, depth > 0 && Chance(0.3), kSizes[Pick(kSizes.size())]};
                if (added.isFolder) {
                    added.folder = Random(depth - 1);
                }
                folder->entries.push_back(std::move(added));
            }
        }
        std::shuffle(folder->entries.begin(), folder->entries.end(), random_);
        return folder;
    }

    bool Chance(double p) { return std::uniform_real_distribution<>(0, 1)(random_) < p; }
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

private:
    FakeFileSystem& fs_;
    std::mt19937 random_;
};

TEST(CompareFoldersDifferential, MatchesTheLiteralAlgorithm) {
    const std::vector<std::vector<std::string>> ignoreLists = {
        {"Thumbs.db"}, {}, {"skip", "ab", ".x"}, {"a", "b", "c", "d", "e", "f", "g", "h", "skip"}};
    std::size_t totalPairs = 0, totalFailures = 0, totalFolderPairs = 0;
    for (std::uint32_t seed = 1; seed <= 600; ++seed) {
        FakeFileSystem fs;
        TreeGenerator generate(fs, seed);
        const bool related = generate.Chance(0.8);
        auto primary = generate.Random(4);
        auto secondary = related ? generate.Mutated(*primary, 4) : generate.Random(4);
        const std::string primaryRoot = generate.Chance(0.2) ? "/p/" : "/p";
        const std::string secondaryRoot = generate.Chance(0.1) ? "/missing" : "/s";
        fs.AddRoot(primaryRoot, std::move(primary));
        fs.AddRoot("/s", std::move(secondary));
        const auto& ignore = ignoreLists[generate.Pick(ignoreLists.size())];
        // Few open folders (reopened by name), or room to read folders ahead on 0 to 3 threads,
        // or to hand subtrees to a second thread.
        CompareOptions options;
        options.openFolderLimit = generate.Chance(0.5)   ? 1 + generate.Pick(4)
                                  : generate.Chance(0.5) ? 64
                                                         : 300;
        options.readAhead.threads = generate.Pick(4);
        options.readAhead.folders = 1 + generate.Pick(16);
        options.readAhead.always = generate.Chance(0.8);

        std::vector<ListingFailure> failures;
        const ComparisonResult result = CompareFolders(
            primaryRoot, secondaryRoot, ignore,
            [&](const ListingFailure& f) { failures.push_back(f); }, fs, options);
        std::vector<ListingFailure> literalFailures;
        const ComparisonResult literal =
            LiteralCompare(fs, primaryRoot, secondaryRoot, ignore, literalFailures);

        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_EQ(Pairs(result), Pairs(literal));
        ASSERT_EQ(result.primaryFileCount, literal.primaryFileCount);
        ASSERT_EQ(result.secondaryFileCount, literal.secondaryFileCount);
        ASSERT_EQ(Failures(failures), Failures(literalFailures));
        ASSERT_EQ(fs.OpenNow(), 0);
        ASSERT_EQ(fs.DeadHandleUses(), 0);
        totalPairs += result.differences.size();
        totalFailures += failures.size();
        totalFolderPairs += std::ranges::count_if(result.differences, [](const Difference& d) {
            return d.kind == DifferenceKind::MissingFolder;
        });
    }
    // The generator must keep producing the cases it exists for.
    EXPECT_GT(totalPairs, 600u * 5);
    EXPECT_GT(totalFolderPairs, 600u);
    EXPECT_GT(totalFailures, 100u);
    std::printf("%zu pairs, %zu folder pairs, %zu failures\n", totalPairs, totalFolderPairs,
                totalFailures);
}

// A deep, narrow tree with a few files a level, the same on both sides but for folders on one
// side only that hold many subfolders: counting those borrows open folders from the walk's
// path while read-ahead jobs work inside the path's folders.
class ShapedTrees {
public:
    ShapedTrees(FakeFileSystem& fs, std::uint32_t seed) : fs_(fs), random_(seed) {}

    std::unique_ptr<FakeFolder> Chain(int depth) {
        auto folder = fs_.NewFolder();
        for (int i = 0, files = Pick(6); i < files; ++i) {
            folder->entries.emplace_back("f" + std::to_string(i), false, Pick(3));
        }
        if (depth > 0) {
            for (int i = 0, width = 1 + Pick(2); i < width; ++i) {
                FakeEntry& sub = folder->entries.emplace_back("d" + std::to_string(i), true);
                sub.folder = Chain(i == 0 ? depth - 1 : std::min(depth - 1, 2));
            }
        }
        return folder;
    }

    // A copy with new identities, and a one-sided folder of many subfolders here and there.
    std::unique_ptr<FakeFolder> Copy(const FakeFolder& from, bool addOnly) {
        auto folder = fs_.NewFolder();
        for (const FakeEntry& entry : from.entries) {
            FakeEntry& copy = folder->entries.emplace_back(entry.name, entry.isFolder, entry.size);
            if (entry.folder) {
                copy.folder = Copy(*entry.folder, addOnly);
            }
        }
        if (addOnly && Pick(3) == 0) {
            FakeEntry& only = folder->entries.emplace_back("only", true);
            only.folder = fs_.NewFolder();
            for (int i = 0, count = 5 + Pick(60); i < count; ++i) {
                FakeEntry& sub = only.folder->entries.emplace_back("s" + std::to_string(i), true);
                sub.folder = fs_.NewFolder();
                sub.folder->entries.emplace_back("x", false, 1);
            }
        }
        std::shuffle(folder->entries.begin(), folder->entries.end(), random_);
        return folder;
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
    FakeFileSystem& fs_;
    std::mt19937 random_;
};

// The same answer at every open-folder budget, with read-ahead off, on one thread and on many:
// the descriptor table of the fake is the kernel's, so a job that lists through a handle the
// walk has closed meets EBADF, or another folder, and the comparison with the literal
// algorithm fails.
TEST(CompareFoldersDifferential, TheSameAnswerAtEveryOpenFolderLimit) {
    constexpr std::size_t kLimits[] = {1, 2, 3, 4, 6, 8, 12, 16, 32};
    constexpr std::size_t kThreads[] = {0, 1, 4};
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        FakeFileSystem fs;
        ShapedTrees shape(fs, seed);
        auto primary = shape.Chain(5 + shape.Pick(35));
        auto secondary = shape.Copy(*primary, true);
        if (shape.Pick(2) == 0) {
            primary = shape.Copy(*primary, true);  // one-sided folders on both sides
        }
        fs.AddRoot("/p", std::move(primary));
        fs.AddRoot("/s", std::move(secondary));
        std::vector<ListingFailure> literalFailures;
        const ComparisonResult literal = LiteralCompare(fs, "/p", "/s", {}, literalFailures);
        ASSERT_EQ(fs.OpenNow(), 0);
        for (const std::size_t limit : kLimits) {
            for (const std::size_t threads : kThreads) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", limit " + std::to_string(limit) +
                             ", threads " + std::to_string(threads));
                CompareOptions options;
                options.openFolderLimit = limit;
                options.readAhead.threads = threads;
                options.readAhead.folders = 1 + shape.Pick(64);
                options.readAhead.always = shape.Pick(4) != 0;
                // Both sides at their limit, and a few opened for a moment beyond it.
                fs.descriptorLimit = 2 * (limit + 2);
                std::vector<ListingFailure> failures;
                const ComparisonResult result = CompareFolders(
                    "/p", "/s", {}, [&](const ListingFailure& f) { failures.push_back(f); }, fs,
                    options);
                fs.descriptorLimit = 0;
                ASSERT_EQ(fs.DeadHandleUses(), 0);
                ASSERT_EQ(fs.OpenNow(), 0);
                ASSERT_EQ(Failures(failures), Failures(literalFailures));
                ASSERT_EQ(result.primaryFileCount, literal.primaryFileCount);
                ASSERT_EQ(result.secondaryFileCount, literal.secondaryFileCount);
                ASSERT_EQ(Pairs(result), Pairs(literal));
            }
        }
    }
}

// Which operations fail in one run. Decided by a hash of the operation, the folder and the
// name, so that both scan threads meet the same plan and the expected trees follow from it.
class FaultPlan {
public:
    FaultPlan(std::uint32_t seed, bool outOfMemory) : seed_(seed), outOfMemory_(outOfMemory) {}

    int Error(Operation operation, const FolderId& folder, std::string_view name) const {
        static constexpr int kErrors[] = {EACCES, EIO, ENOENT, EMFILE, ENOMEM};
        const std::uint64_t hash = Hash(operation, folder, name, 1);
        return Chance(hash) < Probability(operation) ? kErrors[hash % std::size(kErrors)] : 0;
    }
    bool OutOfMemory(Operation operation, const FolderId& folder, std::string_view name) const {
        return outOfMemory_ && Chance(Hash(operation, folder, name, 2)) < 0.01;
    }

private:
    static double Probability(Operation operation) {
        switch (operation) {
            case Operation::OpenRoot:
            case Operation::OpenChild:
                return 0.05;
            case Operation::List:
                return 0.03;
            case Operation::ListEntry:
                return 0.02;
            case Operation::Examine:
                return 0.04;
            default:
                return 0;
        }
    }
    std::uint64_t Hash(Operation operation, const FolderId& folder, std::string_view name,
                       std::uint64_t salt) const {
        std::uint64_t hash = std::hash<std::string_view>{}(name);
        for (const std::uint64_t part :
             {std::uint64_t{seed_}, salt, static_cast<std::uint64_t>(operation), folder.device,
              folder.inode}) {
            hash = (hash ^ part) * 0x9E3779B97F4A7C15ull;
            hash ^= hash >> 29;
        }
        return hash;
    }
    static double Chance(std::uint64_t hash) { return static_cast<double>(hash >> 11) / 0x1p53; }

    std::uint32_t seed_;
    bool outOfMemory_;
};

// The trees the engine should see through the faults of `plan`, for the literal algorithm to
// compare, and the failures the literal algorithm knows nothing of: broken-off listings and
// entries that cannot be examined.
class ExpectedTrees {
public:
    ExpectedTrees(const FaultPlan& plan, const std::vector<std::string>& ignore)
        : plan_(plan), ignore_(ignore) {}

    void AddRoot(const std::string& path, const FakeFolder* folder) {
        if (const int error = plan_.Error(Operation::OpenRoot, {}, path)) {
            files.AddRoot(path, "!" + std::to_string(error));
        } else if (folder) {
            files.AddRoot(path, Expect(*folder, path));
        }
    }

    FakeFileSystem files;
    std::vector<ListingFailure> failures;

private:
    std::unique_ptr<FakeFolder> Expect(const FakeFolder& from, const std::string& path) {
        auto to = files.NewFolder();
        to->openError = from.openError ? from.openError : plan_.Error(Operation::List, from.id, {});
        if (to->openError) {
            return to;
        }
        for (const FakeEntry& entry : from.entries) {
            if (entry.name.front() == '.' || std::ranges::count(ignore_, entry.name) > 0) {
                continue;  // never reaches the listing's sink
            }
            if (const int error = plan_.Error(Operation::ListEntry, from.id, entry.name)) {
                failures.push_back({path, error, FailureKind::CannotList});
                break;
            }
            if (const int error = plan_.Error(Operation::Examine, from.id, entry.name)) {
                failures.push_back({path + "/" + entry.name, error, FailureKind::CannotExamine});
                continue;
            }
            FakeEntry& copy = to->entries.emplace_back(entry.name, entry.isFolder, entry.size);
            if (!entry.isFolder) {
                continue;
            }
            if (const int error = plan_.Error(Operation::OpenChild, from.id, entry.name)) {
                copy.folder = files.NewFolder();
                copy.folder->openError = error;
            } else {
                copy.folder = Expect(*entry.folder, path + "/" + entry.name);
            }
        }
        return to;
    }

    const FaultPlan& plan_;
    const std::vector<std::string>& ignore_;
};

std::string SortedFailures(std::vector<ListingFailure> failures) {
    std::ranges::sort(failures, {}, [](const ListingFailure& f) {
        return std::tuple(f.folder, f.error, f.kind);
    });
    return Failures(failures);
}

TEST(CompareFoldersDifferential, FaultsAtRandomPointsAreReportedAndNothingElseChanges) {
    const std::vector<std::string> ignore = {"Thumbs.db", "skip"};
    std::size_t thrown = 0, injected = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FakeFileSystem fs;
        TreeGenerator generate(fs, seed);
        auto primary = generate.Random(4);
        auto secondary = generate.Chance(0.8) ? generate.Mutated(*primary, 4) : generate.Random(4);
        const std::string primaryRoot = generate.Chance(0.2) ? "/p/" : "/p";
        const std::string secondaryRoot = generate.Chance(0.1) ? "/missing" : "/s";
        fs.AddRoot(primaryRoot, std::move(primary));
        fs.AddRoot("/s", std::move(secondary));
        const FaultPlan plan(seed, generate.Chance(0.3));
        CompareOptions options;
        options.openFolderLimit = generate.Pick(4);  // 0: the file system's
        options.readAhead.threads = generate.Pick(3);
        options.readAhead.folders = 1 + generate.Pick(8);
        options.readAhead.always = generate.Chance(0.8);

        std::atomic<bool> outOfMemory = false;
        FaultyFileSystem faulty(
            fs, [&](Operation operation, const FolderId& folder, std::string_view name) {
                if (plan.OutOfMemory(operation, folder, name)) {
                    outOfMemory = true;
                    throw std::bad_alloc();
                }
                return plan.Error(operation, folder, name);
            });
        ComparisonResult result;
        std::vector<ListingFailure> failures;
        try {
            CompareFolders(
                result, primaryRoot, secondaryRoot, ignore,
                [&](const ListingFailure& f) { failures.push_back(f); }, faulty, options);
        } catch (const std::bad_alloc&) {
            ASSERT_TRUE(outOfMemory);
        }
        ASSERT_EQ(fs.OpenNow(), 0);
        ASSERT_EQ(fs.DeadHandleUses(), 0);
        if (outOfMemory) {
            ++thrown;
            for (const ListingFailure& failure : failures) {
                EXPECT_TRUE(failure.folder.starts_with(primaryRoot) ||
                            failure.folder.starts_with(secondaryRoot));
                EXPECT_NE(failure.error, 0);
            }
            continue;
        }

        ExpectedTrees expected(plan, ignore);
        expected.AddRoot(primaryRoot, fs.FindRoot(primaryRoot));
        expected.AddRoot(secondaryRoot, fs.FindRoot(secondaryRoot));
        std::vector<ListingFailure> literalFailures;
        const ComparisonResult literal =
            LiteralCompare(expected.files, primaryRoot, secondaryRoot, ignore, literalFailures);
        literalFailures.insert(literalFailures.end(), expected.failures.begin(),
                               expected.failures.end());
        ASSERT_EQ(Pairs(result), Pairs(literal));
        ASSERT_EQ(result.primaryFileCount, literal.primaryFileCount);
        ASSERT_EQ(result.secondaryFileCount, literal.secondaryFileCount);
        ASSERT_EQ(SortedFailures(failures), SortedFailures(literalFailures));
        injected += expected.failures.size();
    }
    // The plan must keep producing the cases it exists for.
    EXPECT_GT(thrown, 20u);
    EXPECT_GT(injected, 100u);
}

}  // namespace
}  // namespace parvex::test
