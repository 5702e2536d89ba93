#include "platform/ui/DialogTemplate.h"

namespace parvex {
namespace {

// n / d for d > 0, rounded half away from zero, as Windows' MulDiv rounds.
int Rounded(long long n, long long d) {
    return static_cast<int>((n >= 0 ? n + d / 2 : n - d / 2) / d);
}

}  // namespace

int DialogUnits::X(int units) const {
    return Rounded(static_cast<long long>(units) * baseX * xNum, 4 * xDen);
}
int DialogUnits::Y(int units) const {
    return Rounded(static_cast<long long>(units) * baseY * yNum, 8 * yDen);
}

}  // namespace parvex
