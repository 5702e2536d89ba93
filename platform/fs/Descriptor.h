/*
 * Owns one file descriptor, with -1 standing for none.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace parvex::fs {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept {
        // The old descriptor moves to `other`, whose destructor closes it.
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    // The caller must now close it; the destructor sees -1 and does nothing.
    int Release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace parvex::fs
