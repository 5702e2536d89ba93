#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/ui/Win.h"
#include "platform/ui/qt/ListView.h"

namespace parvex::test {

// Qt's strings as the dialogs' and back.
inline CStringList Strings(const QStringList& texts) {
    return CStringList(texts.begin(), texts.end());
}
inline QStringList QStrings(const CStringList& texts) {
    QStringList qtTexts;
    for (const CString& text : texts) {
        qtTexts << QString(text);
    }
    return qtTexts;
}

// Runs `act` on the next modal window that opens above `below` (a dialog's nested loop
// blocks the test, so the test acts from a timer inside that loop). Polls on a timer until
// the window is there; gives up after `attempts` polls, or when `below` is destroyed.
inline void OnNextModal(QWidget* below, std::function<void(QWidget*)> act, int attempts = 500) {
    QTimer::singleShot(10, below, [below, act = std::move(act), attempts]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != below) {
            act(modal);
        } else if (attempts > 0) {
            OnNextModal(below, std::move(act), attempts - 1);
        }
    });
}

// The same for the next popup menu.
inline void OnNextPopup(QWidget* owner, std::function<void(QWidget*)> act, int attempts = 500) {
    QTimer::singleShot(10, owner, [owner, act = std::move(act), attempts]() mutable {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            act(popup);
        } else if (attempts > 0) {
            OnNextPopup(owner, std::move(act), attempts - 1);
        }
    });
}

}  // namespace parvex::test
