#include "cli/QuotedName.h"

#include <cstdint>

#include "platform/fs/DisplayName.h"

namespace parvex::cli {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` that encodes a printable
// character, or 0: control characters (C0, DEL, C1) and malformed bytes are not shown as such.
std::size_t PrintableLength(std::string_view text) {
    char32_t code;
    const std::size_t length = fs::Utf8SequenceLength(text, code);
    // Below U+00A0 lie the C0 controls, DEL and the C1 controls.
    return length > 0 && code >= 0x20 && code != 0x7f && (code < 0x80 || code >= 0xa0) ? length : 0;
}

}  // namespace

std::string QuotedName(std::string_view path) {
    bool plain = true;
    for (std::size_t i = 0; i < path.size() && plain;) {
        const std::size_t length = PrintableLength(path.substr(i));
        plain = length > 0 && path[i] != '\'';
        i += length;
    }
    if (plain) {
        return "'" + std::string(path) + "'";
    }
    std::string quoted = "$'";
    for (std::size_t i = 0; i < path.size();) {
        const char c = path[i];
        const std::size_t length = PrintableLength(path.substr(i));
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (length > 0) {
            quoted.append(path.substr(i, length));
            i += length;
            continue;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\r') {
            quoted += "\\r";
        } else {
            const auto byte = static_cast<std::uint8_t>(c);
            quoted += '\\';
            quoted += static_cast<char>('0' + (byte >> 6));
            quoted += static_cast<char>('0' + ((byte >> 3) & 7));
            quoted += static_cast<char>('0' + (byte & 7));
        }
        ++i;
    }
    return quoted + "'";
}

}  // namespace parvex::cli
