// Hundreds of generated tree pairs, compared by the engine and by the literal algorithm:
// clashing names, case variants, files facing folders, unlistable folders, dot and ignored
// names, sizes beyond 4 GiB, shuffled listing orders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include "engine/Compare.h"
#include "tests/engine/LiteralComparison.h"
#include "tests/support/FakeFileSystem.h"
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
        ScanOptions options;
        options.openFolderLimit = 1 + generate.Pick(4);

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

}  // namespace
}  // namespace parvex::test
