#include "ignore/IgnoredName.h"

#include <algorithm>

#include "engine/PathSeparator.h"

namespace parvex {

std::string RefuseIgnoredName(const CString& name, const std::vector<CString>& others) {
    if (name.trimmed().isEmpty()) {
        return "A name of only spaces is not added: it would look like no name at all.";
    }
    if (name.contains(QChar(kSeparator))) {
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
