/*
 * Measures UTF-8 text in terminal columns and cuts it to fit a given number of them. DisplayWidth
 * and TailOfWidth both split the text with Characters, which gets its widths from CharacterWidth,
 * and that looks the character up in two fixed range tables. No terminal is asked, so the same
 * text gives the same width everywhere.
 */
#include "cli/DisplayWidth.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/fs/DisplayName.h"

namespace parvex::cli {
namespace {

using Range = std::pair<char32_t, char32_t>;

constexpr Range kCombining[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};

// Both ends of a range count as inside. The scan is linear, so a table needs no particular order.
template <std::size_t N>
bool In(const Range (&ranges)[N], char32_t c) {
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [c](const Range& r) { return c >= r.first && c <= r.second; });
}

// Each character of `text` as where it starts and its width; a byte that is not UTF-8
// counts as one column (it would be shown escaped anyway).
std::vector<std::pair<std::size_t, std::size_t>> Characters(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> characters;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c;
        const std::size_t length = fs::Utf8SequenceLength(text.substr(at), c);
        // A length of 0 means nothing was decoded, so `c` is not looked at then; the step below
        // still moves on one byte, which keeps the loop from standing still.
        characters.emplace_back(at, length == 0 ? 1 : CharacterWidth(c));
        at += length == 0 ? 1 : length;
    }
    return characters;
}

}  // namespace

std::size_t CharacterWidth(char32_t c) {
    if (In(kCombining, c)) {
        return 0;
    }
    return In(kWide, c) ? 2 : 1;
}

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (const auto& [start, columns] : Characters(text)) {
        width += columns;
    }
    return width;
}

std::string TailOfWidth(std::string_view text, std::size_t columns) {
    const auto characters = Characters(text);
    // Starting at the end of the text makes the result empty when not even the last character
    // fits.
    std::size_t width = 0, start = text.size();
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        // With 3 columns and a text ending in two wide characters, the last brings the width to 2
        // and the one before would make it 4, so only the last is kept.
        if (width + it->second > columns) {
            break;
        }
        width += it->second;
        start = it->first;
    }
    // A combining mark left at the start would sit on nothing: drop it too.
    while (start < text.size()) {
        char32_t c;
        const std::size_t length = fs::Utf8SequenceLength(text.substr(start), c);
        if (length == 0 || CharacterWidth(c) != 0) {
            break;
        }
        start += length;
    }
    return std::string(text.substr(start));
}

}  // namespace parvex::cli
