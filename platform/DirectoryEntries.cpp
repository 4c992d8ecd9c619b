/*
 * Refills the buffer with getdents64 whenever its records are used up, and hands them out one by
 * one.
 */
#include "platform/DirectoryEntries.h"

#include <dirent.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace tolmi {

bool DirectoryEntries::Next(Entry& entry) {
    while (at_ >= size_) {
        if (fd_ < 0) return false;
        const ssize_t n = getdents64(fd_, buffer_, sizeof buffer_);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            // Later calls then return false without reading again.
            fd_ = -1;
            return false;
        }
        if (n == 0) {
            fd_ = -1;
            return false;
        }
        size_ = static_cast<std::size_t>(n);
        at_ = 0;
    }
    const auto* d = reinterpret_cast<const dirent64*>(buffer_ + at_);
    at_ += d->d_reclen;
    // Points into the buffer, so the name holds only until a refill.
    entry.name = d->d_name;
    entry.type = d->d_type;
    return true;
}

}  // namespace tolmi
