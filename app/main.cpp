#include <QApplication>

#include "app/CommandLine.h"
#include "app/ParvexApp.h"
#include "app/Settings.h"
#include "platform/fs/DescriptorLimit.h"
#include "res/Resources.h"

namespace {
parvex::CParvexApp theApp;  // the one application object
}

int main(int argc, char** argv) {
    if (const std::optional<int> status = parvex::AnswerWithoutWindow(argc, argv)) {
        return *status;
    }
    parvex::fs::RaiseDescriptorLimit();
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    QCoreApplication::setOrganizationName("parvex");
    QCoreApplication::setApplicationName("parvex");
    QCoreApplication::setApplicationVersion(PARVEX_VERSION);
    QGuiApplication::setDesktopFileName("org.parvex.Parvex");
    QGuiApplication::setApplicationDisplayName("Parvex");  // message boxes carry this title
    QApplication::setWindowIcon(parvex::LoadAppIcon());

    const parvex::CommandLine line = parvex::ParseCommandLine(parvex::NativeArguments(argc, argv));
    if (line.action != parvex::CommandLine::Action::Run) {
        return parvex::Answer(line);
    }
    theApp.m_roots = line.roots;
    theApp.m_settingsPath = parvex::Settings::UserPath();
    return theApp.Run();
}
