/*
 * Decides whether a typed name may join the ignore list, and words the reason when it may not. The
 * checks run in order and the first that fails gives the message.
 */
#include "ignore/IgnoredName.h"

#include <algorithm>

#include "engine/PathSeparator.h"

namespace parvex {
namespace {

// Unicode's white space: what a person cannot tell from no name at all.
bool IsSpace(char16_t unit) {
    // Each value here is below U+10000, so testing single UTF-16 units is enough.
    return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 ||
           unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 ||
           unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

}  // namespace

std::string RefuseIgnoredName(const CString& name, const std::vector<CString>& others) {
    const std::u16string& units = name.Units();
    // all_of is true for no units, so an empty name would get this message too; the dialog drops
    // empty names beforehand.
    if (std::all_of(units.begin(), units.end(), IsSpace)) {
        return "A name of only spaces is not added: it would look like no name at all.";
    }
    if (name.Find(static_cast<char16_t>(kSeparator)) != -1) {
        return std::string("A name holding '") + kSeparator +
               "' is not added: only an entry's own name is compared with the list, so it "
               "would never match.";
    }
    if (std::find(others.begin(), others.end(), name) != others.end()) {
        return "This name is already on the list.";
    }
    return {};
}

}  // namespace parvex
