#pragma once

#include <string>
#include <string_view>

namespace parvex::cli {

// A path as a message shows it, in single quotes: 'docs/a b'. A path that holds a quote, a
// control character (a newline, a tab) or bytes that are not UTF-8 is written with escapes
// instead, as ls writes it for a terminal: $'a\nb', $'it\'s', $'caf\351'. Either way the
// message stays on one line and tells every two paths apart.
std::string QuotedName(std::string_view path);

}  // namespace parvex::cli
