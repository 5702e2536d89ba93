/*
 * Turns the command line of parvex-diff into a DiffOptions and holds the help text that describes
 * it. One pass over the arguments sets plain switches at once and collects folders and extra
 * ignored names in local lists. Only after the pass are the folders counted and the ignore list
 * put together, so options may stand before, between or after the folders.
 */
#include "cli/DiffOptions.h"

#include <charconv>
#include <cstring>

#include "engine/IgnoreSnapshot.h"

namespace parvex::cli {

const char* const kUsage =
    "Usage: parvex-diff [-i NAME]... [--no-default-ignore] [--content] [-0] [--progress]\n"
    "                   [--threads N] PRIMARY SECONDARY\n"
    "Lists every file or folder that exists below one root only, and every file\n"
    "whose size differs between the two roots (with --content, whose bytes too).\n"
    "\n"
    "  -i NAME              also skip entries named exactly NAME (repeatable)\n"
    "  --no-default-ignore  do not skip \"Thumbs.db\"\n"
    "  --content            also compare the bytes of every pair of files of one size\n"
    "  -0                   end the code and the path with NUL, not TAB and newline\n"
    "  --progress           show the entries read so far on standard error, when it is a\n"
    "                       terminal\n"
    "  --threads N          list folders ahead on N threads where the file system makes\n"
    "                       requests wait (network shares, FUSE); 64 unless given, 0 for\n"
    "                       none. On local disks one thread lists the SECONDARY side.\n"
    "  -h, --help           show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Names beginning with a full stop are always skipped. Each difference is one line,\n"
    "CODE<TAB>PATH, with PATH relative to the roots and CODE one of:\n"
    "  RS     a file on both sides, sizes differ\n"
    "  RC     a file on both sides, same size, different bytes (with --content)\n"
    "  RK     a file on one side, a folder on the other (its content follows as usual)\n"
    "  RF     a file in PRIMARY only      RD<n>  a folder in PRIMARY only, n files inside\n"
    "  LF     a file in SECONDARY only    LD<n>  a folder in SECONDARY only, n files inside\n"
    "\n"
    "Exit status: 0 no differences, 1 differences, 2 something could not be read,\n"
    "memory ran out, the output could not be written, or the command line is wrong.\n";

// Returns nothing and puts a message in `error` when the line is wrong; on success `error` is left
// as it was. A Help or Version result comes back before the folders are checked or stored, so look
// at `action` before using the roots.
std::optional<DiffOptions> ParseDiffOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    DiffOptions options;
    bool defaultIgnore = true;
    std::vector<std::string> extraIgnore;
    std::vector<std::string> roots;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" everything is a folder, even a second "--" or a name such as "-0". An empty
        // argument also lands here, and the size test keeps arg[0] from being read on it.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            roots.push_back(arg);  // "-" alone is a folder name like any other
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            // The first decisive argument wins: "-h --bogus" gives help, while "--bogus -h" fails
            // on the unknown option.
            options.action = DiffOptions::Action::Help;
            return options;
        } else if (arg == "--version") {
            options.action = DiffOptions::Action::Version;
            return options;
        } else if (arg == "--no-default-ignore") {
            defaultIgnore = false;
        } else if (arg == "-0") {
            options.nulTerminated = true;
        } else if (arg == "--progress") {
            options.progress = true;
        } else if (arg == "--content") {
            options.compareContents = true;
        } else if (arg == "--threads") {
            std::size_t threads = 0;
            const char* text = i + 1 < args.size() ? args[i + 1].c_str() : "";
            const char* end = text + std::strlen(text);
            const auto [stop, problem] = std::from_chars(text, end, threads);
            // The whole text must be a number: "8x" stops before `end`, "-1" does not parse as
            // unsigned, and a value too large for size_t sets `problem`. A missing value becomes
            // "" and is refused as well.
            if (*text == '\0' || problem != std::errc() || stop != end || threads > 4096) {
                error = "option --threads needs a NUMBER from 0 to 4096";
                return std::nullopt;
            }
            options.threads = threads;
            ++i;
        } else if (arg == "-i") {
            if (i + 1 == args.size()) {
                error = "option -i needs a NAME";
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like, so "-i -0" ignores the name "-0"
            // and does not switch to NUL endings.
            extraIgnore.push_back(args[++i]);
        } else if (arg.starts_with("-i")) {
            // Must come after the exact "-i" test, or a lone "-i" would add an empty name. "-ifoo"
            // adds "foo".
            extraIgnore.push_back(arg.substr(2));
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    if (roots.size() != 2) {
        error = roots.size() < 2 ? "PRIMARY and SECONDARY are both needed"
                                 : "more than two folders given";
        return std::nullopt;
    }
    // Decided after the loop, so --no-default-ignore works wherever it stands and leaves names
    // given with -i in force.
    if (defaultIgnore) {
        options.ignoreList.push_back(kDefaultIgnoredName);
    }
    options.ignoreList.insert(options.ignoreList.end(), extraIgnore.begin(), extraIgnore.end());
    options.primaryRoot = roots[0];
    options.secondaryRoot = roots[1];
    return options;
}

}  // namespace parvex::cli
