#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace parvex::cli {

// Columns a character takes on a terminal: 0 for combining marks, 2 for wide East Asian
// characters and emoji, 1 for the rest. Independent of the locale, so the progress line fits
// however the program was started.
std::size_t CharacterWidth(char32_t c);

// Columns `text` (UTF-8) takes.
std::size_t DisplayWidth(std::string_view text);

// The longest end of `text` (UTF-8) that fits in `columns`, cut between characters, never
// inside one.
std::string TailOfWidth(std::string_view text, std::size_t columns);

}  // namespace parvex::cli
