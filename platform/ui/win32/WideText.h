#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Win.h"

namespace parvex::win32 {

// The system's UTF-16 units as our text, unit for unit: an unpaired surrogate stays one.
inline CString FromWide(std::wstring_view units) {
    return CString(
        std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
}

inline std::wstring_view Wide(const CString& text) {
    return {text.GetWide(), static_cast<std::size_t>(text.GetLength())};
}

}  // namespace parvex::win32
