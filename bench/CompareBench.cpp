// The comparison alone, on trees already in memory: it must stay a small part of a run.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Compare.h"

namespace {

using parvex::FolderTree;

// Nested form of a tree, grown and perturbed by recursion before Build flattens it into a
// FolderTree. Folders carry size 0, and the root's name is empty.
struct Entry {
    std::string name;
    bool isFolder;
    std::uint64_t size;
    std::vector<Entry> children;
};

// A realistic tree: 10 to 60 entries a folder, about 15 % folders, six levels at most.
void Grow(Entry& folder, std::mt19937_64& random, std::size_t& budget, int depth) {
    std::uniform_int_distribution<int> count(10, 60);
    for (int i = count(random); i > 0 && budget > 0; --i, --budget) {
        // At depth 6 only files are made, which ends the recursion even with budget left.
        const bool isFolder = depth < 6 && random() % 100 < (depth < 2 ? 30u : 15u);
        folder.children.push_back(
            {"entry-" + std::to_string(random() % 1000000) + "-" + std::to_string(budget),
             isFolder,
             isFolder ? 0 : random() % 100000,
             {}});
    }
    // Folders are filled depth first, after their siblings exist. Once the budget is 0, the later
    // ones stay empty.
    for (Entry& child : folder.children) {
        if (child.isFolder && budget > 0) {
            Grow(child, random, budget, depth + 1);
        }
    }
}

// About 1 % of the files dropped and 1 % resized.
Entry Perturbed(const Entry& original, std::mt19937_64& random) {
    Entry copy{original.name, original.isFolder, original.size, {}};
    for (const Entry& child : original.children) {
        // The draw covers folders too, and a dropped folder takes everything below it along.
        if (random() % 100 == 0) {
            continue;
        }
        copy.children.push_back(Perturbed(child, random));
        if (!child.isFolder && random() % 100 == 0) {
            copy.children.back().size += 1;
        }
    }
    return copy;
}

// Appends each folder's entries as one block, as the scan does; returns the file count.
std::uint64_t Build(FolderTree& tree, const Entry& folder, parvex::Chain& chain) {
    // Taken before the appends: with 5 nodes in the tree and 3 children, first is 5 and they sit
    // at 5, 6 and 7. Recursing inside the append loop would put grandchildren in between.
    chain.first = tree.NodeCount();
    chain.count = static_cast<std::uint32_t>(folder.children.size());
    for (const Entry& child : folder.children) {
        tree.Append(child.name, child.isFolder, child.size);
    }
    std::uint64_t files = 0;
    for (std::uint32_t i = 0; i < chain.count; ++i) {
        const Entry& child = folder.children[i];
        if (child.isFolder) {
            parvex::Chain inner;
            const std::uint64_t below = Build(tree, child, inner);
            tree[chain.first + i].SetChildren(inner);
            files += below;
        } else {
            ++files;
        }
    }
    return files;
}

void BM_CompareTrees(benchmark::State& state) {
    // A fixed seed gives the same trees on every run, so timings stay comparable.
    std::mt19937_64 random(42);
    Entry root{"", true, 0, {}};
    std::size_t budget = static_cast<std::size_t>(state.range(0));
    Grow(root, random, budget, 0);
    const Entry other = Perturbed(root, random);
    FolderTree primary, secondary;
    Build(primary, root, primary.root);
    Build(secondary, other, secondary.root);

    std::size_t pairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The same trees serve every iteration, so marks left in the secondary are cleared off the
        // clock.
        for (std::uint32_t i = 0; i < secondary.NodeCount(); ++i) {
            secondary[i].matched = 0;
            secondary[i].settled = 0;
        }
        std::vector<parvex::Difference> differences;
        state.ResumeTiming();
        parvex::CompareTrees(differences, primary, secondary);
        pairs = differences.size();
        benchmark::DoNotOptimize(differences);
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    // Inverted rate, in seconds per entry of both trees: 10 ms over 200,000 entries gives 5e-8, or
    // 50 ns.
    state.counters["ns/entry"] = benchmark::Counter(
        static_cast<double>(primary.NodeCount() + secondary.NodeCount()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompareTrees)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
