#pragma once

#include <optional>

#include "platform/ui/Win.h"

namespace parvex {

// What `parvex [PRIMARY [SECONDARY]]` asks for.
struct CommandLine {
    enum class Action { Run, Help, Version, Fail };
    Action action = Action::Run;
    CStringList roots;  // display form of the exact arguments: Primary, then Secondary
    CString text;       // what Help, Version and Fail print
};

// argv as display strings, each converted losslessly from its native form: a root that is not
// UTF-8 comes back as the same bytes through ToNative.
CStringList NativeArguments(int argc, char** argv);

// Parses the arguments, the program's name first. Help and version win over a wrong line.
CommandLine ParseCommandLine(const CStringList& arguments);

// Prints Help and Version on standard output (status 0), Fail on standard error (status 2).
int Answer(const CommandLine& line);

// A word that the toolkit may own as its own option (Qt's -style, -platform): a single dash
// and more.
bool MayBeToolkitOption(const char* argument);

}  // namespace parvex
