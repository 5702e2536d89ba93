#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace parvex::cli {

// Windows hands a program its command line as UTF-16 and its console takes text in a code
// page. These make parvex-diff see and write bytes as it does elsewhere.

// The arguments after the program's name, from the UTF-16 command line, as WTF-8: every name
// arrives exactly, unpaired surrogates included.
std::vector<std::string> CommandLineArguments();

// Standard output and error carry bytes unchanged (no "\n" made "\r\n", so -0 and names are
// exact); a console among them reads them as UTF-8 and understands the progress line's
// escapes, until the program ends.
void PrepareStandardStreams();

// Columns of the console behind `stream`, or 0 when it is not one.
std::size_t ConsoleColumns(std::FILE* stream);

}  // namespace parvex::cli
