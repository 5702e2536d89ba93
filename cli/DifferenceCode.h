#pragma once

#include <string>

#include "engine/Compare.h"

namespace parvex::cli {

// The code that parvex-diff prints for a difference: the side holding the entry (R Primary,
// L Secondary), then the kind (S size differs, C content differs, K a file facing a folder,
// F file, D folder followed by its file count): "RS", "RC", "RK", "RF", "RD<n>", "LF" or
// "LD<n>".
std::string DifferenceCode(const Difference& difference);

}  // namespace parvex::cli
