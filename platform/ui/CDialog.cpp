#include "platform/ui/CDialog.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyleOptionButton>
#include <QWindow>
#include <algorithm>
#include <new>

#include "platform/ui/CWinApp.h"

namespace parvex {
namespace {

// n / d for d > 0, rounded half away from zero, as Windows' MulDiv rounds.
int Rounded(long long n, long long d) {
    return static_cast<int>((n >= 0 ? n + d / 2 : n - d / 2) / d);
}

// The smallest font the fitting goes down to: smaller text is no longer read.
constexpr qreal kSmallestPointSize = 5;
constexpr int kSmallestPixelSize = 7;

// One step smaller, or false at the smallest size.
bool ShrinkFont(QFont& font) {
    if (font.pointSizeF() > 0) {
        if (font.pointSizeF() <= kSmallestPointSize) {
            return false;
        }
        font.setPointSizeF(std::max(kSmallestPointSize, font.pointSizeF() - 0.25));
        return true;
    }
    if (font.pixelSize() <= kSmallestPixelSize) {
        return false;
    }
    font.setPixelSize(font.pixelSize() - 1);
    return true;
}

DialogUnits UnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded, as the dialog manager measures it.
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {(letters / 26 + 1) / 2, metrics.height()};
}

WPARAM VirtualKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter ? VK_RETURN : static_cast<WPARAM>(key);
}

}  // namespace

int DialogUnits::X(int units) const {
    return Rounded(static_cast<long long>(units) * baseX * xNum, 4 * xDen);
}
int DialogUnits::Y(int units) const {
    return Rounded(static_cast<long long>(units) * baseY * yNum, 8 * yDen);
}

void DDX_Control(CDataExchange* pDX, int id, CListCtrl& control) {
    if (!control.GetView()) {
        control.Attach(qobject_cast<ListView*>(pDX->m_pDlgWnd->GetDlgItem(id)));
    }
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    auto* edit = qobject_cast<QLineEdit*>(pDX->m_pDlgWnd->GetDlgItem(id));
    if (pDX->m_bSaveAndValidate) {
        value = edit->text();
    } else {
        edit->setText(value);
    }
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const CString& text) {
    items_.push_back({nFlags, nIDNewItem, text});
    return TRUE;
}

DWORD CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    for (Item& item : items_) {
        if (!(item.flags & MF_SEPARATOR) && item.id == nIDCheckItem) {
            const DWORD previous = item.flags & MF_CHECKED;
            item.flags = (item.flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
            return previous;
        }
    }
    return static_cast<DWORD>(-1);
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), template_(dialogTemplate), units_(UnitsOf(font())) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(template_.caption);
    setFixedSize(units_.X(template_.cx), units_.Y(template_.cy));
}

CDialog::~CDialog() = default;

void CDialog::Create() {
    if (created_) {
        return;
    }
    created_ = true;
    CreateControls();
    FitTo(OpeningScreen());
    WireMessageMap();
    BOOL focusFirst = TRUE;
    Dispatch([&] { focusFirst = OnInitDialog(); });
    if (focusFirst) {
        for (const ControlTemplate& control : template_.controls) {
            QWidget* widget = findChild<QWidget*>(QString::number(control.id));
            if (widget && (control.styles & WS_TABSTOP) && widget->isEnabled()) {
                widget->setFocus();
                break;
            }
        }
    }
}

int CDialog::DoModal() {
    // A dialog given no owner is owned by the main window, as message boxes are.
    QWidget* owner = AfxGetMainWnd();
    if (!parentWidget() && owner && owner != this) {
        setParent(owner, windowFlags());
    }
    Create();
    return exec();
}

void CDialog::EndDialog(int result) {
    done(result);
}

QWidget* CDialog::GetDlgItem(int id) const {
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange exchange(this, bSaveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

int CDialog::MessageBox(const CString& text, const CString& caption) {
    messages_->Show(this, text, caption.isEmpty() ? AfxGetAppName() : caption);
    return IDOK;
}

CMenu* CDialog::GetSystemMenu(BOOL /*revert*/) {
    return &systemMenu_;
}

void CDialog::SetIcon(const QIcon& icon, BOOL /*bigIcon*/) {
    setWindowIcon(icon);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnSysCommand(UINT /*nID*/, LPARAM /*lParam*/) {
    Default();
}

void CDialog::Default() {
    if ((currentSysCommand_ & 0xFFF0) == SC_CLOSE) {
        Command(IDCANCEL);
    }
    // Moving, sizing and the rest belong to the window manager on Linux.
}

void CDialog::SendSysCommand(UINT nID, LPARAM lParam) {
    const UINT previous = std::exchange(currentSysCommand_, nID);
    Dispatch([&] { OnSysCommand(nID, lParam); });
    currentSysCommand_ = previous;
}

void CDialog::Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        MessageBox(tr("Out of memory."));
    } catch (const std::exception& failure) {
        MessageBox(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        MessageBox(tr("An unexpected error stopped this command."));
    }
}

// IDOK and IDCANCEL go to the message map when it names them, else to OnOK and OnCancel.
void CDialog::Command(int id) {
    for (const MessageMapEntry& entry : GetMessageMap()) {
        if (entry.code == BN_CLICKED && entry.id == id) {
            Dispatch([&] { entry.handler(*this, nullptr, nullptr); });
            return;
        }
    }
    if (id == IDOK) {
        Dispatch([&] { OnOK(); });
    } else if (id == IDCANCEL) {
        Dispatch([&] { OnCancel(); });
    }
}

void CDialog::accept() {
    Command(IDOK);
}
void CDialog::reject() {
    Command(IDCANCEL);
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses the focused push button; anywhere else it is the OK command.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
                button->click();
            } else {
                Command(IDOK);
            }
            return;
        case Qt::Key_Escape:
            Command(IDCANCEL);
            return;
        case Qt::Key_Space:
            if (event->modifiers() == Qt::AltModifier) {
                ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
                return;
            }
            break;
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

void CDialog::contextMenuEvent(QContextMenuEvent* event) {
    QWidget* under = childAt(event->pos());
    if (under == nullptr || qobject_cast<QLabel*>(under)) {
        ShowSystemMenu(event->globalPos());
        return;
    }
    QDialog::contextMenuEvent(event);
}

void CDialog::ShowSystemMenu(const QPoint& globalPosition) {
    QMenu menu(this);
    menu.addAction(tr("Close"))->setData(SC_CLOSE);
    for (const CMenu::Item& item : systemMenu_.items_) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
        } else {
            QAction* action = menu.addAction(item.text);
            action->setData(item.id);
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
    if (QAction* chosen = menu.exec(globalPosition)) {
        SendSysCommand(chosen->data().toUInt());
    }
}

bool CDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // Alt+Space opens the dialog's menu wherever the focus is; an edit box would type a
        // space and a button would press itself.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::AltModifier) {
            if (event->type() == QEvent::KeyPress) {
                ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
            }
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        MSG message{static_cast<QWidget*>(watched), WM_KEYDOWN,
                    VirtualKey(static_cast<QKeyEvent*>(event)->key())};
        BOOL handled = FALSE;
        Dispatch([&] { handled = PreTranslateMessage(&message); });
        if (handled) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDialog::CreateControls() {
    QWidget* previous = nullptr;
    for (const ControlTemplate& control : template_.controls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
            case ControlKind::ListView:
                widget = new ListView(control.styles, this);
                break;
            case ControlKind::Edit: {
                auto* edit = new QLineEdit(this);
                edit->setFrame(control.styles & WS_BORDER);
                widget = edit;
                break;
            }
            case ControlKind::PushButton: {
                auto* button = new QPushButton(control.caption, this);
                // Enter is the dialog's to route (see keyPressEvent), not Qt's default button.
                button->setAutoDefault(false);
                button->setDefault(control.styles & BS_DEFPUSHBUTTON);
                widget = button;
                break;
            }
            case ControlKind::Static: {
                auto* label = new QLabel(control.caption, this);
                label->setTextFormat(Qt::PlainText);
                const Qt::Alignment horizontal = (control.styles & SS_RIGHT)    ? Qt::AlignRight
                                                 : (control.styles & SS_CENTER) ? Qt::AlignHCenter
                                                                                : Qt::AlignLeft;
                label->setAlignment(horizontal | Qt::AlignTop);
                widget = label;
                break;
            }
            case ControlKind::Icon: {
                auto* label = new QLabel(this);
                label->setPixmap(QIcon(control.caption).pixmap(32, 32));
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget = label;
                break;
            }
        }
        if (control.id != -1) {
            widget->setObjectName(QString::number(control.id));
        }
        controls_.push_back(widget);
        widget->setEnabled(!(control.styles & WS_DISABLED));
        if (!control.accessibleName.isEmpty()) {
            widget->setAccessibleName(control.accessibleName);
        }
        if (!control.accessibleDescription.isEmpty()) {
            widget->setAccessibleDescription(control.accessibleDescription);
        }
        if (control.kind == ControlKind::Static || control.kind == ControlKind::Icon) {
            widget->setFocusPolicy(Qt::NoFocus);
        } else {
            widget->setFocusPolicy((control.styles & WS_TABSTOP) ? Qt::StrongFocus
                                                                 : Qt::ClickFocus);
            widget->installEventFilter(this);
            if (control.styles & WS_TABSTOP) {
                if (previous) {
                    setTabOrder(previous, widget);
                }
                previous = widget;
            }
        }
    }
}

// The screen the dialog opens on, chosen as Qt places a dialog: its owner's; when it was given
// a place, the one at the start of its title bar, or at the middle; else, with several
// screens, the one under the mouse pointer; else its own.
QScreen* CDialog::OpeningScreen() const {
    if (const QWidget* owner = parentWidget()) {
        return owner->window()->screen();
    }
    if (testAttribute(Qt::WA_Moved)) {
        for (const QPoint titleBar : {QPoint(8, 8), QPoint(width() / 2, 8)}) {
            if (QScreen* screen = QGuiApplication::screenAt(pos() + titleBar)) {
                return screen;
            }
        }
    }
    if (QGuiApplication::screens().size() > 1) {
        if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
            return screen;
        }
    }
    return screen();
}

// The window manager's frame around the dialog. It is known once a window is shown: this
// dialog's own, else its owner's (one window manager draws both); before that, as much as Qt
// allows for when it places a dialog: 10 pixels at the sides and 40 above.
QMargins CDialog::FrameAllowance() const {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    for (const QWidget* window : {static_cast<const QWidget*>(this), owner}) {
        if (window && window->isVisible() && window->windowHandle()) {
            const QMargins frame = window->windowHandle()->frameMargins();
            if (!frame.isNull()) {
                return frame;
            }
        }
    }
    return {10, 40, 10, 10};
}

// The size follows from the template and the font, unless that is larger than the room on
// `screen`: then each axis shrinks just enough to fit, and the font only as far as the
// captions need to stay whole in their controls.
void CDialog::FitTo(QScreen* screen) {
    fittedScreen_ = screen;
    if (fontFitted_) {
        setFont(QFont());  // back to the font the dialog inherits
        fontFitted_ = false;
    }
    units_ = UnitsOf(font());
    if (screen) {
        const QSize room = screen->availableGeometry().marginsRemoved(FrameAllowance()).size();
        if (units_.X(template_.cx) > room.width()) {
            units_.xNum = 4LL * std::max(1, room.width());
            units_.xDen = static_cast<long long>(template_.cx) * units_.baseX;
        }
        if (units_.Y(template_.cy) > room.height()) {
            units_.yNum = 8LL * std::max(1, room.height());
            units_.yDen = static_cast<long long>(template_.cy) * units_.baseY;
        }
    }
    // Columns laid out for the old width keep their share of the new one, rounded down so
    // that together they never need a scroll bar.
    const QList<ListView*> lists = findChildren<ListView*>(Qt::FindDirectChildrenOnly);
    std::vector<int> oldWidths;
    for (const ListView* list : lists) {
        oldWidths.push_back(list->contentsRect().width());
    }
    LayOut();
    for (qsizetype i = 0; i < lists.size(); ++i) {
        QHeaderView* header = lists[i]->header();
        const int newWidth = lists[i]->contentsRect().width();
        if (oldWidths[i] > 0 && newWidth != oldWidths[i]) {
            for (int section = 0; section < header->count(); ++section) {
                header->resizeSection(
                    section, static_cast<int>(static_cast<long long>(header->sectionSize(section)) *
                                              newWidth / oldWidths[i]));
            }
        }
    }
    if (units_.Scaled()) {
        QFont smaller = font();
        while (!CaptionsFit() && ShrinkFont(smaller)) {
            setFont(smaller);
            fontFitted_ = true;
        }
    }
}

void CDialog::LayOut() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const ControlTemplate& control = template_.controls[i];
        controls_[i]->setGeometry(units_.X(control.x), units_.Y(control.y), units_.X(control.cx),
                                  units_.Y(control.cy));
    }
    setFixedSize(units_.X(template_.cx), units_.Y(template_.cy));
}

// Whether every caption shows whole in its control with the current font: a button's text
// with the style's margin inside its frame, a label's text, an edit box's line.
bool CDialog::CaptionsFit() const {
    for (const QWidget* widget : controls_) {
        if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect inside =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QSize text =
                button->fontMetrics().size(Qt::TextShowMnemonic, button->text()) +
                QSize(button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button), 0);
            if (text.width() > inside.width() || text.height() > inside.height()) {
                return false;
            }
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            const QSize text = label->fontMetrics().size(0, label->text());
            if (!label->text().isEmpty() && (text.width() > label->contentsRect().width() ||
                                             text.height() > label->contentsRect().height())) {
                return false;
            }
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            if (edit->minimumSizeHint().height() > edit->height()) {
                return false;
            }
        }
    }
    return true;
}

void CDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // A place given since the dialog was made (the one of the last run) may be on another
        // screen; wherever it is, the whole dialog stays on its screen.
        QScreen* screen = OpeningScreen();
        if (screen != fittedScreen_) {
            FitTo(screen);
        }
        if (screen && testAttribute(Qt::WA_Moved)) {
            const QRect room = screen->availableGeometry();
            const QMargins frame = FrameAllowance();
            const QSize outer = size().grownBy(frame);
            move(std::clamp(pos().x(), room.left(),
                            std::max(room.left(), room.right() + 1 - outer.width())),
                 std::clamp(pos().y(), room.top(),
                            std::max(room.top(), room.bottom() + 1 - outer.height())));
        }
    }
    QDialog::showEvent(event);
}

// Every button's click is a command with the button's id; list notifications go to the
// map's entries for that list.
void CDialog::WireMessageMap() {
    for (const ControlTemplate& control : template_.controls) {
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(control.id))) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, id = control.id] { Command(id); });
        }
    }
    for (const MessageMapEntry& entry : GetMessageMap()) {
        if (auto* list = qobject_cast<ListView*>(GetDlgItem(entry.id))) {
            connect(list, &ListView::Notify, this, [this, &entry](const NMLISTVIEW& notification) {
                if (notification.hdr.code != entry.code) {
                    return;
                }
                NMLISTVIEW copy = notification;
                LRESULT result = 0;
                Dispatch([&] { entry.handler(*this, &copy.hdr, &result); });
            });
        }
    }
}

}  // namespace parvex
