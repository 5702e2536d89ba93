#pragma once

#include <string>
#include <string_view>

namespace parvex::fs {

// The length of the valid UTF-8 sequence at the start of `s` (non-empty), with the code point
// it encodes, or 0 when it is not one: overlong forms, surrogates and code points above
// U+10FFFF are not valid.
std::size_t Utf8SequenceLength(std::string_view s, char32_t& codePoint);

// Appends the code point `c` (a surrogate too, as the three bytes UTF-8 would give it).
void AppendUtf8(std::string& out, char32_t c);
// Appends the code point `c`: one unit, or a surrogate pair above U+FFFF.
void AppendUtf16(std::u16string& out, char32_t c);

// File names on Linux are bytes, not text. For display they are decoded as UTF-8, and every
// byte that is not part of valid UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80).
// Valid UTF-8 never decodes to a surrogate, so DisplayToNative(NativeToDisplay(x)) == x for
// every byte string x: a name with a Latin-1 byte can still be shown, copied and opened.
std::u16string NativeToDisplay(std::string_view native);

// The exact inverse on every string NativeToDisplay produces. A surrogate that did not come
// from an escaped byte (text typed by a person) cannot name a file; it becomes U+FFFD.
std::string DisplayToNative(std::u16string_view display);

}  // namespace parvex::fs

namespace parvex::fs {

// How a name is shown to people, in the window and in parvex-diff's messages alike: decoded
// as UTF-8 and cut into pieces, each shown as it is or written as an escape, so that the name
// stays on one line and different byte strings never look alike.
struct VisiblePiece {
    enum class Kind {
        // Shown as it is: letters, symbols and emoji of every plane, marks on a base.
        Text,
        // A byte that is not part of valid UTF-8: written as an escape of the byte.
        Byte,
        // A C0 control or DEL: written \n, \t, \r or as an escape of the byte.
        Control,
        // Written as the code point, with CodePointEscape: a C1 control; a character drawn as
        // nothing (Unicode's default-ignorable code points: zero-width spaces and joiners, the
        // soft hyphen, tags...) or that reorders or breaks the line (a bidi control, a line or
        // paragraph separator); a combining mark or variation selector with no character of its
        // own name to sit on (at the start of a name or right after an escape).
        CodePoint,
    };
    Kind kind;
    char32_t value;          // the code point; the byte itself for Byte
    std::string_view bytes;  // the bytes of the name it stands for
};

// The pieces of a name or path, in order.
class VisiblePieces {
public:
    explicit VisiblePieces(std::string_view native) : rest_(native) {}

    // The next piece; false at the end of the name.
    bool Next(VisiblePiece& piece);

private:
    std::string_view rest_;
    bool afterBase_ = false;  // the last piece is shown as it is and can carry a mark
};

// \uHHHH, or \UHHHHHHHH above U+FFFF, as Python and bash's $'...' read them. The count of
// digits is always the full one, so that a hex digit after the escape is never read into it.
std::string CodePointEscape(char32_t codePoint);

// A name or path as drawn on the screen and read by a screen reader: the pieces above, with
// bytes that are not UTF-8 and controls other than \n, \t and \r as \xHH, and a backslash as
// \\. \xHH below \x80 is always a control, from \x80 on always a byte that is not UTF-8.
std::u16string NativeToVisible(std::string_view native);

}  // namespace parvex::fs
