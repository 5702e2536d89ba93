/*
 * Keeps one injector for the whole process, which file operations ask for a fault.
 */
#include "platform/fs/FaultInjection.h"

namespace parvex::fs {
namespace {
FaultInjector& Installed() {
    static FaultInjector injector;
    return injector;
}
}  // namespace

FaultInjection::FaultInjection(FaultInjector injector) {
    Installed() = std::move(injector);
}
FaultInjection::~FaultInjection() {
    // Empties the slot and restores no earlier injector, so guards do not nest.
    Installed() = nullptr;
}

int InjectedFault(Operation operation, std::string_view name) {
    const FaultInjector& injector = Installed();
    return injector ? injector(operation, name) : 0;
}

}  // namespace parvex::fs
