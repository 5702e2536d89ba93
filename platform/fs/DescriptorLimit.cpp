#include "platform/fs/DescriptorLimit.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace parvex::fs {

void RaiseDescriptorLimit() {
#ifndef _WIN32
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) {
        return;
    }
    // An unlimited hard limit is more than the kernel allows a process (fs.nr_open): where it
    // refuses, a million is plenty.
    const rlim_t wanted = limit.rlim_max;
    limit.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0 && wanted > (rlim_t{1} << 20)) {
        limit.rlim_cur = rlim_t{1} << 20;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

}  // namespace parvex::fs
