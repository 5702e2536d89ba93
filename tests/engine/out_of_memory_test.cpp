// Memory running out at any allocation of a comparison, on the walk's thread or a read-ahead
// thread, the read-ahead's own bookkeeping included: the run ends with std::bad_alloc (or, where
// only a thread could not be started, completes with the same answer), nothing is left open,
// no handle is used after it was closed, and the differences found until then are those of the
// whole run. And the most a run holds at once. Its own executable: it replaces the program's
// operator new.

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Compare.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/Pairs.h"

namespace {

// How many more allocations succeed; below zero, all do. With `sticky`, every allocation
// after the first failure fails too, as at a memory limit; else only that one.
std::atomic<long> allowed = -1;
std::atomic<bool> sticky = false;
std::atomic<long> made = 0;
// Bytes allocated through operator new and not yet freed, and the most there were.
std::atomic<std::size_t> live = 0, peak = 0;

void Count(void* memory) {
    const std::size_t now = live += malloc_usable_size(memory);
    for (std::size_t most = peak; now > most && !peak.compare_exchange_weak(most, now);) {
    }
}
void Release(void* memory) {
    live -= malloc_usable_size(memory);
    std::free(memory);
}

void* Allocate(std::size_t size) {
    made.fetch_add(1, std::memory_order_relaxed);
    long left = allowed.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0) {
            if (!sticky) {
                allowed = -1;
            }
            throw std::bad_alloc();
        }
        if (allowed.compare_exchange_weak(left, left - 1)) {
            break;
        }
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        Count(memory);
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

// The replacements pair malloc with free themselves; the compiler, seeing delete call free
// on what new returned, would take it for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    Release(memory);
}
void operator delete[](void* memory) noexcept {
    Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    Release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    Release(memory);
}

namespace parvex::test {
namespace {

TEST(CompareFoldersOutOfMemory, AtEveryAllocationWithReadAhead) {
    FakeFileSystem fs;
    fs.AddRoot("/p", "a/{b/{c:1 d:2} e/{f:1}} g/{h/{i:1}} k:3 m/{n:1 o/{p:1}} q/{r:1}");
    fs.AddRoot("/s", "a/{b/{c:1 d:5} e/{f:1 x:1}} g/{h/{j:1}} m/{n:1 o/{p:1}} s/{t/{u:1}} k:3");
    for (const std::size_t threads : {0, 1, 3}) {
        CompareOptions options;
        options.readAhead.threads = threads;
        options.readAhead.always = true;
        options.openFolderLimit = 16;
        made = 0;
        const ComparisonResult whole = CompareFolders(
            "/p", "/s", kDefaultIgnore, [](const ListingFailure&) {}, fs, options);
        const long total = made;
        std::printf("threads %zu: %ld allocations\n", threads, total);
        for (const bool stickyFailure : {true, false}) {
            for (long at = 0; at < total; ++at) {
                SCOPED_TRACE("threads " + std::to_string(threads) + ", allocation " +
                             std::to_string(at) + (stickyFailure ? ", sticky" : ""));
                ComparisonResult result;
                bool thrown = false;
                sticky = stickyFailure;
                allowed = at;
                try {
                    CompareFolders(
                        result, "/p", "/s", kDefaultIgnore, [](const ListingFailure&) {}, fs,
                        options);
                } catch (const std::bad_alloc&) {
                    thrown = true;
                }
                allowed = -1;
                ASSERT_EQ(fs.OpenNow(), 0);
                ASSERT_EQ(fs.DeadHandleUses(), 0);
                ASSERT_LE(result.differences.size(), whole.differences.size());
                ASSERT_TRUE(std::equal(result.differences.begin(), result.differences.end(),
                                       whole.differences.begin()));
                if (!thrown) {
                    ASSERT_EQ(Pairs(result), Pairs(whole));
                }
            }
        }
    }
}

// A folder whose counterpart is empty is reported as it is listed: the read-ahead gives up a
// listing that grows past its share instead of holding it, on either side and however many
// threads read ahead.
TEST(CompareFoldersMemory, AFolderFacingAnEmptyOneIsNeverHeldWhole) {
    constexpr int kFiles = 100000;  // about 4 MiB as a listing
    FakeFileSystem fs;
    std::string big = "big/{";
    for (int i = 0; i < kFiles; ++i) {
        big += "file-" + std::to_string(i) + ".jpg:1 ";
    }
    big += "}";
    fs.AddRoot("/full", big);
    fs.AddRoot("/empty", "big/{}");
    for (const bool many : {false, true}) {
        for (const bool fullFirst : {true, false}) {
            // With room for it, a second thread takes subtrees instead of reading ahead.
            for (const std::size_t limit : {0u, 300u}) {
                SCOPED_TRACE(std::string(many ? "many threads" : "one thread") +
                             (fullFirst ? ", full Primary" : ", full Secondary") + ", limit " +
                             std::to_string(limit));
                CompareOptions options;
                options.readAhead.threads = many ? 4 : 1;
                options.readAhead.always = many;
                options.openFolderLimit = limit;
                ComparisonResult result;
                std::size_t differences = 0;
                const std::size_t before = live;
                peak = before;
                CompareFolders(
                    result, fullFirst ? "/full" : "/empty", fullFirst ? "/empty" : "/full",
                    kDefaultIgnore, [](const ListingFailure&) {},
                    [&](const Difference&) { ++differences; }, fs, options);
                EXPECT_EQ(differences, std::size_t{kFiles});
                EXPECT_LT(peak - before, std::size_t{2} << 20);
                EXPECT_EQ(fs.OpenNow(), 0);
            }
        }
    }
}

// What a walk holds grows with its depth, not with its square: a chain of folders one inside
// the next, with a file at the bottom that differs.
TEST(CompareFoldersMemory, ADeepChainHoldsLittleMoreThanItsPath) {
    constexpr int kDepth = 3000;
    std::string chain;
    for (int i = 0; i < kDepth; ++i) {
        chain += "folder-" + std::to_string(i) + "/{";
    }
    std::string primary = chain + "f:1", secondary = chain + "f:2";
    primary.append(kDepth, '}');
    secondary.append(kDepth, '}');
    FakeFileSystem fs;
    fs.openFolderLimit = 1024;
    fs.AddRoot("/p", primary);
    fs.AddRoot("/s", secondary);
    ComparisonResult result;
    std::size_t differences = 0;
    const std::size_t before = live;
    peak = before;
    CompareFolders(
        result, "/p", "/s", kDefaultIgnore, [](const ListingFailure&) {},
        [&](const Difference&) { ++differences; }, fs, {});
    EXPECT_EQ(differences, 1u);
    EXPECT_LT(peak - before, std::size_t{4} << 20);
    EXPECT_EQ(fs.OpenNow(), 0);
}

}  // namespace
}  // namespace parvex::test
