#pragma once

#include <functional>
#include <string_view>

namespace parvex::fs {

// The file operations a test can make fail, whoever the caller runs as (permission bits stop
// nothing for root, so tests cannot rely on them).
enum class Operation { ListFolder, CreateFolder, WriteData, Rename };

// Returns an errno to fail the operation on the named entry, or 0 to let it run.
using FaultInjector = std::function<int(Operation operation, std::string_view name)>;

// Installs an injector for the guard's lifetime.
class FaultInjection {
public:
    explicit FaultInjection(FaultInjector injector);
    ~FaultInjection();
    FaultInjection(const FaultInjection&) = delete;
    FaultInjection& operator=(const FaultInjection&) = delete;
};

// 0, or the injected errno. Cheap when nothing is installed.
int InjectedFault(Operation operation, std::string_view name);

}  // namespace parvex::fs
