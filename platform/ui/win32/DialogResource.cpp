#include "platform/ui/win32/DialogResource.h"

namespace parvex::win32 {
namespace {

// The system's predefined control classes, as a template names them.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
// The application's icon, as the resource script numbers it.
constexpr WORD kAppIcon = 128;

class Writer {
public:
    void Word(WORD value) { words_.push_back(value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Short(int value) { Word(static_cast<WORD>(static_cast<short>(value))); }
    void Text(const CString& text) {
        for (const char16_t unit : text.Units()) {
            Word(unit == 0 ? u' ' : unit);
        }
        Word(0);
    }
    void Ordinal(WORD value) {
        Word(0xFFFF);
        Word(value);
    }
    void AlignToDword() {
        if (words_.size() % 2 != 0) {
            Word(0);
        }
    }
    std::vector<WORD> Take() { return std::move(words_); }

private:
    std::vector<WORD> words_;
};

// An icon's caption names its resource: "#128" or "128" by number, else by name; none is the
// application's icon.
void IconTitle(Writer& out, const CString& caption) {
    const std::u16string& units = caption.Units();
    const std::size_t first = !units.empty() && units[0] == u'#' ? 1 : 0;
    if (first == units.size()) {
        out.Ordinal(kAppIcon);
        return;
    }
    unsigned long number = 0;
    for (std::size_t i = first; i < units.size(); ++i) {
        if (units[i] < u'0' || units[i] > u'9' ||
            (number = number * 10 + (units[i] - u'0')) > 0xFFFF) {
            out.Text(caption);
            return;
        }
    }
    out.Ordinal(static_cast<WORD>(number));
}

}  // namespace

DWORD ControlStyle(const ControlTemplate& control) {
    const DWORD common = WS_CHILD | WS_VISIBLE | (control.styles & (WS_DISABLED | WS_TABSTOP));
    switch (control.kind) {
        case ControlKind::ListView:
            // Virtual: the rows live with the program and the list asks for what it draws.
            // Whatever covers the list (its status box) is never painted over.
            return common | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_BORDER |
                   WS_CLIPSIBLINGS | (control.styles & (LVS_SINGLESEL | LVS_NOCOLUMNHEADER));
        case ControlKind::Edit:
            return common | ES_LEFT | ES_AUTOHSCROLL | (control.styles & WS_BORDER);
        case ControlKind::PushButton:
            return common |
                   ((control.styles & BS_DEFPUSHBUTTON) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        case ControlKind::Static: {
            // Plain text, as the captions are written: an ampersand is one.
            const DWORD alignment = control.styles & SS_TYPEMASK;
            return common | SS_NOPREFIX |
                   (alignment == SS_RIGHT    ? SS_RIGHT
                    : alignment == SS_CENTER ? SS_CENTER
                                             : SS_LEFT);
        }
        case ControlKind::Icon:
            return common | SS_ICON;
    }
    return common;
}

std::vector<WORD> DialogResource(const DialogTemplate& dialog, WORD pointSize) {
    Writer out;
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature: the extended form
    out.Dword(0);      // helpID
    out.Dword(0);      // exStyle
    out.Dword(kDialogStyle);
    out.Word(static_cast<WORD>(dialog.controls.size()));
    out.Short(0);
    out.Short(0);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(dialog.caption);
    out.Word(pointSize);
    out.Word(FW_NORMAL);
    out.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
    out.Text("MS Shell Dlg");
    for (const ControlTemplate& control : dialog.controls) {
        out.AlignToDword();
        out.Dword(0);  // helpID
        out.Dword(0);  // exStyle
        out.Dword(ControlStyle(control));
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Dword(static_cast<DWORD>(control.id));
        switch (control.kind) {
            case ControlKind::ListView:
                out.Text(CString(WC_LISTVIEWW));
                out.Text(control.caption);
                break;
            case ControlKind::Edit:
                out.Ordinal(kEditAtom);
                out.Text(control.caption);
                break;
            case ControlKind::PushButton:
                out.Ordinal(kButtonAtom);
                out.Text(control.caption);
                break;
            case ControlKind::Static:
                out.Ordinal(kStaticAtom);
                out.Text(control.caption);
                break;
            case ControlKind::Icon:
                out.Ordinal(kStaticAtom);
                IconTitle(out, control.caption);
                break;
        }
        out.Word(0);  // no creation data
    }
    return out.Take();
}

}  // namespace parvex::win32
