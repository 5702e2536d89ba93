// parvex-diff: the comparison engine without the desktop program. Prints the difference list
// of two folder trees, one pair per line, and a summary on standard error.

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/DiffOptions.h"
#include "cli/DifferenceCode.h"
#include "engine/Compare.h"
#include "platform/fs/PosixFileSystem.h"

using namespace parvex;

namespace {

void WritePair(const Difference& pair, bool nulTerminated) {
    const char codeEnd = nulTerminated ? '\0' : '\t';
    const char pathEnd = nulTerminated ? '\0' : '\n';
    const std::string code = cli::DifferenceCode(pair);
    std::fwrite(code.data(), 1, code.size(), stdout);
    std::fputc(codeEnd, stdout);
    std::fwrite(pair.path.data(), 1, pair.path.size(), stdout);
    std::fputc(pathEnd, stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = cli::ParseDiffOptions({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "parvex-diff: %s\n%s", error.c_str(), cli::kUsage);
        return cli::kTrouble;
    }
    if (options->action == cli::DiffOptions::Action::Help) {
        std::fputs(cli::kUsage, stdout);
        return cli::kNoDifferences;
    }
    if (options->action == cli::DiffOptions::Action::Version) {
        std::puts("parvex-diff " PARVEX_VERSION);
        return cli::kNoDifferences;
    }

    bool listingFailed = false;
    const auto reportFailure = [&](const ListingFailure& failure) {
        listingFailed = true;
        std::fprintf(stderr, "parvex-diff: cannot list '%s': %s\n", failure.folder.c_str(),
                     std::strerror(failure.error));
    };

    const ComparisonResult result =
        CompareFolders(options->primaryRoot, options->secondaryRoot, options->ignoreList,
                       reportFailure, fs::SystemFileSystem());

    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (const Difference& pair : result.differences) {
        WritePair(pair, options->nulTerminated);
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "parvex-diff: cannot write the differences: %s\n",
                     std::strerror(errno));
        return cli::kTrouble;
    }
    std::fprintf(stderr,
                 "Primary: %" PRIu64 " files, Secondary: %" PRIu64 " files, %zu differences\n",
                 result.primaryFileCount, result.secondaryFileCount, result.differences.size());

    if (listingFailed) {
        return cli::kTrouble;
    }
    return result.differences.empty() ? cli::kNoDifferences : cli::kDifferences;
}
