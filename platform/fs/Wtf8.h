#pragma once

#include <string>
#include <string_view>

namespace parvex::fs {

// Windows names are UTF-16 code units that need not pair up. The engine's names are bytes: as
// WTF-8, which is UTF-8 in which an unpaired surrogate is written as the three bytes UTF-8
// would give it. So every Windows name becomes bytes and back unchanged, and two names compare
// equal as bytes exactly when they are equal unit for unit. `wchar_t` holds one UTF-16 unit.
std::string ToWtf8(std::wstring_view units);

// The inverse: false when `bytes` is not WTF-8 (bytes that are not UTF-8, or a surrogate pair
// written as two three-byte surrogates, which ToWtf8 never gives), `units` then unspecified.
bool FromWtf8(std::string_view bytes, std::wstring& units);

// The unpaired surrogate a three-byte WTF-8 sequence at the start of `bytes` stands for, or 0.
char32_t LeadingSurrogate(std::string_view bytes);

}  // namespace parvex::fs
