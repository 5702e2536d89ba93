// Times the Copy action's file and folder copies beside cp on the same data.
//
//   parvex-copy-bench FOLDER     (makes a 1 GiB file and a folder of 10,000 small files there)

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "engine/FolderCopy.h"
#include "platform/fs/PosixFileSystem.h"

extern char** environ;

namespace {

using parvex::bench::Median;
using parvex::bench::Seconds;

void WriteFile(const std::string& path, std::size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(1 << 20, 'x');
    for (std::size_t done = 0; done < size; done += block.size()) {
        const std::size_t n = std::min(block.size(), size - done);
        if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
            std::perror(path.c_str());
            std::exit(1);
        }
    }
    close(fd);
}

// Runs a program with its arguments, no shell between, and waits for it.
void Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: parvex-copy-bench FOLDER\n");
        return 2;
    }
    const std::string base = argv[1];
    mkdir(base.c_str(), 0755);
    const std::string big = base + "/big.bin", small = base + "/small";
    WriteFile(big, std::size_t{1} << 30);
    mkdir(small.c_str(), 0755);
    for (int i = 0; i < 10000; ++i) {
        WriteFile(small + "/f" + std::to_string(i) + ".txt", 2000);
    }
    sync();

    const std::string out = base + "/out";
    const auto clean = [&] {
        std::filesystem::remove_all(out);
        mkdir(out.c_str(), 0755);
        sync();
    };
    // Interleaved, five runs each, medians, and which tool goes first alternates: the first
    // copies after writing the sources pay for the page cache's write-back, and a virtual
    // machine that hands freed memory back to its host makes the first big copy after a pause
    // fault it in again, whichever tool that is.
    std::vector<double> parvexFile, cpFile, parvexFolder, cpFolder;
    parvex::FileSystem& files = parvex::fs::SystemFileSystem();
    const auto parvexBig = [&] {
        clean();
        parvexFile.push_back(Seconds([&] { parvex::CopyEntry(files, {base, out, "big.bin"}); }));
    };
    const auto cpBig = [&] {
        clean();
        cpFile.push_back(Seconds([&] { Run({"cp", big, out + "/big.bin"}); }));
    };
    const auto parvexSmall = [&] {
        clean();
        parvexFolder.push_back(Seconds([&] {
            parvex::CopyRequest request{base, out, "small"};
            request.folder = true;
            parvex::CopyEntry(files, request);
        }));
    };
    const auto cpSmall = [&] {
        clean();
        cpFolder.push_back(Seconds([&] { Run({"cp", "-r", small, out + "/small"}); }));
    };
    for (int run = 0; run < 5; ++run) {
        if (run % 2 == 0) {
            parvexBig(), cpBig(), parvexSmall(), cpSmall();
        } else {
            cpBig(), parvexBig(), cpSmall(), parvexSmall();
        }
    }
    std::filesystem::remove_all(out);

    std::printf("1 GiB file:          parvex %.3f s, cp %.3f s\n", Median(parvexFile),
                Median(cpFile));
    std::printf("10,000 small files:  parvex %.3f s, cp -r %.3f s\n", Median(parvexFolder),
                Median(cpFolder));
    return 0;
}
