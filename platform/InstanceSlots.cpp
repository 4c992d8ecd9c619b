#include "platform/InstanceSlots.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tolmi {

namespace {

void LockWaiting(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// Creates the directory and its missing parents, the last one private to the user. A
// directory that exists must be ours: a slot directory someone else planted in /tmp
// could otherwise hold our slots or point them elsewhere.
bool MakePrivateDirectory(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string parent = path.substr(0, slash);
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

InstanceSlots::InstanceSlots(std::string directory) : directory_(std::move(directory)) {}

InstanceSlots::~InstanceSlots() {
    if (fd_ >= 0) ::close(fd_);
}

std::string InstanceSlots::DefaultDirectory() {
    if (const char* explicitDir = std::getenv("TOLMI_RUNTIME_DIR"); explicitDir && *explicitDir) {
        return explicitDir;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        return std::string(runtime) + "/tolmi";
    }
    return "/tmp/tolmi-" + std::to_string(::geteuid());
}

// Acquire runs under "count.lock" so that two copies starting at the same moment cannot
// both count the same free slots: the second one counts only after the first holds its
// slot. A slot counts as held when its lock is refused; the first free slot is kept.
int InstanceSlots::Acquire() {
    if (fd_ >= 0) {
        ::close(fd_);  // acquiring again gives up the slot held so far
        fd_ = -1;
    }
    // Without a usable directory nothing can be counted; the copy then runs as if alone
    // rather than not at all.
    if (!MakePrivateDirectory(directory_)) return 1;

    int countLock = ::open((directory_ + "/count.lock").c_str(),
                           O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (countLock >= 0) LockWaiting(countLock);

    int held = 0;
    for (int slot = 1; slot <= kSlots; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "/slot%02d", slot);
        int fd = ::open((directory_ + name).c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0) continue;  // an unusable slot is neither held nor free
        int rc;
        while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            if (errno == EWOULDBLOCK) ++held;
            ::close(fd);
        } else if (fd_ < 0) {
            fd_ = fd;
        } else {
            ::close(fd);  // closing the probe's descriptor drops its lock
        }
    }

    if (countLock >= 0) ::close(countLock);
    if (held >= kSlots) return kSlots + 1;
    return held + 1;
}

}  // namespace tolmi
