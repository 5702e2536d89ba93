#include "platform/ui/CDialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyleOptionButton>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <new>

#include "platform/ui/CWinApp.h"
#include "platform/ui/qt/ListView.h"

namespace parvex {
namespace {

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

// file:///path and file://localhost/path name this machine; file://host/path may not.
bool NamesThisMachine(const QUrl& url) {
    const QString host = url.host();
    return host.isEmpty() || host == QLatin1String("localhost") ||
           host == QSysInfo::machineHostName();
}

// The local paths a drop names, as their exact bytes, in its order.
std::vector<std::string> DroppedPaths(const QMimeData& mime) {
    std::vector<std::string> paths;
    for (const QUrl& url : mime.urls()) {
        if (url.scheme() != QLatin1String("file") || !NamesThisMachine(url)) {
            continue;
        }
        // QUrl::toLocalFile decodes as UTF-8 and loses the bytes of other names: take the
        // path still percent-encoded and decode it to bytes.
        std::string path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        if (!path.empty()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

// The folder is only named, never moved: a drop accepted as a move would let the file
// manager delete what it sent. Link or Copy, whichever the source offers; neither: refused.
bool AcceptWithoutMove(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    if (offered & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
    } else if (offered & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
    } else {
        return false;
    }
    event->accept();
    return true;
}

}  // namespace

// Drags over the controls that accept files, handed to the dialog's OnDropFiles.
class CDialog::DropFilter final : public QObject {
public:
    explicit DropFilter(CDialog& dialog) : QObject(&dialog), dialog_(dialog) {}

    void Watch(int id) {
        if (QWidget* control = dialog_.GetControl(id)) {
            control->setAcceptDrops(true);
            control->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::DragLeave) {
            offered_.reset();
            return false;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
            return false;
        }
        const int id = watched->objectName().toInt();
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* mime = drop->mimeData();
        // What the drag offers is asked once, when it enters: a drag calls for DragMove at
        // every step of the pointer, and a slow mount must not be asked each time.
        if (type == QEvent::DragEnter || !offered_) {
            BOOL taken = FALSE;
            const std::vector<std::string> paths =
                mime ? DroppedPaths(*mime) : std::vector<std::string>();
            if (!paths.empty()) {
                dialog_.Dispatch([&] { taken = dialog_.OnDropFiles(id, paths, FALSE); });
            }
            offered_ = taken ? std::optional(paths) : std::nullopt;
        }
        if (!offered_) {
            // Plain text drops into an edit box as into any other. Files, other machines'
            // folders and web links are refused, and the pointer says so before the button
            // is released; an edit box would otherwise take in their URL as text.
            if (mime && !mime->hasUrls() && qobject_cast<QLineEdit*>(watched)) {
                return false;
            }
            event->ignore();
            return true;
        }
        if (!AcceptWithoutMove(drop) || type != QEvent::Drop) {
            return true;
        }
        const std::vector<std::string> paths = std::move(*offered_);
        offered_.reset();
        dialog_.Dispatch([&] { dialog_.OnDropFiles(id, paths, TRUE); });
        return true;
    }

private:
    CDialog& dialog_;
    std::optional<std::vector<std::string>> offered_;  // the paths of a drag that is taken
};

void DDX_Control(CDataExchange* pDX, int id, CListCtrl& control) {
    if (!control.GetView()) {
        control.Attach(qobject_cast<ListView*>(pDX->m_pDlgWnd->GetControl(id)));
    }
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    auto* edit = qobject_cast<QLineEdit*>(pDX->m_pDlgWnd->GetControl(id));
    if (pDX->m_bSaveAndValidate) {
        value = edit->text();
    } else {
        edit->setText(QString(value));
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

UINT CMenu::GetMenuState(UINT nID, UINT /*nFlags*/) const {
    for (const Item& item : items_) {
        if (!(item.flags & MF_SEPARATOR) && item.id == nID) {
            return item.flags;
        }
    }
    return static_cast<UINT>(-1);
}

CString CMenu::GetMenuString(UINT nID, UINT /*nFlags*/) const {
    for (const Item& item : items_) {
        if (!(item.flags & MF_SEPARATOR) && item.id == nID) {
            return item.text;
        }
    }
    return {};
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* pParentWnd)
    : QDialog(pParentWnd ? pParentWnd->m_hWnd : nullptr),
      CWnd(this),
      template_(dialogTemplate),
      units_(UnitsOf(font())) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString(template_.caption));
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
            QWidget* widget = GetControl(control.id);
            if (widget && (control.styles & WS_TABSTOP) && widget->isEnabled()) {
                widget->setFocus();
                break;
            }
        }
    }
}

INT_PTR CDialog::DoModal() {
    // A dialog given no owner is owned by the main window, as message boxes are.
    CWnd* main = AfxGetMainWnd();
    QWidget* owner = main ? main->m_hWnd : nullptr;
    if (!parentWidget() && owner && owner != this) {
        setParent(owner, windowFlags());
    }
    Create();
    return exec();
}

void CDialog::EndDialog(int result) {
    done(result);
}

QWidget* CDialog::GetControl(int id) const {
    const CWnd* control = GetDlgItem(id);
    return control ? control->m_hWnd : nullptr;
}

CMenu* CDialog::GetSystemMenu(BOOL /*revert*/) {
    return &systemMenu_;
}

void CDialog::SetIcon(HICON icon, BOOL /*bigIcon*/) {
    if (icon) {
        setWindowIcon(*icon);
    }
}

void CDialog::Default() {
    if ((currentSysCommand_ & 0xFFF0) == SC_CLOSE) {
        OnClose();
    }
    // Moving, sizing and the rest belong to the window manager on Linux.
}

void CDialog::SendSysCommand(UINT nID, LPARAM lParam) {
    const UINT previous = std::exchange(currentSysCommand_, nID);
    Dispatch([&] { OnSysCommand(nID, lParam); });
    currentSysCommand_ = previous;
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
    menu.addAction("Close")->setData(SC_CLOSE);
    for (const CMenu::Item& item : systemMenu_.items_) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
        } else {
            QAction* action = menu.addAction(QString(item.text));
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
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            messageTime_ = static_cast<const QInputEvent*>(event)->timestamp();
            break;
        default:
            break;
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
                auto* button = new QPushButton(QString(control.caption), this);
                // Enter is the dialog's to route (see keyPressEvent), not Qt's default button.
                button->setAutoDefault(false);
                button->setDefault(control.styles & BS_DEFPUSHBUTTON);
                widget = button;
                break;
            }
            case ControlKind::Static: {
                auto* label = new QLabel(QString(control.caption), this);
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
                label->setPixmap(QIcon(QString(control.caption)).pixmap(32, 32));
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget = label;
                break;
            }
        }
        if (control.id != -1) {
            widget->setObjectName(QString::number(control.id));
        }
        controls_.push_back(std::make_unique<CWnd>(widget));
        widget->setEnabled(!(control.styles & WS_DISABLED));
        if (!control.accessibleName.IsEmpty()) {
            widget->setAccessibleName(QString(control.accessibleName));
        }
        if (!control.accessibleDescription.IsEmpty()) {
            widget->setAccessibleDescription(QString(control.accessibleDescription));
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
        controls_[i]->m_hWnd->setGeometry(units_.X(control.x), units_.Y(control.y),
                                          units_.X(control.cx), units_.Y(control.cy));
    }
    setFixedSize(units_.X(template_.cx), units_.Y(template_.cy));
}

// Whether every caption shows whole in its control with the current font: a button's text
// with the style's margin inside its frame, a label's text, an edit box's line.
bool CDialog::CaptionsFit() const {
    for (const auto& control : controls_) {
        const QWidget* widget = control->m_hWnd;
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
        if (auto* button = qobject_cast<QAbstractButton*>(GetControl(control.id))) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, id = control.id] { Command(id); });
        }
    }
    for (const MessageMapEntry& entry : GetMessageMap()) {
        if (auto* list = qobject_cast<ListView*>(GetControl(entry.id))) {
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

// Closing the window asks the dialog (OnClose); it stays open when the dialog does not end.
void CDialog::closeEvent(QCloseEvent* event) {
    if (!isVisible()) {
        event->accept();
        return;
    }
    const QPointer<CDialog> alive(this);
    Dispatch([&] { OnClose(); });
    if (alive && isVisible()) {
        event->ignore();
    } else {
        event->accept();
    }
}

UINT_PTR CDialog::SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
    QTimer*& timer = timers_[nIDEvent];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this,
                [this, nIDEvent] { Dispatch([&] { OnTimer(nIDEvent); }); });
    }
    timer->start(static_cast<int>(nElapse));
    return nIDEvent;
}

BOOL CDialog::KillTimer(UINT_PTR nIDEvent) {
    const auto found = timers_.find(nIDEvent);
    if (found == timers_.end() || !found->second->isActive()) {
        return FALSE;
    }
    found->second->stop();
    return TRUE;
}

// A queued call dies with the dialog: Qt drops what is queued for a QObject that is gone.
void CDialog::PostCall(std::function<void()> call) {
    const std::lock_guard lock(postedLock_);
    posted_.push_back(std::move(call));
    if (!postWaiting_) {
        postWaiting_ = true;
        // By name, so that nothing this thread allocates is read by the window's thread
        // other than under postedLock_.
        QMetaObject::invokeMethod(this, "RunPostedCalls", Qt::QueuedConnection);
    }
}

LONG CDialog::GetMessageTime() const {
    return static_cast<LONG>(messageTime_);
}

void CDialog::DragAcceptFiles(int id) {
    if (!drops_) {
        drops_ = new DropFilter(*this);
    }
    drops_->Watch(id);
}

}  // namespace parvex

namespace parvex {

void CDialog::done(int result) {
    Dispatch([&] { OnDestroy(); });
    QDialog::done(result);
}

namespace {

// Wayland tells programs nothing about where their windows are.
bool PlacesWindows() {
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

}  // namespace

BOOL CDialog::GetTopLeft(POINT* topLeft) const {
    if (!PlacesWindows()) {
        return FALSE;
    }
    *topLeft = {pos().x(), pos().y()};
    return TRUE;
}

BOOL CDialog::PlaceAt(POINT topLeft) {
    const QPoint position(topLeft.x, topLeft.y);
    if (!PlacesWindows() || !QGuiApplication::screenAt(position + QPoint(size().width() / 2, 8))) {
        return FALSE;
    }
    move(position);
    return TRUE;
}

}  // namespace parvex
