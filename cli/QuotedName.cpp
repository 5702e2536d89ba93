#include "cli/QuotedName.h"

#include <cstdint>

namespace parvex::cli {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` that encodes a printable
// character, or 0: control characters (C0, DEL, C1) and malformed bytes are not shown as such.
std::size_t PrintableLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    }
    std::size_t length;
    std::uint32_t code;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3f);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    if (overlong || surrogate || code > 0x10ffff || code < 0xa0) {
        return 0;  // below U+00A0 after the ASCII range lie the C1 controls
    }
    return length;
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
