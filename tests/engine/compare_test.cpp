// The comparison on in-memory trees: the example trees, the odd cases, and the scan's
// handling of failures, cycles and very deep or wide trees.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <thread>

#include "engine/Compare.h"
#include "tests/engine/LiteralComparison.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Pairs.h"

namespace parvex::test {
namespace {

struct Outcome {
    ComparisonResult result;
    std::vector<ListingFailure> failures;
};

Outcome CompareFakes(FakeFileSystem& fs, const std::string& primary = "/p",
                     const std::string& secondary = "/s",
                     const std::vector<std::string>& ignore = kDefaultIgnore,
                     CompareOptions options = {}) {
    Outcome outcome;
    outcome.result = CompareFolders(
        primary, secondary, ignore,
        [&](const ListingFailure& failure) { outcome.failures.push_back(failure); }, fs, options);
    return outcome;
}

// Checks the engine against the literal algorithm on the same fake trees.
void ExpectSameAsLiteral(FakeFileSystem& fs, const Outcome& outcome,
                         const std::string& primary = "/p", const std::string& secondary = "/s",
                         const std::vector<std::string>& ignore = kDefaultIgnore) {
    std::vector<ListingFailure> literalFailures;
    const ComparisonResult literal =
        LiteralCompare(fs, primary, secondary, ignore, literalFailures);
    EXPECT_EQ(Pairs(outcome.result), Pairs(literal));
    EXPECT_EQ(outcome.result.primaryFileCount, literal.primaryFileCount);
    EXPECT_EQ(outcome.result.secondaryFileCount, literal.secondaryFileCount);
    EXPECT_EQ(Failures(outcome.failures), Failures(literalFailures));
}

constexpr const char* kExamplePrimary =
    ".git/{HEAD:1} a.txt:100 docs/{old/{x.doc:5} r1.doc:10 r2.doc:20} pics/{p1.jpg:50} "
    "Thumbs.db:7";
constexpr const char* kExampleSecondary =
    "a.txt:120 b.txt:3 docs/{new/{y.doc:1} r1.doc:10 r3.doc:30} music/{m1.mp3:4 sub/{m2.mp3:6}}";

TEST(CompareFolders, ExampleTrees) {
    FakeFileSystem fs;
    fs.AddRoot("/p", kExamplePrimary);
    fs.AddRoot("/s", kExampleSecondary);
    const Outcome outcome = CompareFakes(fs);
    EXPECT_EQ(Pairs(outcome.result),
              "RS a.txt | RD1 docs/old | RF docs/r2.doc | LD1 docs/new | LF docs/r3.doc | "
              "RD1 pics | LF b.txt | LD2 music");
    EXPECT_EQ(outcome.result.primaryFileCount, 5);
    EXPECT_EQ(outcome.result.secondaryFileCount, 7);
    EXPECT_TRUE(outcome.failures.empty());
    ExpectSameAsLiteral(fs, outcome);
}

struct Case {
    const char* name;
    const char* primary;
    const char* secondary;
    std::vector<std::string> ignore;
    const char* pairs;
    int primaryFiles;
    int secondaryFiles;
    const char* failures = "";
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class CompareCases : public testing::TestWithParam<Case> {};

TEST_P(CompareCases, GivesThePairsCountsAndFailures) {
    const Case& c = GetParam();
    FakeFileSystem fs;
    fs.AddRoot("/p", c.primary);
    fs.AddRoot("/s", c.secondary);
    const Outcome outcome = CompareFakes(fs, "/p", "/s", c.ignore);
    EXPECT_EQ(Pairs(outcome.result), c.pairs);
    EXPECT_EQ(outcome.result.primaryFileCount, c.primaryFiles);
    EXPECT_EQ(outcome.result.secondaryFileCount, c.secondaryFiles);
    EXPECT_EQ(Failures(outcome.failures), c.failures);
    ExpectSameAsLiteral(fs, outcome, "/p", "/s", c.ignore);
}

const Case kCases[] = {
    // A file facing a folder is a difference of its own, whatever the sizes; the folder's
    // content is reported as usual.
    {"FileFacingFolder", "x:10 y/{in.txt:1}", "x/{k.txt:1 sub/{z:1}} y:5", kDefaultIgnore,
     "RK x | RK y | RF y/in.txt | LF x/k.txt | LD1 x/sub", 2, 3},
    {"EmptyFileFacingFolder", "x:0", "x/{k:1}", kDefaultIgnore, "RK x | LF x/k", 1, 1},
    {"EmptyFileFacingEmptyFolder", "x:0", "x/", kDefaultIgnore, "RK x", 1, 0},
    {"FileFacingFolderInsideMatchedFolder", "d/{x:0}", "d/{x/{k:1}}", kDefaultIgnore,
     "RK d/x | LF d/x/k", 1, 1},
    {"FolderFacingFile", "d/{a:1 e/{b:1}}", "d:5", kDefaultIgnore, "RK d | RF d/a | RD1 d/e", 2, 1},
    {"EmptyFolderFacingFile", "d/", "d:5000000", kDefaultIgnore, "RK d", 0, 1},
    {"CaseDiffers", "Photo.JPG:1", "photo.jpg:1", kDefaultIgnore, "RF Photo.JPG | LF photo.jpg", 1,
     1},
    {"IdenticalTrees", kExamplePrimary, kExamplePrimary, kDefaultIgnore, "", 5, 5},
    {"PrimaryRootUnlistable", "!13", kExampleSecondary, kDefaultIgnore,
     "LF a.txt | LF b.txt | LD3 docs | LD2 music", 0, 7, "/p 13"},
    {"SecondaryRootUnlistable", kExamplePrimary, "!13", kDefaultIgnore,
     "RF a.txt | RD3 docs | RD1 pics", 5, 0, "/s 13"},
    {"BothRootsUnlistable", "!2", "!13", kDefaultIgnore, "", 0, 0, "/p 2 | /s 13"},
    {"FolderUnlistableOnPrimary", "d/!13", "d/{a:1 e/}", kDefaultIgnore, "LF d/a | LD0 d/e", 0, 1,
     "/p/d 13"},
    {"FolderUnlistableOnSecondary", "d/{a:1 e/}", "d/!13", kDefaultIgnore, "RF d/a | RD0 d/e", 1, 0,
     "/s/d 13"},
    {"FoldersWithNothingKept", "e/ i/{Thumbs.db:1 .x:1 .d/{f:1}} z/{w/}", "", kDefaultIgnore,
     "RD0 e | RD0 i | RD0 z", 0, 0},
    {"SizesDifferInHighHalfOnly", "big:4294967306", "big:10", kDefaultIgnore, "RS big", 1, 1},
    {"ExactlyFourGiB", "f:4294967296 g:7", "f:0 g:7", kDefaultIgnore, "RS f", 2, 2},
    {"IgnoreIsCaseSensitive", "Thumbs.db:1 thumbs.db:2", "", {"thumbs.db"}, "RF Thumbs.db", 1, 0},
    {"IgnoredFolderSkippedAtAnyDepth",
     "a/{skip/{x:1} b/{skip:3}}",
     "a/",
     {"skip"},
     "RD0 a/b",
     0,
     0,
     ""},
    {"IgnoreNameWithSeparatorNeverMatches", "a/{x:1}", "", {"a/x"}, "RD1 a", 1, 0},
    {"EmptyIgnoreListSkipsOnlyDotNames", "Thumbs.db:1 .hidden:1", "", {}, "RF Thumbs.db", 1, 0},
    {"ListingOrderKept", "z:1 a:1 m/{c:1 b:1}", "", kDefaultIgnore, "RF z | RF a | RD2 m", 4, 0},
    {"SecondaryOnlyEntriesFollowTheirFolder", "d/{a:1 e/{x:1}} f:1", "d/{e/{y:1} b:1} g:1",
     kDefaultIgnore, "RF d/a | RF d/e/x | LF d/e/y | LF d/b | RF f | LF g", 3, 3},
    {"MatchedFolderWithNothingDifferent", "d/{a:1 e/{b:2}}", "d/{e/{b:2} a:1}", kDefaultIgnore, "",
     2, 2},
    {"FailuresInScanOrder", "a/!13 b/{c/!2}", "z/!5", kDefaultIgnore, "RD0 a | RD0 b | LD0 z", 0, 0,
     "/p/a 13 | /p/b/c 2 | /s/z 5"},
};

INSTANTIATE_TEST_SUITE_P(Engine, CompareCases, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompareFolders, MissingRootIsAFailureWithNoEntries) {
    FakeFileSystem fs;
    fs.AddRoot("/s", "a:1");
    const Outcome outcome = CompareFakes(fs, "/nowhere", "/s");
    EXPECT_EQ(Pairs(outcome.result), "LF a");
    EXPECT_EQ(Failures(outcome.failures), "/nowhere " + std::to_string(ENOENT));
}

TEST(CompareFolders, RootWithTrailingSeparatorGivesTheSamePaths) {
    FakeFileSystem fs;
    fs.AddRoot("/p/", "d/{x/!13 y:1}");
    fs.AddRoot("/s//", "d/{z:1}");
    const Outcome outcome = CompareFakes(fs, "/p/", "/s//");
    EXPECT_EQ(Pairs(outcome.result), "RD0 d/x | RF d/y | LF d/z");
    // Nothing is normalised: the failed folder's path keeps the doubled separator.
    EXPECT_EQ(Failures(outcome.failures), "/p//d/x 13");
    ExpectSameAsLiteral(fs, outcome, "/p/", "/s//");
}

TEST(CompareFolders, LinkCycleIsAnUnlistableFolder) {
    FakeFileSystem fs;
    fs.AddRoot("/p", "a/{loop/^ f:1} self/^");
    fs.AddRoot("/s", "a/{f:1}");
    const Outcome outcome = CompareFakes(fs);
    EXPECT_EQ(Pairs(outcome.result), "RD0 a/loop | RD0 self");
    const std::string eloop = std::to_string(ELOOP);
    EXPECT_EQ(Failures(outcome.failures),
              "/p/a/loop " + eloop + " cycle | /p/self " + eloop + " cycle");
    EXPECT_EQ(fs.OpenNow(), 0);
}

// Links to folders elsewhere in the tree are followed every time the real tree meets them, so
// the result is the one the literal algorithm gives; a link inside a linked folder enters a
// folder only the first time it is met that way.
TEST(CompareFolders, LinksToFoldersElsewhereAreFollowedAsOftenAsMet) {
    FakeFileSystem fs;
    fs.AddRoot("/p", "real/{f:1 sub/{g:2}} a/@real b/{c/@real/sub} d/@real");
    fs.AddRoot("/s", "real/{f:1 sub/{g:2}} a/{f:1 sub/{g:3}} b/{c/{g:2}}");
    const Outcome ordinary = CompareFakes(fs);
    EXPECT_EQ(Pairs(ordinary.result), "RS a/sub/g | RD2 d");
    EXPECT_EQ(Failures(ordinary.failures), "");
    ExpectSameAsLiteral(fs, ordinary);

    fs.AddRoot("/q", "lib/{x/{dep/@lib/y} y/{g:1}} one/@lib/x two/@lib/x");
    fs.AddRoot("/r", "lib/{x/{dep/{g:1}} y/{g:1}} one/{dep/{g:1}} two/{dep/{g:1}}");
    const Outcome nested = CompareFakes(fs, "/q", "/r");
    // one/dep is the first time y is met through a link below a link; two/dep the second.
    EXPECT_EQ(Pairs(nested.result), "LF two/dep/g");
    EXPECT_EQ(Failures(nested.failures), "/q/two/dep " + std::to_string(ELOOP) + " again");
    EXPECT_EQ(fs.OpenNow(), 0);
}

// Every folder links twice to the next one, and back to the first: 2^40 paths through links,
// as in /sys. The scan lists each folder a few times and reports what it did not enter.
TEST(CompareFolders, DenseLinksEndAfterFewListings) {
    constexpr int kFolders = 40;
    std::string tree;
    for (int i = 0; i < kFolders; ++i) {
        const std::string next = "n" + std::to_string((i + 1) % kFolders);
        tree += "n" + std::to_string(i) + "/{a/@" + next + " f:1 b/@" + next + "} ";
    }
    FakeFileSystem fs;
    fs.AddRoot("/p", tree);
    fs.AddRoot("/s", "");
    const Outcome outcome = CompareFakes(fs);
    EXPECT_LE(fs.ListCalls(), 5 * kFolders);
    EXPECT_EQ(outcome.result.differences.size(), static_cast<std::size_t>(kFolders));
    std::size_t cycles = 0, again = 0;
    for (const ListingFailure& failure : outcome.failures) {
        EXPECT_EQ(failure.error, ELOOP);
        cycles += failure.kind == FailureKind::FolderCycle;
        again += failure.kind == FailureKind::AlreadyEntered;
    }
    EXPECT_EQ(cycles + again, outcome.failures.size());
    EXPECT_GT(cycles, 0u);
    EXPECT_GT(again, 0u);
    EXPECT_EQ(fs.OpenNow(), 0);
}

// A generated tree written twice, the second time with changes: sizes that differ, entries
// left out (a folder left out makes one on one side only), links (below links too, and back
// up), folders that cannot be listed and entries that cannot be examined.
class LinkedTrees {
public:
    explicit LinkedTrees(std::uint32_t seed) : random_(seed) { root_ = Folder("", 4, true); }

    std::string Text(bool changed) const { return Write(root_, changed); }

private:
    struct Node {
        std::string name, text;  // text: what follows the name, unchanged
        std::string changedText;
        bool dropped = false;
        std::vector<Node> children;
        bool folder = false;
    };

    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    // `kept`: the folder is in both trees, so links may lead there.
    std::vector<Node> Folder(const std::string& at, int depth, bool kept) {
        std::vector<Node> nodes;
        for (std::size_t i = 0, count = 3 + Pick(6); i < count; ++i) {
            Node node;
            node.name = "e" + std::to_string(i);
            node.dropped = Pick(12) == 0;
            // The first two are folders: a tree of a few hundred folders at least.
            const std::size_t kind = i < 2 ? 23 : Pick(24);
            if (kind == 0) {
                node.text = "/^";  // back to the root: a cycle
            } else if (kind == 1) {
                node.text = "/!13";
            } else if (kind == 2) {
                node.text = ":!5";
            } else if (kind <= 4 && !folders_.empty()) {
                node.text = "/@" + folders_[Pick(folders_.size())];
            } else if ((kind < 15 || kind == 23) && depth > 0) {
                if (kept && !node.dropped) {
                    folders_.push_back(at + node.name);
                }
                node.folder = true;
                node.children = Folder(at + node.name + "/", depth - 1, kept && !node.dropped);
            } else {
                const std::size_t size = Pick(9);
                node.text = ":" + std::to_string(size);
                node.changedText = Pick(6) == 0 ? ":" + std::to_string(size + 1) : node.text;
            }
            nodes.push_back(std::move(node));
        }
        return nodes;
    }

    static std::string Write(const std::vector<Node>& nodes, bool changed) {
        std::string text;
        for (const Node& node : nodes) {
            if (changed && node.dropped) {
                continue;
            }
            text += node.name;
            if (node.folder) {
                text += "/{" + Write(node.children, changed) + "}";
            } else {
                text += changed && !node.changedText.empty() ? node.changedText : node.text;
            }
            text += " ";
        }
        return text;
    }

    std::mt19937 random_;
    std::vector<std::string> folders_;
    std::vector<Node> root_;
};

// What a walk on one thread that reads nothing ahead finds in /p and /s holding these trees;
// it leaves nothing open.
Outcome OneThreadAnswer(const std::string& primary, const std::string& secondary) {
    FakeFileSystem fs;
    fs.AddRoot("/p", primary);
    fs.AddRoot("/s", secondary);
    CompareOptions one;
    one.readAhead.threads = 0;
    Outcome outcome = CompareFakes(fs, "/p", "/s", {}, one);
    EXPECT_EQ(fs.OpenNow(), 0);
    return outcome;
}

// Where a folder costs little (a warm local disk) a helper thread takes whole subtrees: folder
// pairs, and folders on one side only to count. Links, below links too and back up, folders
// that cannot be listed and entries that cannot be examined give the answer and the failures
// of a walk on one thread, at every open-folder limit (folder pairs are handed over only with
// room for their folders), with nothing left open or used once closed.
TEST(CompareFolders, SubtreesOnAHelperGiveTheOneThreadAnswer) {
    std::size_t runs = 0, runsHelped = 0;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        const LinkedTrees trees(seed);
        const std::string primary = trees.Text(false);
        const std::string secondary = seed % 4 ? trees.Text(true) : "";
        const Outcome expected = OneThreadAnswer(primary, secondary);
        for (const std::size_t limit : {16u, 64u, 300u}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", limit " + std::to_string(limit));
            FakeFileSystem shared;
            shared.AddRoot("/p", primary);
            shared.AddRoot("/s", secondary);
            shared.descriptorLimit = 2 * (limit + 2);
            // Listings that take a while, as the kernel's do: the helper gets to start and run
            // beside the walk, also where starting a thread is slow (wine).
            shared.listingWorks = std::chrono::microseconds(20);
            CompareOptions options;
            options.openFolderLimit = limit;
            options.readAhead.threads = 1;
            options.readAhead.folders = 1;  // the pool's own thread lists next to nothing
            const Outcome outcome = CompareFakes(shared, "/p", "/s", {}, options);
            EXPECT_EQ(shared.DeadHandleUses(), 0);
            EXPECT_EQ(shared.OpenNow(), 0);
            ASSERT_EQ(Failures(outcome.failures), Failures(expected.failures));
            ASSERT_EQ(Pairs(outcome.result), Pairs(expected.result));
            ASSERT_EQ(outcome.result.primaryFileCount, expected.result.primaryFileCount);
            ASSERT_EQ(outcome.result.secondaryFileCount, expected.result.secondaryFileCount);
            ++runs;
            const int elsewhere =
                shared.ListCalls() - shared.ListCallsOn(std::this_thread::get_id());
            runsHelped += elsewhere > shared.ListCalls() / 10 ? 1 : 0;
        }
    }
    // Most runs must have handed subtrees over, or the test shows nothing.
    EXPECT_GT(runsHelped, runs / 2);
}

// The files of a large folder pair are examined half on the helper, half by the walk: sizes,
// entries that cannot be examined or whose size cannot be found, links among the files, as on
// one thread.
TEST(CompareFolders, ALargeFolderPairIsExaminedOnTwoThreads) {
    std::string primary = "real/{x:1} big/{", secondary = "real/{x:1} big/{";
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "f" + std::to_string(i);
        primary += name + (i % 997 == 0 ? ":!5 " : i % 991 == 0 ? ":%5 " : ":1 ");
        secondary += name + (i % 13 == 0 ? ":2 " : i % 983 == 0 ? ":!5 " : ":1 ");
    }
    primary += "link/@real}";
    secondary += "link:1}";
    const Outcome expected = OneThreadAnswer(primary, secondary);
    for (int run = 0; run < 5; ++run) {
        FakeFileSystem shared;
        shared.AddRoot("/p", primary);
        shared.AddRoot("/s", secondary);
        CompareOptions options;
        options.openFolderLimit = 300;
        options.readAhead.threads = 1;
        const Outcome outcome = CompareFakes(shared, "/p", "/s", {}, options);
        ASSERT_EQ(Pairs(outcome.result), Pairs(expected.result));
        ASSERT_EQ(Failures(outcome.failures), Failures(expected.failures));
        ASSERT_EQ(outcome.result.primaryFileCount, expected.result.primaryFileCount);
        ASSERT_EQ(outcome.result.secondaryFileCount, expected.result.secondaryFileCount);
        EXPECT_EQ(shared.OpenNow(), 0);
        // Each file facing a file once, failures twice at most.
        EXPECT_LE(shared.ExamineCalls(), 20000 + 40);
    }
}

// An entry that cannot be examined is reported with its own path, in listing order, and left
// out: it is never a file of size 0 facing the other side.
TEST(CompareFolders, UnexaminableEntryIsReportedAndLeftOut) {
    FakeFileSystem fs;
    fs.AddRoot("/p", "d/{x:!5 y:0 e/!13 z:!13} w:!5");
    fs.AddRoot("/s", "d/{x:0 y:0 z/{k:1}} w:0");
    const Outcome outcome = CompareFakes(fs);
    EXPECT_EQ(Pairs(outcome.result), "RD0 d/e | LF d/x | LD1 d/z | LF w");
    EXPECT_EQ(outcome.result.primaryFileCount, 1);
    EXPECT_EQ(Failures(outcome.failures),
              "/p/w 5 examine | /p/d/x 5 examine | /p/d/z 13 examine | /p/d/e 13");
}

// Memory running out anywhere on either side: the run throws std::bad_alloc with no folder
// left open, and tells how far it got: the differences found until then, as the run without
// the fault gives them.
TEST(CompareFolders, OutOfMemoryInEitherScanIsThrownWithNothingLeftOpen) {
    struct Case {
        Operation operation;
        std::string_view name;
    };
    const Case cases[] = {
        {Operation::OpenChild, "b"},   // Primary, with a failure already met
        {Operation::Examine, "e"},     // Primary, inside the root's listing
        {Operation::OpenRoot, "/s"},   // Secondary, before it starts
        {Operation::ListEntry, "s3"},  // Secondary, deep inside a listing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        FakeFileSystem fs;
        fs.AddRoot("/p", "x/!13 a/{b/{c:1} d:2} e:3");
        fs.AddRoot("/s", "s1/{s2/{s3:1}} s4:2");
        FaultyFileSystem faulty(fs, [&](Operation operation, std::string_view name) -> int {
            if (operation == c.operation && name == c.name) {
                throw std::bad_alloc();
            }
            return 0;
        });
        const ComparisonResult whole = CompareFolders("/p", "/s", kDefaultIgnore, {}, fs);
        for (const std::size_t limit : {1u, 0u}) {
            ComparisonResult result;
            std::vector<ListingFailure> failures;
            CompareOptions options;
            options.openFolderLimit = limit;
            EXPECT_THROW(CompareFolders(
                             result, "/p", "/s", kDefaultIgnore,
                             [&](const ListingFailure& failure) { failures.push_back(failure); },
                             faulty, options),
                         std::bad_alloc);
            EXPECT_EQ(fs.OpenNow(), 0);
            ASSERT_LE(result.differences.size(), whole.differences.size());
            EXPECT_TRUE(std::equal(result.differences.begin(), result.differences.end(),
                                   whole.differences.begin()));
            if (c.name == "b") {
                EXPECT_EQ(Pairs(result), "RD0 x");
                EXPECT_EQ(Failures(failures), "/p/x 13");
                EXPECT_EQ(result.primaryFileCount, 2u);  // e and d: listed before b
            }
        }
    }
}

TEST(CompareFolders, SameTreeAsBothRoots) {
    FakeFileSystem fs;
    fs.AddRoot("/p", kExamplePrimary);
    const Outcome outcome = CompareFakes(fs, "/p", "/p");
    EXPECT_EQ(Pairs(outcome.result), "");
    EXPECT_EQ(outcome.result.primaryFileCount, outcome.result.secondaryFileCount);
}

// A deep tree with a folder beside every level: climbing back up must reopen folders that
// were closed to stay under the limit, and every listing must still be right.
std::string DeepWithSiblings(int depth) {
    std::string text;
    for (int level = 0; level < depth; ++level) {
        text += "d/{f" + std::to_string(level) + ":" + std::to_string(level) + " ";
    }
    text += "bottom:1";
    for (int level = depth - 1; level >= 0; --level) {
        text += "} side" + std::to_string(level) + "/{g:" + std::to_string(level) + "}";
    }
    return text;
}

TEST(CompareFolders, DescriptorLimitHoldsAndReopenedFoldersListTheSame) {
    for (const bool readAhead : {false, true}) {
        for (std::size_t limit : {1u, 2u, 3u, 8u, 24u}) {
            SCOPED_TRACE("open folder limit " + std::to_string(limit) +
                         (readAhead ? ", read ahead" : ""));
            FakeFileSystem fs;
            fs.AddRoot("/p", DeepWithSiblings(40));
            fs.AddRoot("/s", "d/{d/{d/{x:1}}}");
            CompareOptions options;
            options.openFolderLimit = limit;
            options.readAhead.always = readAhead;
            options.readAhead.threads = readAhead ? 3 : 0;
            const Outcome outcome = CompareFakes(fs, "/p", "/s", kDefaultIgnore, options);
            ExpectSameAsLiteral(fs, outcome);
            EXPECT_EQ(fs.OpenNow(), 0);
            // Two scans run at once; each may pass its limit by one while it opens the next
            // level. Folders read ahead come out of the limit.
            EXPECT_LE(fs.MostOpen(), static_cast<int>(2 * (limit + 1)));
        }
    }
}

// Both sides are listed ahead of the walk. On a local disk the Secondary side is listed with
// sizes and the walk examines just the Primary files that face files; where requests wait, the
// files of both sides are examined ahead, many at once, each once. The walk waits, at its first
// Primary subfolder, for a listing off its thread: where there is none to come, the wait ends
// after half a minute and fails.
TEST(CompareFolders, PrimaryListedAheadWithSizesOnlyWhereRequestsWait) {
    for (const bool requestsWait : {false, true}) {
        SCOPED_TRACE(requestsWait ? "requests wait" : "local");
        FakeFileSystem fs;
        fs.requestsWait = requestsWait;
        std::string tree;
        for (int i = 0; i < 40; ++i) {
            tree += "d" + std::to_string(i) + "/{f:1} ";
        }
        fs.AddRoot("/p", tree);
        fs.AddRoot("/s", tree);
        const FolderId primaryRoot = fs.FindFolder("/p")->id;
        const auto walkThread = std::this_thread::get_id();
        std::mutex mutex;
        std::condition_variable listed;
        bool primaryListedElsewhere = false;
        bool waited = false;
        FaultyFileSystem watched(
            fs, [&](Operation operation, const FolderId& folder, std::string_view) {
                if (operation != Operation::List || folder == primaryRoot) {
                    return 0;
                }
                bool primary = false;
                for (int i = 0; i < 40; ++i) {
                    primary = primary || fs.FindFolder("/p/d" + std::to_string(i))->id == folder;
                }
                std::unique_lock lock(mutex);
                if (primary && std::this_thread::get_id() != walkThread) {
                    primaryListedElsewhere = true;
                    listed.notify_all();
                } else if (primary && !waited) {
                    waited = true;
                    listed.wait_for(lock, std::chrono::seconds(30),
                                    [&] { return primaryListedElsewhere; });
                }
                return 0;
            });
        EXPECT_EQ(Pairs(CompareFolders("/p", "/s", kDefaultIgnore, {}, watched)), "");
        EXPECT_TRUE(primaryListedElsewhere);
        EXPECT_EQ(fs.ExamineCalls(), requestsWait ? 80 : 40);
        EXPECT_EQ(fs.OpenNow(), 0);
    }
}

// A local disk whose listings wait for it gets many listings at once; a warm one keeps to the
// walk and one thread, reading ahead or taking subtrees (with room for them). The answer is the
// same, and no file is examined twice.
TEST(CompareFolders, ManyListingsAtOnceOnlyWhenListingsWaitForTheDisk) {
    for (const bool cold : {false, true}) {
        for (const std::size_t limit : {0u, 300u}) {
            SCOPED_TRACE(std::string(cold ? "cold" : "warm") + ", limit " + std::to_string(limit));
            FakeFileSystem fs;
            fs.coldDisk = cold;
            std::string primary, secondary;
            // Folders in folders: once the disk is seen to wait, the folders listed after that
            // have their subfolders read ahead.
            const std::string empty = "s0/{} s1/{} s2/{} s3/{}";
            for (int i = 0; i < 40; ++i) {
                const std::string folder = "d" + std::to_string(i) + "/{f:1 g:2 " + empty + "} ";
                primary += folder;
                secondary += i == 7 ? "d7/{f:1 g:3 " + empty + "} " : folder;
            }
            fs.AddRoot("/p", primary);
            fs.AddRoot("/s", secondary);
            CompareOptions options;
            options.openFolderLimit = limit;
            EXPECT_EQ(Pairs(CompareFolders("/p", "/s", kDefaultIgnore, {}, fs, options)),
                      "RS d7/g");
            if (cold) {
                EXPECT_GT(fs.MostListsAtOnce(), 2);
                EXPECT_LE(fs.ExamineCalls(), 160);
            } else {
                EXPECT_LE(fs.MostListsAtOnce(), 2);
                // Read ahead, the Secondary side comes with sizes; taken as subtrees, both sides
                // are examined where files face files.
                EXPECT_EQ(fs.ExamineCalls(), limit == 0 ? 80 : 160);
            }
            EXPECT_EQ(fs.OpenNow(), 0);
            EXPECT_EQ(fs.DeadHandleUses(), 0);
        }
    }
}

// A cache that lacked only the first folders grows the pool, and the pool goes back to one
// thread beside the walk once listings stop reading from the disk: many threads over a warm
// tree take twice as long as one.
TEST(CompareFolders, BackToOneListingThreadOnceTheDiskNoLongerWaits) {
    FakeFileSystem fs;
    fs.coldDisk = true;
    fs.coldListings = 100;
    fs.warmListingTakes = std::chrono::microseconds(100);
    fs.lateFrom = 2500;
    std::string tree;
    for (int i = 0; i < 1500; ++i) {
        tree += "d" + std::to_string(i) + "/{f:1 g:2} ";
    }
    fs.AddRoot("/p", tree);
    fs.AddRoot("/s", tree + "e:1");
    EXPECT_EQ(Pairs(CompareFolders("/p", "/s", kDefaultIgnore, {}, fs)), "LF e");
    EXPECT_GT(fs.MostListsAtOnce(), 2);
    EXPECT_LE(fs.MostLateListsAtOnce(), 2);
    EXPECT_GT(fs.ListCalls(), 2900);
    EXPECT_EQ(fs.OpenNow(), 0);
}

// A folder that is one of its own ancestors without a link (a bind mount): read ahead, its
// subfolders are too, by folders opened inside it; none of that outlives the refusal.
TEST(CompareFolders, FolderCycleWithoutLinksUnderReadAhead) {
    FakeFileSystem fs;
    fs.AddRoot("/p", "a/{f:1 inner/{b/{c/{g:2}} d/{h:3}} e/{i:4}}");
    fs.AddRoot("/s", "a/{f:1}");
    fs.FindFolder("/p/a/inner")->id = fs.FindFolder("/p/a")->id;
    const std::string eloop = std::to_string(ELOOP);
    for (const std::size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        CompareOptions options;
        options.readAhead.always = true;
        options.readAhead.threads = threads;
        const Outcome outcome = CompareFakes(fs, "/p", "/s", kDefaultIgnore, options);
        EXPECT_EQ(Pairs(outcome.result), "RD0 a/inner | RD1 a/e");
        EXPECT_EQ(Failures(outcome.failures), "/p/a/inner " + eloop + " cycle");
        EXPECT_EQ(fs.OpenNow(), 0);
    }
}

// Without a limit of their own, the two scans share the file system's between them.
TEST(CompareFolders, ScansShareTheFileSystemsOpenFolderLimit) {
    for (const std::size_t limit : {2u, 5u, 16u}) {
        SCOPED_TRACE("file system allows " + std::to_string(limit));
        FakeFileSystem fs;
        fs.openFolderLimit = limit;
        fs.AddRoot("/p", DeepWithSiblings(40));
        fs.AddRoot("/s", DeepWithSiblings(30));
        const Outcome outcome = CompareFakes(fs);
        ExpectSameAsLiteral(fs, outcome);
        EXPECT_LE(fs.MostOpen(), static_cast<int>(std::max<std::size_t>(limit, 4)));
    }
}

TEST(CompareFolders, TenThousandLevelsDeep) {
    constexpr int kDepth = 10000;
    std::string primary, secondary;
    for (int level = 0; level < kDepth; ++level) {
        primary += "d/{";
        secondary += "d/{";
    }
    primary += "f:1" + std::string(kDepth, '}');
    secondary += "f:2" + std::string(kDepth, '}');
    FakeFileSystem fs;
    fs.AddRoot("/p", primary);
    fs.AddRoot("/s", secondary);
    const Outcome outcome = CompareFakes(fs);
    std::string path;
    for (int level = 0; level < kDepth; ++level) {
        path += "d/";
    }
    ASSERT_EQ(outcome.result.differences.size(), 1u);
    EXPECT_EQ(Pairs({outcome.result.differences[0]}), "RS " + path + "f");
    EXPECT_TRUE(outcome.failures.empty());

    fs.AddRoot("/empty", "");
    const Outcome missing = CompareFakes(fs, "/p", "/empty");
    EXPECT_EQ(Pairs(missing.result), "RD1 d");
}

TEST(CompareFolders, FolderOfOneHundredThousandEntries) {
    constexpr int kEntries = 100000;
    FakeFileSystem fs;
    auto primary = fs.NewFolder();
    auto secondary = fs.NewFolder();
    for (int i = 0; i < kEntries; ++i) {
        primary->entries.emplace_back("n" + std::to_string(i), false, 5);
    }
    // The Secondary side lists them backwards, lacks every 1000th and has every 1000th + 1
    // at another size, plus one entry of its own.
    for (int i = kEntries - 1; i >= 0; --i) {
        if (i % 1000 != 0) {
            secondary->entries.emplace_back("n" + std::to_string(i), false, i % 1000 == 1 ? 6 : 5);
        }
    }
    secondary->entries.emplace_back("extra", false, 1);
    fs.AddRoot("/p", std::move(primary));
    fs.AddRoot("/s", std::move(secondary));

    const Outcome outcome = CompareFakes(fs);
    ASSERT_EQ(outcome.result.differences.size(), 201u);
    for (int k = 0; k < 100; ++k) {
        EXPECT_EQ(Pairs({outcome.result.differences[2 * k]}), "RF n" + std::to_string(k * 1000));
        EXPECT_EQ(Pairs({outcome.result.differences[2 * k + 1]}),
                  "RS n" + std::to_string(k * 1000 + 1));
    }
    EXPECT_EQ(Pairs({outcome.result.differences.back()}), "LF extra");
}

}  // namespace
}  // namespace parvex::test

namespace parvex::test {
namespace {

// Contents are compared only when asked, only for files of one size, and a difference takes
// the place a size difference would have; a file that cannot be read is a failure, never a
// difference nor a match.
TEST(CompareFolders, ContentsOfSameSizeFilesWhenAsked) {
    FakeFileSystem fs;
    fs.AddRoot("/p", "a:10#x b:10 c:5#y d/{e:3#z f:4?5 g:2~} h:7#k");
    fs.AddRoot("/s", "h:7#k d/{g:2 f:4 e:3#q} c:6 b:10 a:10#w");
    EXPECT_EQ(Pairs(CompareFakes(fs).result), "RS c");
    EXPECT_EQ(fs.CompareCalls(), 0);

    // Where reads wait, a folder's pairs are compared at once, on other threads too: the walk
    // waits at its first comparison until another thread has made one (half a minute at most).
    for (const bool requestsWait : {false, true}) {
        SCOPED_TRACE(requestsWait ? "requests wait" : "local");
        fs.requestsWait = requestsWait;
        const auto walkThread = std::this_thread::get_id();
        std::mutex mutex;
        std::condition_variable compared;
        bool elsewhere = false, waited = false;
        FaultyFileSystem watched(fs, [&](Operation operation, std::string_view) {
            if (operation != Operation::CompareFiles) {
                return 0;
            }
            std::unique_lock lock(mutex);
            if (std::this_thread::get_id() != walkThread) {
                elsewhere = true;
                compared.notify_all();
            } else if (requestsWait && !waited) {
                waited = true;
                compared.wait_for(lock, std::chrono::seconds(30), [&] { return elsewhere; });
            }
            return 0;
        });
        CompareOptions options;
        options.compareContents = true;
        RunProgress progress;
        options.progress = &progress;
        std::vector<ListingFailure> failures;
        const ComparisonResult result = CompareFolders(
            "/p", "/s", kDefaultIgnore, [&](const ListingFailure& f) { failures.push_back(f); },
            watched, options);
        EXPECT_EQ(Pairs(result), "RC a | RS c | RC d/e");
        EXPECT_EQ(Failures(failures),
                  "/p/d/f 5 read | /p/d/g " + std::to_string(kChangedWhileRead) + " read");
        EXPECT_EQ(result.differences[0].primarySize, 10u);
        EXPECT_EQ(result.differences[0].secondarySize, 10u);
        EXPECT_EQ(progress.ContentTotal(), 10u + 10 + 3 + 4 + 2 + 7);
        EXPECT_EQ(progress.ContentCompared(), progress.ContentTotal());
        EXPECT_EQ(elsewhere, requestsWait);
        EXPECT_EQ(fs.OpenNow(), 0);
    }
}

// The answer does not depend on whether a side was read ahead, nor on which side a failure
// lies: a file whose size cannot be found is a file on one side only, and a failure only where
// its size is needed; each side's failures come in that side's listing order; a folder that
// cannot be reopened is one failure, however many of its pairs needed it.
TEST(CompareFolders, OneAnswerWhateverReadsAhead) {
    FakeFileSystem fs;
    fs.AddRoot("/p", "d/{y:%5 a:1 x:10 b:10} q/{sub/{z:1} m:2 n:2 o:2}");
    fs.AddRoot("/s", "d/{b:10?5 s:%5 y:1 a:1 x:10?5} t:%5 q/{sub/{z:1} m:2 n:2 o:2}");
    for (const std::size_t threads : {0, 1, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        CompareOptions options;
        options.compareContents = true;
        options.readAhead.threads = threads;
        options.readAhead.always = true;
        const Outcome outcome = CompareFakes(fs, "/p", "/s", {}, options);
        EXPECT_EQ(Pairs(outcome.result), "LF d/s | LF d/y | LF t");
        EXPECT_EQ(Failures(outcome.failures), "/p/d/y 5 examine | /s/d/b 5 read | /s/d/x 5 read");
        EXPECT_EQ(fs.OpenNow(), 0);
    }

    int reopenedQ = 0;
    const FolderId primaryRoot = fs.FindRoot("/p")->id;
    FaultyFileSystem goneQ(
        fs, [&](Operation operation, const FolderId& folder, std::string_view name) {
            // /p/q cannot be reopened once the walk has left it for its subfolder.
            const bool reopening =
                operation == Operation::OpenChild &&
                (name == ".." || (folder == primaryRoot && name == "q" && ++reopenedQ > 1));
            return reopening ? ENOENT : 0;
        });
    CompareOptions options;
    options.compareContents = true;
    options.openFolderLimit = 1;  // /p/q is closed while the walk is in /p/q/sub
    options.readAhead.threads = 0;
    std::vector<ListingFailure> failures;
    CompareFolders(
        "/p", "/s", {}, [&](const ListingFailure& f) { failures.push_back(f); }, goneQ, options);
    EXPECT_EQ(Failures(failures), "/p/d/y 5 examine | /p/q 2 | /s/d/b 5 read | /s/d/x 5 read");
}

// A folder whose counterpart is empty has its subfolders read ahead before they are counted,
// where many threads list; past a bound its entries go on as they come. Either way the
// entries, their order and the failures are those of a walk that reads nothing ahead. (A root
// is never read ahead: its listing is the one held.)
TEST(CompareFolders, FolderFacingAnEmptyOneReportsTheSameHeldOrHandedOn) {
    std::string primary = "early/{x:1 deep/{y:2 shut/!13}} bad:!5 ";
    for (int i = 0; i < 20000; ++i) {
        primary += "n" + std::to_string(i) + ":5 ";  // far more than is held
    }
    primary += "late/{z:3 w/{v:4}} odd:!5";
    FakeFileSystem fs;
    fs.AddRoot("/p", primary);
    fs.AddRoot("/s", "");
    std::string firstPairs;
    for (const std::size_t threads : {0, 1, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        CompareOptions options;
        options.readAhead.threads = threads;
        options.readAhead.always = threads > 0;
        const Outcome outcome = CompareFakes(fs, "/p", "/s", {}, options);
        const std::string pairs = Pairs(outcome.result);
        EXPECT_TRUE(pairs.starts_with("RD2 early | RF n0 | RF n1 | ")) << pairs;
        EXPECT_TRUE(pairs.ends_with("RF n19999 | RD2 late")) << pairs;
        if (threads == 0) {
            firstPairs = pairs;
        }
        EXPECT_EQ(pairs, firstPairs);
        EXPECT_EQ(Failures(outcome.failures),
                  "/p/bad 5 examine | /p/odd 5 examine | /p/early/deep/shut 13");
        EXPECT_EQ(fs.OpenNow(), 0);
    }
}

// A stop takes effect inside a listing, not after it: in a folder of a million files the
// rest of the listing would take seconds. Both ways: a folder held to be matched, and one
// reported as it is listed.
TEST(CompareFolders, StopEndsAListingWithinItsEntries) {
    struct Case {
        const char* name;
        const char* primary;  // the large folder's place, and what it faces
        const char* secondary;
        std::size_t threads;
    };
    const Case cases[] = {
        {"held", "", "n1:5", 0},
        {"reported as listed", "", "", 0},
        {"read ahead", "big/{n1:5}", "big/", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem fs;
        FakeFolder& primary = fs.AddRoot("/p", c.primary);
        FakeFolder& secondary = fs.AddRoot("/s", c.secondary);
        FakeFolder& large = c.threads == 0 ? primary : *secondary.Find("big")->folder;
        for (int i = 0; i < 100000; ++i) {
            large.entries.emplace_back("n" + std::to_string(i), false, 5);
        }
        RunProgress progress;
        std::atomic<int> entries = 0;
        FaultyFileSystem stopping(fs, [&](Operation operation, std::string_view) {
            if (operation == Operation::ListEntry && ++entries == 10) {
                progress.Cancel();
            }
            return 0;
        });
        CompareOptions options;
        options.progress = &progress;
        options.readAhead.threads = c.threads;
        options.readAhead.always = c.threads > 0;
        EXPECT_THROW(CompareFolders("/p", "/s", kDefaultIgnore, {}, stopping, options),
                     ComparisonCancelled);
        EXPECT_LE(entries, 12);
        EXPECT_EQ(fs.OpenNow(), 0);
    }
}

TEST(RootNesting, FindsWhichRootLiesInsideTheOther) {
    struct Case {
        const char* primary;
        const char* secondary;
        std::optional<RootNesting> expected;
    };
    const Case cases[] = {
        {"/photos", "/photos/backup", RootNesting{true, "backup"}},
        {"/photos/2024/backup", "/photos", RootNesting{false, "2024/backup"}},
        {"/", "/mnt/usb", RootNesting{true, "mnt/usb"}},
        {"/photos/", "/photos/a/b/", RootNesting{true, "a/b"}},
        {"/photos", "/photos", std::nullopt},
        {"/photos", "/photos-backup", std::nullopt},  // a common prefix is not a folder
        {"/a/photos", "/b/photos", std::nullopt},
    };
    for (Case c : cases) {
        if (c.expected) {
            c.expected->innerPath = Native(c.expected->innerPath);
        }
        EXPECT_EQ(FindNesting(Native(c.primary), Native(c.secondary)), c.expected)
            << c.primary << " " << c.secondary;
    }
}

// The inner root is left out of the outer tree's scan: neither a missing folder nor content.
TEST(RootNesting, TheInnerRootIsLeftOutOfTheOuterScan) {
    FakeFileSystem fs;
    fs.AddRoot("/p", "a:1 d/{backup/{a:1 b:2} c:3} backup:9");
    for (const bool secondaryInside : {true, false}) {
        CompareOptions options;
        options.nesting = RootNesting{secondaryInside, Native("d/backup")};
        const std::string outer = "/p", inner = "/p/d/backup";
        const ComparisonResult result =
            CompareFolders(secondaryInside ? outer : inner, secondaryInside ? inner : outer,
                           kDefaultIgnore, {}, fs, options);
        EXPECT_EQ(Pairs(result),
                  secondaryInside ? "RD1 d | RF backup | LF b" : "RF b | LD1 d | LF backup");
    }
}

}  // namespace
}  // namespace parvex::test
