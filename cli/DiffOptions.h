#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace parvex::cli {

// Exit statuses of parvex-diff.
enum ExitStatus : int {
    kNoDifferences = 0,
    kDifferences = 1,
    kTrouble = 2,  // the comparison is incomplete or failed, or the command line was wrong
};

struct DiffOptions {
    enum class Action { Compare, Help, Version } action = Action::Compare;
    std::vector<std::string> ignoreList;  // "Thumbs.db" first unless --no-default-ignore
    bool nulTerminated = false;           // -0
    bool progress = false;                // --progress
    bool compareContents = false;         // --content
    std::optional<std::size_t> threads;   // --threads N: listing threads where requests wait
    std::string primaryRoot;
    std::string secondaryRoot;
};

// Parses argv[1..]. On a usage error returns nothing and sets `error` to the message.
std::optional<DiffOptions> ParseDiffOptions(const std::vector<std::string>& args,
                                            std::string& error);

extern const char* const kUsage;

}  // namespace parvex::cli
