#pragma once

#include <string>
#include <string_view>

namespace parvex::cli {

// A path as a message shows it, in single quotes: 'docs/a b'. A path that holds a quote, a
// control character (a newline, a tab), bytes that are not UTF-8 or a character the window
// too shows as an escape (a bidi control, a zero-width space: fs::VisiblePiece) is written
// with escapes instead, as bash's $'...' reads them: $'a\nb', $'it\'s', $'caf\351',
// $'evil\u202Egpj.exe'. An octal escape is one byte, \u and \U one character. Either way the
// message stays on one line and tells every two paths apart.
std::string QuotedName(std::string_view path);

}  // namespace parvex::cli
