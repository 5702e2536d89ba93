/*
 * Maps window calls onto the Qt widget in m_hWnd, which has to be set before they are made. The
 * text calls pick the property by the widget's class, trying line edit, button and label before
 * falling back to the window title. SetSel and ReplaceSel do nothing unless the widget is a line
 * edit.
 */
#include "platform/ui/CWnd.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace parvex {

BOOL CWnd::EnableWindow(BOOL bEnable) {
    // Read before the change, because the result tells the state the call replaced: TRUE if the
    // widget was disabled.
    const BOOL wasDisabled = !m_hWnd->isEnabled();
    m_hWnd->setEnabled(bEnable);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd->isEnabled();
}

// A control's text is what it shows; a window's is its title.
void CWnd::SetWindowText(const CString& text) {
    const QString qtText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(m_hWnd)) {
        edit->setText(qtText);
    } else if (auto* button = qobject_cast<QAbstractButton*>(m_hWnd)) {
        button->setText(qtText);
    } else if (auto* label = qobject_cast<QLabel*>(m_hWnd)) {
        label->setText(qtText);
    } else {
        m_hWnd->setWindowTitle(qtText);
    }
}

void CWnd::GetWindowText(CString& text) const {
    if (const auto* edit = qobject_cast<const QLineEdit*>(m_hWnd)) {
        text = edit->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(m_hWnd)) {
        text = button->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(m_hWnd)) {
        text = label->text();
    } else {
        text = m_hWnd->windowTitle();
    }
}

void CWnd::SetFocus() {
    m_hWnd->setFocus();
}

void CWnd::SetSel(int start, int end) {
    if (auto* edit = qobject_cast<QLineEdit*>(m_hWnd)) {
        const int length = static_cast<int>(edit->text().size());
        // A negative end means the end of the text. With 5 characters, (0, -1) selects all 5, and
        // (7, 9) shrinks to an empty selection at 5.
        const int last = end < 0 ? length : std::min(end, length);
        edit->setSelection(std::min(start, last), last - std::min(start, last));
    }
}

// Typed over as a person would type: Ctrl+Z brings back what was there.
void CWnd::ReplaceSel(const CString& text, BOOL /*bCanUndo*/) {
    // insert replaces the selection and can be undone; setText would clear the undo history.
    if (auto* edit = qobject_cast<QLineEdit*>(m_hWnd)) {
        edit->insert(QString(text));
    }
}

}  // namespace parvex
