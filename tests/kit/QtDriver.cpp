// The kit's tests on the Qt side: input as QtTest sends it, offscreen.

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "tests/kit/Driver.h"

namespace parvex::test {

// Drives dialogs with QtTest's synthetic mouse and key events, and waits by running the event loop
// until a condition holds or the time is up. OnNextDialog must be called before the step that
// opens a modal dialog: its timer chain goes on inside that dialog's own loop and hands the dialog
// to the callback.
bool WaitFor(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

void Show(CDialog& dialog) {
    dialog.show();
}

void Click(CDialog& dialog, int id) {
    QTest::mouseClick(dialog.GetControl(id), Qt::LeftButton);
}

void PressEnter(CDialog& dialog, int id) {
    QTest::keyClick(dialog.GetControl(id), Qt::Key_Return);
}

namespace {

// Each attempt is a 10 ms single shot that queues the next, so 3000 attempts wait about 30 s,
// after which `act` is not run. `below` is only compared, so that the modal already open is not
// taken for the new one.
void Poll(std::shared_ptr<std::function<void(CDialog&)>> act, QWidget* below, int attempts) {
    QTimer::singleShot(10, [act, below, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<CDialog*>(modal); dialog && modal != below) {
            (*act)(*dialog);
        } else if (attempts > 0) {
            Poll(act, below, attempts - 1);
        }
    });
}

}  // namespace

void OnNextDialog(std::function<void(CDialog&)> act) {
    Poll(std::make_shared<std::function<void(CDialog&)>>(std::move(act)),
         QApplication::activeModalWidget(), 3000);
}

bool InsideWorkArea(CDialog& dialog) {
    return dialog.screen()->availableGeometry().contains(dialog.frameGeometry());
}

CString ScratchProfile() {
    static QTemporaryDir folder;
    static int made = 0;
    return folder.filePath(QString("profile-%1.conf").arg(++made));
}

void RemoveScratchProfile(const CString& place) {
    QFile::remove(QString(place));
}

}  // namespace parvex::test
