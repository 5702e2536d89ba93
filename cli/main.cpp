// parvex-diff: the comparison engine without the desktop program. Prints the difference list
// of two folder trees, one pair per line, and a summary on standard error.

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/DiffOptions.h"
#include "cli/DifferenceCode.h"
#include "cli/ProgressLine.h"
#include "cli/QuotedName.h"
#include "engine/Compare.h"
#include "engine/ErrorText.h"
#include "engine/RootNesting.h"
#include "platform/fs/DescriptorLimit.h"
#include "platform/fs/SystemFileSystem.h"
#ifdef _WIN32
#include "cli/WindowsConsole.h"
#endif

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

// Writes `text` to standard output; says so and gives false when it cannot.
bool WriteOut(const char* text) {
    std::fputs(text, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "parvex-diff: cannot write to standard output: %s\n",
                     ErrorText(errno).c_str());
        return false;
    }
    return true;
}

void ReportFailure(const ListingFailure& failure) {
    std::fprintf(stderr, "parvex-diff: %s\n",
                 FailureMessage(failure, cli::QuotedName(failure.folder)).c_str());
}

int Compare(const cli::DiffOptions& options) {
    bool failed = false;
    ComparisonResult result;
    std::uint64_t differences = 0;
    int writeError = 0;  // the first failed write's errno: later calls overwrite errno
    RunProgress progress;
    std::optional<cli::ProgressLine> progressLine;
    if (options.progress && isatty(STDERR_FILENO)) {
        progressLine.emplace(progress, stderr);
    }
    const auto stopProgress = [&] {
        if (progressLine) {
            progressLine->Stop();
        }
    };
    // The differences come as the walk finds them: on the same terminal they would break into
    // the progress line, which then gives way to them; written elsewhere, the line stays until
    // the failures come, at the end.
    const bool pairsOnTerminal = isatty(STDOUT_FILENO);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    CompareOptions scanOptions;
    scanOptions.progress = &progress;
    scanOptions.compareContents = options.compareContents;
    if (options.threads) {
        scanOptions.readAhead.threads = *options.threads;
    }
    // A root inside the other is left out of the outer one's scan, and the user is told.
    scanOptions.nesting = FindRootNesting(options.primaryRoot, options.secondaryRoot);
    if (const std::optional<RootNesting>& nesting = scanOptions.nesting) {
        const bool inPrimary = nesting->secondaryInsidePrimary;
        std::fprintf(stderr,
                     "parvex-diff: the %s root lies inside the %s root, as %s: it is left "
                     "out of the %s side\n",
                     inPrimary ? "Secondary" : "Primary", inPrimary ? "Primary" : "Secondary",
                     cli::QuotedName(nesting->innerPath).c_str(),
                     inPrimary ? "Primary" : "Secondary");
    }
    try {
        // The pairs are written as the comparison finds them: a list of millions is never
        // held in memory. After a failed write the rest are only counted.
        CompareFolders(
            result, options.primaryRoot, options.secondaryRoot, options.ignoreList,
            [&](const ListingFailure& failure) {
                stopProgress();
                failed = true;
                ReportFailure(failure);
            },
            [&](const Difference& pair) {
                if (differences++ == 0 && pairsOnTerminal) {
                    stopProgress();
                }
                if (writeError == 0) {
                    WritePair(pair, options.nulTerminated);
                    writeError = std::ferror(stdout) ? errno : 0;
                }
            },
            fs::SystemFileSystem(), scanOptions);
    } catch (const std::bad_alloc&) {
        // The engine has let go of its trees: there is memory again to say how far it got.
        std::fflush(stdout);
        std::fputs("parvex-diff: out of memory\n", stderr);
        failed = true;
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "parvex-diff: %s\n", failure.what());
        failed = true;
    }
    stopProgress();

    if (writeError == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
        writeError = errno;
    }
    if (writeError != 0) {
        std::fprintf(stderr, "parvex-diff: cannot write the differences: %s\n",
                     ErrorText(writeError).c_str());
        failed = true;
    }
    std::fprintf(stderr,
                 "Primary: %" PRIu64 " files, Secondary: %" PRIu64 " files, %" PRIu64
                 " differences\n",
                 result.primaryFileCount, result.secondaryFileCount, differences);

    if (failed) {
        return cli::kTrouble;
    }
    return differences == 0 ? cli::kNoDifferences : cli::kDifferences;
}

}  // namespace

// On Windows argv is in the local code page, which cannot hold every name: unused there.
int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    try {
        std::string error;
#ifdef _WIN32
        cli::PrepareStandardStreams();
        const auto options = cli::ParseDiffOptions(cli::CommandLineArguments(), error);
#else
        const auto options = cli::ParseDiffOptions({argv + 1, argv + argc}, error);
#endif
        if (!options) {
            std::fprintf(stderr, "parvex-diff: %s\n%s", error.c_str(), cli::kUsage);
            return cli::kTrouble;
        }
        switch (options->action) {
            case cli::DiffOptions::Action::Help:
                return WriteOut(cli::kUsage) ? cli::kNoDifferences : cli::kTrouble;
            case cli::DiffOptions::Action::Version:
                return WriteOut("parvex-diff " PARVEX_VERSION "\n") ? cli::kNoDifferences
                                                                    : cli::kTrouble;
            case cli::DiffOptions::Action::Compare:
                break;
        }
        fs::RaiseDescriptorLimit();
        return Compare(*options);
    } catch (const std::bad_alloc&) {
        std::fputs("parvex-diff: out of memory\n", stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "parvex-diff: %s\n", failure.what());
    }
    return cli::kTrouble;
}
