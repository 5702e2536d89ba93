// Start-up: each root given on the command line, else the one of the last run, else empty;
// the ignore list, the window's place and whether contents are compared, as last time. What
// is remembered is saved when START begins, when the ignore editor closes with OK, when the
// menu item for contents is chosen and, for the place, when the window closes.

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "app/Settings.h"

namespace parvex {
namespace {

void ComplainUnlessWritten(bool written, const Settings& settings) {
    if (!written) {
        // A trace, not a message box: failing to remember must not get in the way of the work.
        const std::string path = ToNative(settings.Path());
        std::fprintf(stderr, "parvex: cannot save the settings in '%s'\n", path.c_str());
    }
}

// A place from another screen layout (a monitor unplugged since) would hide the window: the
// middle of its title bar must be on a screen.
bool Reachable(const QPoint& position, const QSize& size) {
    return QGuiApplication::screenAt(position + QPoint(size.width() / 2, 8)) != nullptr;
}

// Wayland tells programs nothing about where their windows are.
bool PlacesWindows() {
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

}  // namespace

void CParvexDlg::ApplyStartUp() {
    if (const Settings* settings = m_startUp.settings) {
        const Remembered remembered = settings->Load();
        m_primaryRoot = remembered.primaryRoot;
        m_secondaryRoot = remembered.secondaryRoot;
        m_ignoreList = remembered.ignoreList;
        SetCompareContents(remembered.compareContents);
        if (remembered.position && PlacesWindows() && Reachable(*remembered.position, size())) {
            move(*remembered.position);
        }
        connect(this, &QDialog::finished, this, [this, settings] {
            if (PlacesWindows()) {
                ComplainUnlessWritten(settings->SavePosition(pos()), *settings);
            }
        });
    }
    if (m_startUp.roots.size() > 0) {
        m_primaryRoot = m_startUp.roots[0];
    }
    if (m_startUp.roots.size() > 1) {
        m_secondaryRoot = m_startUp.roots[1];
    }
    UpdateData(FALSE);
}

void CParvexDlg::SaveSettings() {
    if (const Settings* settings = m_startUp.settings) {
        ComplainUnlessWritten(settings->SaveRoots(m_primaryRoot, m_secondaryRoot) &&
                                  settings->SaveIgnoreList(m_ignoreList),
                              *settings);
    }
}

void CParvexDlg::SaveIgnoreList() {
    if (const Settings* settings = m_startUp.settings) {
        ComplainUnlessWritten(settings->SaveIgnoreList(m_ignoreList), *settings);
    }
}

void CParvexDlg::SaveCompareContents() {
    if (const Settings* settings = m_startUp.settings) {
        ComplainUnlessWritten(settings->SaveCompareContents(m_compareContents), *settings);
    }
}

}  // namespace parvex
