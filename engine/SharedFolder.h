#pragma once

#include <memory>

#include "engine/FileSystem.h"

namespace parvex {

// An open folder that stays open while anyone holds it: the descent path that entered it and
// the read-ahead jobs that open folders inside it. The last holder to let go closes it, so a
// job never opens a name through a descriptor that the system has meanwhile given to another
// folder, whatever the path closes to stay within its limit.
class SharedFolder {
public:
    SharedFolder() = default;
    // Takes over `folder`, which must be open: its handle is the holder's from now on (also
    // when holding fails for want of memory, which closes it and throws).
    SharedFolder(FileSystem& fileSystem, OpenFolder& folder) {
        try {
            held_ = std::make_shared<Held>(fileSystem, folder);
        } catch (...) {
            fileSystem.Close(folder);
            throw;
        }
        folder.handle = -1;
    }

    const OpenFolder& operator*() const { return held_->folder; }
    const OpenFolder* operator->() const { return &held_->folder; }
    const OpenFolder* get() const { return held_ ? &held_->folder : nullptr; }
    explicit operator bool() const { return held_ != nullptr; }
    // Lets go; closes the folder if no one else holds it.
    void reset() { held_.reset(); }

private:
    struct Held {
        Held(FileSystem& fileSystem, const OpenFolder& folder)
            : fileSystem(fileSystem), folder(folder) {}
        ~Held() { fileSystem.Close(folder); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        FileSystem& fileSystem;
        OpenFolder folder;
    };
    std::shared_ptr<Held> held_;
};

}  // namespace parvex
