#pragma once

#include <cstdint>
#include <string>

namespace parvex {

// An amount of data as people read it: "512 bytes" below a KiB, else two decimals and the
// binary unit ("1.50 MiB").
std::string FormatDataSize(std::uint64_t bytes);

}  // namespace parvex
