// The program's entry point on Windows: the command line, then the application object on the
// native controls.

#include "app/CommandLine.h"
#include "app/NativeText.h"
#include "app/ParvexApp.h"
#include "app/Settings.h"

// windows.h comes with the kit's Win.h.
#include <shellapi.h>

namespace {

parvex::CParvexApp theApp;  // the one application object

// The arguments as Windows gives them, each exactly: UTF-16 that need not pair up.
parvex::CStringList Arguments() {
    parvex::CStringList arguments;
    int count = 0;
    if (wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            arguments.push_back(parvex::CString(argv[i]));
        }
        ::LocalFree(argv);
    }
    return arguments;
}

// A program of the window subsystem has no console of its own: help, version and a wrong
// line go to the standard stream the caller redirected, else into a message box.
int Reply(const parvex::CommandLine& line) {
    const bool failed = line.action == parvex::CommandLine::Action::Fail;
    const HANDLE stream = ::GetStdHandle(failed ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (stream != nullptr && stream != INVALID_HANDLE_VALUE) {
        return parvex::Answer(line);
    }
    ::MessageBoxW(nullptr, line.text.GetWide(), L"Parvex", MB_OK | (failed ? MB_ICONERROR : 0));
    return failed ? 2 : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const parvex::CommandLine line = parvex::ParseCommandLine(Arguments());
    if (line.action != parvex::CommandLine::Action::Run) {
        return Reply(line);
    }
    theApp.m_roots = line.roots;
    theApp.m_settingsPlace = parvex::Settings::UserPlace();
    return theApp.Run();
}
