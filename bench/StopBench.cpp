// How long a stop takes to end a comparison, asked at several points of a run: what Stop, Esc
// and closing the window wait for. On a slow file system most of the run is listings read
// ahead, which must end at once too.
//
//   parvex-stop-bench PRIMARY SECONDARY [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/Timing.h"
#include "engine/Compare.h"
#include "engine/IgnoreSnapshot.h"
#include "platform/fs/SystemFileSystem.h"

using parvex::bench::Median;
using parvex::bench::Seconds;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: parvex-stop-bench PRIMARY SECONDARY [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const std::string primary = argv[1], secondary = argv[2];
    const auto compare = [&](parvex::RunProgress* progress) {
        parvex::CompareOptions options;
        options.progress = progress;
        parvex::CompareFolders(primary, secondary, {parvex::kDefaultIgnoredName}, {},
                               parvex::fs::SystemFileSystem(), options);
    };
    std::vector<double> whole;
    for (int run = 0; run <= runs; ++run) {  // run 0 warms whatever cache there is
        const double seconds = Seconds([&] { compare(nullptr); });
        if (run > 0) {
            whole.push_back(seconds);
        }
    }
    std::vector<double> stops;
    for (const double share : {0.05, 0.2, 0.5, 0.8, 0.95}) {
        parvex::RunProgress progress;
        std::chrono::steady_clock::time_point asked;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(share * Median(whole)));
            asked = std::chrono::steady_clock::now();
            progress.Cancel();
        });
        bool stopped = false;
        try {
            compare(&progress);
        } catch (const parvex::ComparisonCancelled&) {
            stopped = true;
        }
        const auto ended = std::chrono::steady_clock::now();
        stopper.join();
        if (stopped) {
            stops.push_back(std::chrono::duration<double>(ended - asked).count());
        }
    }
    std::printf("run %.3f s (median of %d); %zu stops, slowest %.1f ms, median %.1f ms\n",
                Median(whole), runs, stops.size(),
                stops.empty() ? 0.0 : 1000 * *std::ranges::max_element(stops),
                stops.empty() ? 0.0 : 1000 * Median(stops));
    return 0;
}
