/*
 * Draws the progress line from a thread of its own while the comparison runs elsewhere. The
 * constructor starts Run, which wakes every 200 ms, reads the shared RunProgress and rewrites the
 * line; Stop sets `stopping_` under the mutex, wakes the thread and joins it. Run wipes the line
 * as its last act, so once the call to Stop that did the join returns, the terminal is free for
 * other output.
 */
#include "cli/ProgressLine.h"

#ifdef _WIN32
#include "cli/WindowsConsole.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <string>

#include "cli/DisplayWidth.h"
#include "cli/QuotedName.h"

namespace parvex::cli {
namespace {

// Columns of the terminal, so the line never wraps (a wrapped line cannot be rewritten).
std::size_t Columns(std::FILE* terminal) {
#ifdef _WIN32
    const std::size_t columns = ConsoleColumns(terminal);
    return columns > 0 ? columns : 80;
#else
    winsize size{};
    return ioctl(fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
#endif
}

}  // namespace

ProgressLine::ProgressLine(RunProgress& progress, std::FILE* terminal)
    : progress_(progress), terminal_(terminal), thread_([this] { Run(); }) {}

void ProgressLine::Run() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    // The mutex is held except while waiting, so `stopping_` cannot change halfway through a
    // drawing. The predicate is tested before the first wait too, so a Stop that comes before the
    // thread gets here is not missed. The first line appears only after 200 ms.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; })) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        const std::string folder = QuotedName(progress_.Folder());
        progress_.RequestFolder();
        char counts[128];
        std::snprintf(counts, sizeof counts,
                      "Primary: %" PRIu64 ", Secondary: %" PRIu64 " entries read, %llds ",
                      progress_.Entries(RunProgress::kPrimary),
                      progress_.Entries(RunProgress::kSecondary), static_cast<long long>(seconds));
        std::string prefix = counts;
        if (const std::uint64_t total = progress_.ContentTotal(); total > 0) {
            constexpr double kMiB = 1024.0 * 1024.0;
            std::snprintf(counts, sizeof counts, "contents: %.1f of %.1f MiB ",
                          static_cast<double>(progress_.ContentCompared()) / kMiB,
                          static_cast<double>(total) / kMiB);
            prefix += counts;
        }
        std::string line = prefix + folder;
        const std::size_t columns = Columns(terminal_);
        if (DisplayWidth(line) >= columns) {
            // The end of the folder's path tells most; keep that, cut between characters and
            // by the columns they take, so the line never wraps.
            const std::size_t room = columns > prefix.size() + 4 ? columns - prefix.size() - 4 : 0;
            line = prefix + "..." + TailOfWidth(folder, room);
        }
        std::fprintf(terminal_, "\r\033[K%s", line.c_str());
        std::fflush(terminal_);
    }
    std::fputs("\r\033[K", terminal_);
    std::fflush(terminal_);
}

void ProgressLine::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Later calls, the destructor's among them, end here, since a thread can be joined only
        // once.
        if (stopping_) {
            return;
        }
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined after the lock is released: Run must take the mutex again to leave its wait, so
    // joining while holding it would deadlock.
    thread_.join();
}

}  // namespace parvex::cli
