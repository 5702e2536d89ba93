#pragma once

#include <string>
#include <string_view>

namespace parvex::fs {

// The length of the valid UTF-8 sequence at the start of `s` (non-empty), with the code point
// it encodes, or 0 when it is not one: overlong forms, surrogates and code points above
// U+10FFFF are not valid.
std::size_t Utf8SequenceLength(std::string_view s, char32_t& codePoint);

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

// A name or path as drawn on the screen and read by a screen reader: on one line, and
// different byte strings always look different. Bytes that are not UTF-8 appear as \xHH,
// control characters as \n, \t, \r or \xHH, characters that reorder or break lines (bidi
// controls, line and paragraph separators) as \uHHHH, and a backslash as \\.
std::u16string NativeToVisible(std::string_view native);

}  // namespace parvex::fs
