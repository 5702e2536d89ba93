// Times the comparison of file contents (FileSystem::CompareFiles) beside diff -rq and cmp on
// the same data, from the page cache; with --cold, the 256 pairs from the disk beside cat of
// every file of both folders (reading both trees once).
//
//   parvex-content-bench FOLDER [--cold]
//
// Makes two folders of 256 identical files of 4 MiB and one identical pair of 1 GiB in FOLDER,
// and keeps them for next time. --cold drops only these files from the page cache before
// each run, so whatever else the machine caches stays.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "platform/fs/PosixFileSystem.h"

extern char** environ;

namespace {

using parvex::bench::Median;
using parvex::bench::Seconds;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kSmall = 4 * kMiB;
constexpr std::uint64_t kLarge = 1024 * kMiB;
constexpr int kFiles = 256;

// Bytes that differ from block to block, so that nothing on the way can take a shortcut
// (a file system that stores zeros as holes, say).
void WriteFile(const std::string& path, std::uint64_t size, unsigned seed) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) == size) {
        return;  // made by an earlier run
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<unsigned> block(kMiB / sizeof(unsigned));
    for (std::uint64_t done = 0; done < size; done += kMiB) {
        for (unsigned& word : block) {
            seed = seed * 1103515245u + 12345u;
            word = seed;
        }
        if (fd < 0 || write(fd, block.data(), kMiB) != static_cast<ssize_t>(kMiB)) {
            std::perror(path.c_str());
            std::exit(1);
        }
    }
    close(fd);
}

// Runs a program with its arguments, no shell between, its output to `output` when given;
// fails unless it says "same".
void Run(std::vector<std::string> args, const char* output = nullptr) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY, 0);
    }
    pid_t pid;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        std::fprintf(stderr, "%s did not find the files the same\n", argv[0]);
        std::exit(1);
    }
}

// Compares each pair of names, `first`'s first name with `second`'s first name and so on,
// as a comparison run would: both folders opened once.
void CompareAll(const std::string& first, const std::vector<std::string>& firstNames,
                const std::string& second, const std::vector<std::string>& secondNames,
                std::uint64_t size) {
    parvex::FileSystem& files = parvex::fs::SystemFileSystem();
    parvex::OpenFolder a, b;
    if (files.OpenRoot(first, a) != 0 || files.OpenRoot(second, b) != 0) {
        std::fprintf(stderr, "cannot open %s or %s\n", first.c_str(), second.c_str());
        std::exit(1);
    }
    for (std::size_t i = 0; i < firstNames.size(); ++i) {
        const parvex::ContentComparison found =
            files.CompareFiles(a, firstNames[i], b, secondNames[i], size, nullptr);
        if (found.verdict != parvex::ContentVerdict::Same) {
            std::fprintf(stderr, "%s: not the same (error %d)\n", firstNames[i].c_str(),
                         found.error);
            std::exit(1);
        }
    }
    files.Close(a);
    files.Close(b);
}

// Drops the files' pages from the page cache (written back first, or they would stay).
void Evict(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool cold = argc == 3 && std::string(argv[2]) == "--cold";
    if (argc != 2 && !cold) {
        std::fprintf(stderr, "usage: parvex-content-bench FOLDER [--cold]\n");
        return 2;
    }
    const std::string base = argv[1];
    const std::string left = base + "/a", right = base + "/b", large = base + "/large";
    for (const std::string& folder : {base, left, right, large}) {
        mkdir(folder.c_str(), 0755);
    }
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        names.push_back(std::to_string(i) + ".bin");
        WriteFile(left + "/" + names.back(), kSmall, i);
        WriteFile(right + "/" + names.back(), kSmall, i);  // a copy, never a link: both are read
    }
    WriteFile(large + "/a", kLarge, 7);
    WriteFile(large + "/b", kLarge, 7);

    const std::function<void()> parvexSmall = [&] {
        CompareAll(left, names, right, names, kSmall);
    };
    const std::function<void()> diffSmall = [&] { Run({"diff", "-rq", left, right}); };
    const std::function<void()> parvexLarge = [&] {
        CompareAll(large, {"a"}, large, {"b"}, kLarge);
    };
    const std::function<void()> cmpLarge = [&] { Run({"cmp", large + "/a", large + "/b"}); };

    if (cold) {
        std::vector<std::string> paths;
        for (const std::string& folder : {left, right}) {
            for (const std::string& name : names) {
                paths.push_back(folder + "/" + name);
            }
        }
        std::vector<std::string> catAll = {"cat"};
        catAll.insert(catAll.end(), paths.begin(), paths.end());
        const std::function<void()> catBoth = [&] { Run(catAll, "/dev/null"); };
        std::vector<double> times[2];
        for (int run = 0; run < 5; ++run) {
            const bool parvexFirst = run % 2 == 0;
            for (const bool parvex : {parvexFirst, !parvexFirst}) {
                Evict(paths);
                times[parvex].push_back(Seconds(parvex ? parvexSmall : catBoth));
            }
        }
        std::printf("256 pairs of 4 MiB, cold:  parvex %.3f s, cat of both %.3f s, ratio %.2f\n",
                    Median(times[1]), Median(times[0]), Median(times[1]) / Median(times[0]));
        return 0;
    }
    // Warm: every file read once before anything is timed.
    diffSmall();
    cmpLarge();

    // Interleaved, seven runs each, medians, which tool goes first alternating: a neighbour's
    // load then falls on both alike.
    std::vector<double> small[2], big[2];
    for (int run = 0; run < 7; ++run) {
        const bool parvexFirst = run % 2 == 0;
        for (const bool parvex : {parvexFirst, !parvexFirst}) {
            small[parvex].push_back(Seconds(parvex ? parvexSmall : diffSmall));
        }
        for (const bool parvex : {parvexFirst, !parvexFirst}) {
            big[parvex].push_back(Seconds(parvex ? parvexLarge : cmpLarge));
        }
    }
    std::printf("256 pairs of 4 MiB:  parvex %.3f s, diff -rq %.3f s, ratio %.2f\n",
                Median(small[1]), Median(small[0]), Median(small[1]) / Median(small[0]));
    std::printf("1 GiB pair:          parvex %.3f s, cmp %.3f s, ratio %.2f\n", Median(big[1]),
                Median(big[0]), Median(big[1]) / Median(big[0]));
    return 0;
}
