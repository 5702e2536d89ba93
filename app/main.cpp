// The program's entry point on Linux: the command line, then Qt, then the application object.

#include <QApplication>
#include <cstring>

#include "app/CommandLine.h"
#include "app/ParvexApp.h"
#include "app/Settings.h"
#include "platform/fs/DescriptorLimit.h"
#include "res/Resources.h"

namespace {
parvex::CParvexApp theApp;  // the one application object
}

int main(int argc, char** argv) {
    // Help, version and a wrong command line are answered before any window exists, so they
    // work on a terminal without a display. A wrong line with single-dash words may hold Qt's
    // own options (-style, -platform), which only QApplication takes out: it is parsed again
    // after.
    parvex::CommandLine line = parvex::ParseCommandLine(parvex::NativeArguments(argc, argv));
    bool toolkitOptions = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        toolkitOptions = toolkitOptions || parvex::MayBeToolkitOption(argv[i]);
    }
    if (line.action != parvex::CommandLine::Action::Run &&
        !(line.action == parvex::CommandLine::Action::Fail && toolkitOptions)) {
        return parvex::Answer(line);
    }
    parvex::fs::RaiseDescriptorLimit();
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    QCoreApplication::setOrganizationName("parvex");
    QCoreApplication::setApplicationName("parvex");
    QCoreApplication::setApplicationVersion(PARVEX_VERSION);
    QGuiApplication::setDesktopFileName("org.parvex.Parvex");
    QGuiApplication::setApplicationDisplayName("Parvex");  // message boxes carry this title
    QApplication::setWindowIcon(*parvex::LoadAppIcon());

    line = parvex::ParseCommandLine(parvex::NativeArguments(argc, argv));
    if (line.action != parvex::CommandLine::Action::Run) {
        return parvex::Answer(line);
    }
    theApp.m_roots = line.roots;
    theApp.m_settingsPlace = parvex::Settings::UserPlace();
    return theApp.Run();
}
