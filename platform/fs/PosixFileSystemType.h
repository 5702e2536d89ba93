#pragma once

#include <string>

namespace parvex::fs {

// What kind of file system a folder lies on, as far as the walk and the copy need to know:
// the one place that asks (fstatfs, and for FUSE the mount's own type).
struct FileSystemType {
    bool known = false;         // false when the system would not say
    bool requestsWait = false;  // a network or a daemon answers every request
    bool fat = false;           // holds no file of 4 GiB or more (vfat, or fusefat)
};

FileSystemType TypeOf(int folder);

// True where sysfs says the block device under the folder spins (queue/rotational of the
// device, or of the disk a partition lies on). False where it cannot say: a file system on no
// single block device (tmpfs, device mapper, network).
bool OnSpinningDisk(int folder);

}  // namespace parvex::fs
