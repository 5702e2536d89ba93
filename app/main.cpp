#include <QApplication>

#include "app/ParvexApp.h"
#include "res/Resources.h"

namespace {
parvex::CParvexApp theApp;  // the one application object
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName("org.parvex.Parvex");
    QGuiApplication::setApplicationDisplayName("Parvex");  // message boxes carry this title
    QApplication::setWindowIcon(parvex::LoadAppIcon());
    return theApp.Run();
}
