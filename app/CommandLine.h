#pragma once

#include <QStringList>
#include <optional>

#include "platform/ui/Win.h"

namespace parvex {

// What `parvex [PRIMARY [SECONDARY]]` asks for.
struct CommandLine {
    enum class Action { Run, Help, Version, Fail };
    Action action = Action::Run;
    QStringList roots;  // display form of the exact argument bytes: Primary, then Secondary
    QString text;       // what Help, Version and Fail print
};

// argv as display strings, each converted losslessly from its bytes: a root that is not UTF-8
// comes back as the same bytes through ToNative.
QStringList NativeArguments(int argc, char** argv);

// Parses the arguments, the program's name first. Help and version win over a wrong line.
CommandLine ParseCommandLine(const QStringList& arguments);

// Prints Help and Version on standard output (status 0), Fail on standard error (status 2).
int Answer(const CommandLine& line);

// Help, version and a wrong command line are answered before any window exists, so they work
// on a terminal without a display. Returns the exit status then; nothing when a window is
// needed. A line with single-dash words may hold Qt's own options (-style, -platform), which
// only QApplication takes out: such a line is left to be parsed again after it.
std::optional<int> AnswerWithoutWindow(int argc, char** argv);

}  // namespace parvex
