#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/RunProgress.h"

namespace parvex::cli {

// One line on a terminal, rewritten five times a second while a comparison runs: the entries
// each side has read, the time so far, the bytes of contents compared when they are, and the
// folder being read. Stop clears it, so what
// follows starts on a clean line.
class ProgressLine {
public:
    ProgressLine(RunProgress& progress, std::FILE* terminal);
    ~ProgressLine() { Stop(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Stop();

private:
    void Run();

    RunProgress& progress_;
    std::FILE* terminal_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace parvex::cli
