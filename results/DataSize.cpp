/*
 * Scales a byte count by the position of its highest set bit, ten bits to a unit.
 */
#include "results/DataSize.h"

#include <bit>
#include <cstdio>

namespace parvex {

std::string FormatDataSize(std::uint64_t bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    // 1536 has bit 10 as its highest, giving power 1 and "1.50 KiB"; bit 63 gives 6, the last
    // unit.
    const int power = bytes == 0 ? 0 : (63 - std::countl_zero(bytes)) / 10;
    if (power == 0) {
        return std::to_string(bytes) + " bytes";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %s",
                  static_cast<double>(bytes) / static_cast<double>(1ULL << (10 * power)),
                  kUnits[power - 1]);
    return text;
}

}  // namespace parvex
