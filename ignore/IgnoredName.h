#pragma once

#include <string>
#include <vector>

#include "platform/ui/Win.h"

namespace parvex {

// Why a name typed into the ignore list editor cannot go on the list, or empty when it can:
// one of only spaces looks like nothing is there, one holding the separator can never match
// (only an entry's own name is compared), and one already listed adds nothing. `others` are
// the names it would stand beside (a replaced row's own name left out). An empty name is
// refused without a word, before this is asked.
std::string RefuseIgnoredName(const CString& name, const std::vector<CString>& others);

}  // namespace parvex
