/*
 * Swaps new content into place under a temporary name, so that the target changes in a single
 * rename or link. A constructor creates the temporary, the caller writes through its descriptor,
 * and one of the commit methods closes it and moves it to the target. Two members carry the state
 * between them: fd_ is -1 once closed, and a non-empty temp_ names a file the destructor still has
 * to remove.
 */
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <system_error>

#include "platform/HostHandles.h"
#include "platform/HostPath.h"

namespace tolmi {

bool WaitForDisk(const std::function<int()>& step, const std::function<void()>& tick) {
    int err = 0;
    std::future<int> done;
    if (tick) {
        try {
            done = std::async(std::launch::async, step);
        } catch (const std::system_error&) {
            // No thread to be had: the wait is only unpainted.
        }
    }
    if (done.valid()) {
        while (done.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready) tick();
        err = done.get();
    } else {
        err = step();
    }
    // errno belongs to each thread, so the step hands its error back as a value and it is set
    // again here, on the caller's thread.
    errno = err;
    return err == 0;
}

void SyncDirectory(const std::string& dir, const std::function<void()>& tick) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int handle = fd.get();
    // Best effort: a directory that cannot be opened or synced is not reported to the caller.
    if (handle >= 0) WaitForDisk([handle] { return ::fsync(handle) == 0 ? 0 : errno; }, tick);
}

ReplaceFile::ReplaceFile(const std::string& target) : target_(target) {
    // For "/a/x.ini" the name is ".x.ini.XXXXXX"; mkostemp needs the six X at the end and
    // overwrites them in place.
    temp_ = hostpath::Child(hostpath::Parent(target),
                            "." + target.substr(target.rfind('/') + 1) + ".XXXXXX");
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        temp_.clear();
    }
}

ReplaceFile::ReplaceFile(int dir, const std::string& name, const std::string& temporaryName)
    : dir_(dir), target_(name), temp_(temporaryName) {
    fd_ = ::openat(dir, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = errno;
        // With O_EXCL a failure can mean that another file has this name; clearing it keeps the
        // destructor from deleting that file.
        temp_.clear();
    }
}

ReplaceFile::~ReplaceFile() {
    if (fd_ >= 0) ::close(fd_);
    if (temp_.empty()) return;
    if (dir_ >= 0) {
        ::unlinkat(dir_, temp_.c_str(), 0);
    } else {
        ::unlink(temp_.c_str());
    }
}

bool ReplaceFile::Flush(const std::function<void()>& tick) {
    if (fd_ < 0) {
        errno = error_ ? error_ : EBADF;
        return false;
    }
    const int fd = fd_;
    bool ok = WaitForDisk([fd] { return ::fsync(fd) == 0 ? 0 : errno; }, tick);
    int err = errno;
    // Given up before close, whatever close returns, so that the destructor cannot close a reused
    // descriptor number.
    fd_ = -1;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) errno = err ? err : EIO;
    return ok;
}

bool ReplaceFile::Commit(const std::function<void()>& tick) {
    if (!Flush(tick)) return false;
    if (dir_ >= 0) {
        // A rename replaces a link or a file that took the name meanwhile, never what a link
        // points to; a directory there now makes it fail.
        if (::renameat(dir_, temp_.c_str(), dir_, target_.c_str()) != 0) return false;
        temp_.clear();
        const int dir = dir_;
        WaitForDisk([dir] { return ::fsync(dir) == 0 ? 0 : errno; }, tick);
        // The rename has already taken effect, so the result of the directory sync does not change
        // the answer.
        return true;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    SyncDirectory(hostpath::Parent(target_), tick);
    return true;
}

bool ReplaceFile::CommitLater() {
    if (fd_ < 0) {
        errno = error_ ? error_ : EBADF;
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return false;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    return true;
}

bool ReplaceFile::CommitUnlessPresent() {
    if (!Flush({})) return false;
    if (::link(temp_.c_str(), target_.c_str()) == 0) {
        // The second name goes at once: a kill must not find the file under both.
        ::unlink(temp_.c_str());
    } else {
        // True here means that some file stands at the target, not that the new one does; temp_
        // stays set, so the destructor removes the temporary.
        if (errno == EEXIST) return true;
        struct stat there {};
        // lstat does not follow links, so even a dangling one counts as present.
        if (::lstat(target_.c_str(), &there) == 0) return true;
        if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    }
    temp_.clear();
    SyncDirectory(hostpath::Parent(target_));
    return true;
}

}  // namespace tolmi
