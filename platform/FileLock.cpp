/*
 * Keeps one descriptor open for as long as the flock lock is held: Take stores it only once the
 * lock is granted, and Release closes it and goes back to -1.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrorText.h"

namespace tolmi {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::Result FileLock::Take(const std::string& path, Kind kind, bool wait) {
    // An earlier lock is given up first, even if the new attempt then fails.
    Release();
    error_.clear();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        error_ = ErrorText(errno);
        return Result::Failed;
    }
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
    int rc;
    // A signal can interrupt the wait, so EINTR asks again.
    while ((rc = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        // close may change errno, so the reason is saved before it.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return Result::Busy;
        error_ = ErrorText(err);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Held;
}

void FileLock::Release() {
    // Closing the only descriptor of the open file drops its lock.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace tolmi
