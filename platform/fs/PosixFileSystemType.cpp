#include "platform/fs/PosixFileSystemType.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace parvex::fs {
namespace {

// The type /proc/self/mountinfo gives the mount of `device` ("fuse.fusefat"), or "".
std::string MountType(dev_t device) {
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, numbers, field;
        fields >> id >> parent >> numbers;
        if (numbers != wanted) {
            continue;
        }
        while (fields >> field && field != "-") {
        }
        fields >> field;
        return field;
    }
    return {};
}

// The device an open folder lies on, without a round trip to a network server: it never
// changes while the folder is open. False when it cannot be found out.
bool DeviceOf(int folder, dev_t& device) {
    struct statx st;
    if (statx(folder, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, 0, &st) != 0) {
        return false;
    }
    device = makedev(st.stx_dev_major, st.stx_dev_minor);
    return true;
}

}  // namespace

FileSystemType TypeOf(int folder) {
    // Network file systems, and FUSE, whose every request goes through a daemon.
    static constexpr unsigned long kWaiting[] = {
        FUSE_SUPER_MAGIC,
        0x6969,      // NFS
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
        0x00C36400,  // Ceph
        0x01021997,  // 9P
        0x5346414F,  // AFS
        0x47504653,  // GPFS
        0x0BD00BD0,  // Lustre
    };
    struct statfs info;
    if (fstatfs(folder, &info) != 0) {
        return {};
    }
    const auto magic = static_cast<unsigned long>(info.f_type);
    FileSystemType type{true, std::ranges::find(kWaiting, magic) != std::end(kWaiting),
                        magic == MSDOS_SUPER_MAGIC};
    dev_t device;
    if (magic == FUSE_SUPER_MAGIC && DeviceOf(folder, device)) {
        const std::string mount = MountType(device);
        type.fat = mount == "fuse.fusefat" || mount == "fuseblk.fusefat" || mount == "fuse.vfat";
    }
    return type;
}

bool OnSpinningDisk(int folder) {
    dev_t id;
    if (!DeviceOf(folder, id)) {
        return false;
    }
    const std::string device =
        "/sys/dev/block/" + std::to_string(major(id)) + ":" + std::to_string(minor(id));
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        std::ifstream rotational(device + queue);
        int spins = 0;
        if (rotational >> spins) {
            return spins == 1;
        }
    }
    return false;
}

}  // namespace parvex::fs
