/*
 * Turns the command line into an action with its text or roots, and prints the text when there is
 * nothing to run. NativeArguments makes display strings. ParseCommandLine gathers flags, the first
 * unknown option and the positional words, and ranks them once all are read. Answer converts the
 * text back to native bytes and derives stream and status from the action.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <string>

#include "app/NativeText.h"

namespace parvex {
namespace {

constexpr std::size_t kAtMostRoots = 2;
constexpr int kWrongCommandLine = 2;  // as parvex-diff

const char* const kUsage = "Usage: parvex [PRIMARY [SECONDARY]]\n";

const char* const kHelp =
    "Usage: parvex [options] [PRIMARY [SECONDARY]]\n"
    "Compares two folder trees by existence and size.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  -v, --version  Show the version and exit.\n"
    "\n"
    "Arguments:\n"
    "  PRIMARY        Fills the Primary root's edit box, as given.\n"
    "  SECONDARY      Fills the Secondary root's edit box, as given.\n";

enum class Option { Help, Version, Unknown };

// Takes the name without its dashes. Both spellings share one lookup, so "--h" works like "-h".
Option Find(const std::u16string& name) {
    if (name == u"h" || name == u"help") {
        return Option::Help;
    }
    if (name == u"v" || name == u"version") {
        return Option::Version;
    }
    return Option::Unknown;
}

}  // namespace

CStringList NativeArguments(int argc, char** argv) {
    CStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(ToDisplay(argv[i]));
    }
    return arguments;
}

// Long options are "--name"; a single dash bundles short ones ("-hv"); "--" ends the options,
// and a lone "-" is an argument.
CommandLine ParseCommandLine(const CStringList& arguments) {
    bool help = false, version = false;
    CString unknown;
    CStringList positional;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::u16string& word = arguments[i].Units();
        // The size test comes before the reads: it sends "" and "-" to the positional words and
        // keeps word[0] and word[1] within the word.
        if (optionsEnded || word.size() < 2 || word[0] != u'-') {
            positional.push_back(arguments[i]);
        } else if (word == u"--") {
            optionsEnded = true;
        } else {
            std::vector<std::u16string> names;
            if (word[1] == u'-') {
                names.push_back(word.substr(2));
            } else {
                // "-hv" yields "h" and "v". "-help" yields "h", "e", "l" and "p", which still ends
                // as Help because the unknown "e" ranks lower.
                for (std::size_t c = 1; c < word.size(); ++c) {
                    names.push_back(word.substr(c, 1));
                }
            }
            for (const std::u16string& name : names) {
                switch (Find(name)) {
                    case Option::Help:
                        help = true;
                        break;
                    case Option::Version:
                        version = true;
                        break;
                    case Option::Unknown:
                        // Only the first unknown name is kept for the message: "-xy" reports 'x'.
                        if (unknown.IsEmpty()) {
                            unknown = CString(name);
                        }
                        break;
                }
            }
        }
    }

    CommandLine line;
    // The order of these tests is the ranking: help, version, unknown option, too many roots.
    // "--bad -v" therefore prints the version.
    if (help) {
        line.action = CommandLine::Action::Help;
        line.text = kHelp;
    } else if (version) {
        line.action = CommandLine::Action::Version;
        line.text = "parvex " PARVEX_VERSION "\n";
    } else if (!unknown.IsEmpty()) {
        line.action = CommandLine::Action::Fail;
        line.text = CString("parvex: Unknown option '") + unknown + CString("'.\n") + kUsage;
    } else if (positional.size() > kAtMostRoots) {
        line.action = CommandLine::Action::Fail;
        line.text = CString::Format("parvex: too many arguments: %zu given, at most two roots\n%s",
                                    positional.size(), kUsage);
    } else {
        // None, one or two words; the action keeps its default, Run.
        line.roots = positional;
    }
    return line;
}

int Answer(const CommandLine& line) {
    // The text goes out as the bytes it came from: an odd argument is named exactly.
    const std::string text = ToNative(line.text);
    std::FILE* stream = line.action == CommandLine::Action::Fail ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    return line.action == CommandLine::Action::Fail ? kWrongCommandLine : 0;
}

bool MayBeToolkitOption(const char* argument) {
    // Each test guards the next read: an empty string stops at argument[0]. "-style" passes; "-"
    // and "--style" do not.
    return argument[0] == '-' && argument[1] != '-' && argument[1] != '\0';
}

}  // namespace parvex
