/*
 * Shows message boxes through a replaceable presenter, by default a modal Qt box, with the
 * application's name standing in for an empty caption.
 */
#include "platform/ui/MessageBox.h"

#include <QMessageBox>

#include "platform/ui/CWinApp.h"

namespace parvex {
namespace {

int ShowRealBox(QWidget* owner, const CString& text, const CString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
    return IDOK;
}

MessageBoxPresenter& Presenter() {
    static MessageBoxPresenter presenter = ShowRealBox;
    return presenter;
}

}  // namespace

int ShowMessageBox(QWidget* owner, const CString& text, const CString& caption) {
    return Presenter()(owner, text, caption.isEmpty() ? AfxGetAppName() : caption);
}

MessageBoxOverride::MessageBoxOverride(MessageBoxPresenter presenter)
    : previous_(std::exchange(Presenter(), std::move(presenter))) {}

MessageBoxOverride::~MessageBoxOverride() {
    // Each override puts back what it replaced, so nested ones must end in reverse order of
    // construction.
    Presenter() = std::move(previous_);
}

}  // namespace parvex
