#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/NativeText.h"

namespace parvex {
namespace {

constexpr int kAtMostRoots = 2;
constexpr int kWrongCommandLine = 2;  // as parvex-diff

const char* const kUsage = "Usage: parvex [PRIMARY [SECONDARY]]\n";

// A word that QCommandLineParser would read as short options and that Qt may own.
bool MayBeQtOption(const char* argument) {
    return argument[0] == '-' && argument[1] != '-' && argument[1] != '\0';
}

}  // namespace

QStringList NativeArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << ToDisplay(argv[i]);
    }
    return arguments;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Compares two folder trees by existence and size.");
    // Qt's addHelpOption would offer --help-all, which a parser given its arguments by hand
    // cannot honour.
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
    // The usage line joins the two syntaxes: "[PRIMARY [SECONDARY]]".
    parser.addPositionalArgument("PRIMARY", "Fills the Primary root's edit box, as given.",
                                 "[PRIMARY");
    parser.addPositionalArgument("SECONDARY", "Fills the Secondary root's edit box, as given.",
                                 "[SECONDARY]]");
    const bool parsed = parser.parse(arguments);

    CommandLine line;
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        line.text = parser.helpText();
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QStringLiteral("parvex " PARVEX_VERSION "\n");
    } else if (!parsed) {
        line.action = CommandLine::Action::Fail;
        line.text = QString("parvex: %1\n%2").arg(parser.errorText(), kUsage);
    } else if (parser.positionalArguments().size() > kAtMostRoots) {
        line.action = CommandLine::Action::Fail;
        line.text = QString("parvex: too many arguments: %1 given, at most two roots\n%2")
                        .arg(parser.positionalArguments().size())
                        .arg(kUsage);
    } else {
        line.roots = parser.positionalArguments();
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

std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
    // Names the program in the help text. On a copy of argv: QCoreApplication may take
    // arguments of its own out, and QApplication must find them all later.
    std::vector<char*> copy(argv, argv + argc);
    copy.push_back(nullptr);
    int count = argc;
    const QCoreApplication core(count, copy.data());
    const CommandLine line = ParseCommandLine(NativeArguments(argc, argv));
    if (line.action == CommandLine::Action::Run) {
        return std::nullopt;
    }
    if (line.action == CommandLine::Action::Fail) {
        for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
            if (MayBeQtOption(argv[i])) {
                return std::nullopt;
            }
        }
    }
    return Answer(line);
}

}  // namespace parvex
