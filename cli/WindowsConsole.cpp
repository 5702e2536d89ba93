/*
 * Adapts the Windows command line and console to the UTF-8 bytes the program works with.
 * PrepareStandardStreams records the console's settings in the variables below before changing
 * them and registers RestoreConsole, which puts back at exit only what was recorded.
 */
#include "cli/WindowsConsole.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdlib>

#include "platform/fs/Wtf8.h"

namespace parvex::cli {
namespace {

// What the console was like before, restored at exit: the code page and modes belong to the
// console, which outlives the program.
UINT previousCodePage = 0;
HANDLE errorConsole = INVALID_HANDLE_VALUE;
DWORD previousErrorMode = 0;

void RestoreConsole() {
    if (previousCodePage != 0) {
        SetConsoleOutputCP(previousCodePage);
    }
    if (errorConsole != INVALID_HANDLE_VALUE) {
        SetConsoleMode(errorConsole, previousErrorMode);
    }
}

bool IsConsole(HANDLE handle, DWORD& mode) {
    // GetConsoleMode fails for a file or a pipe, which is what tells a console from a redirected
    // stream.
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

}  // namespace

std::vector<std::string> CommandLineArguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    // When the split fails `wide` is null and the list stays empty.
    for (int i = 1; wide && i < count; ++i) {
        args.push_back(fs::ToWtf8(wide[i]));
    }
    LocalFree(wide);
    return args;
}

void PrepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    DWORD mode;
    const bool outConsole = IsConsole(GetStdHandle(STD_OUTPUT_HANDLE), mode);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(error, mode)) {
        if (SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
            // Recorded only once the mode has really been changed, so RestoreConsole otherwise
            // leaves it alone.
            errorConsole = error;
            previousErrorMode = mode;
        }
    } else if (!outConsole) {
        // Neither stream is a console, so the code page stays as it is and there is nothing to
        // restore.
        return;
    }
    previousCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(RestoreConsole);
}

std::size_t ConsoleColumns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (!GetConsoleScreenBufferInfo(handle, &info)) {
        return 0;
    }
    // Both edges are inclusive: Left 0 and Right 119 make 120 columns. This is the visible window,
    // not the wider buffer behind it.
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace parvex::cli
