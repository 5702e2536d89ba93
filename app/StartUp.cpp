// Start-up: each root given on the command line, else the one of the last run, else empty;
// the ignore list, the window's place and whether contents are compared, as last time. What
// is remembered is saved when START begins, when the ignore editor closes with OK, when the
// menu item for contents is chosen and, for the place, when the window closes.

#include <cstdio>

#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "app/Settings.h"

namespace parvex {
namespace {

void ComplainUnlessWritten(bool written, const Settings& settings) {
    if (!written) {
        // A trace, not a message box: failing to remember must not get in the way of the work.
        const std::string place = ToNative(settings.Place());
        std::fprintf(stderr, "parvex: cannot save the settings in '%s'\n", place.c_str());
    }
}

}  // namespace

void CParvexDlg::ApplyStartUp() {
    if (const Settings* settings = m_startUp.settings) {
        const Remembered remembered = settings->Load();
        m_primaryRoot = remembered.primaryRoot;
        m_secondaryRoot = remembered.secondaryRoot;
        m_ignoreList = remembered.ignoreList;
        SetCompareContents(remembered.compareContents);
        if (remembered.position) {
            PlaceAt(*remembered.position);  // a place from another screen layout is passed over
        }
    }
    if (m_startUp.roots.size() > 0) {
        m_primaryRoot = m_startUp.roots[0];
    }
    if (m_startUp.roots.size() > 1) {
        m_secondaryRoot = m_startUp.roots[1];
    }
    UpdateData(FALSE);
}

// The window's place is remembered as it closes.
void CParvexDlg::OnDestroy() {
    POINT topLeft;
    if (const Settings* settings = m_startUp.settings; settings && GetTopLeft(&topLeft)) {
        ComplainUnlessWritten(settings->SavePosition(topLeft), *settings);
    }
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
