#pragma once

#include <functional>

#include <QWidget>

#include "platform/ui/Win.h"

namespace parvex {

// A plain message box: the text, one "OK" button, no icon, titled with `caption` or, when that
// is empty, the application's display name. Returns IDOK.
int ShowMessageBox(QWidget* owner, const CString& text, const CString& caption = {});

// Tests replace the real box with a recorder; the returned guard puts the real one back.
using MessageBoxPresenter =
    std::function<int(QWidget* owner, const CString& text, const CString& caption)>;
class MessageBoxOverride {
public:
    explicit MessageBoxOverride(MessageBoxPresenter presenter);
    ~MessageBoxOverride();
    MessageBoxOverride(const MessageBoxOverride&) = delete;
    MessageBoxOverride& operator=(const MessageBoxOverride&) = delete;

private:
    MessageBoxPresenter previous_;
};

}  // namespace parvex
