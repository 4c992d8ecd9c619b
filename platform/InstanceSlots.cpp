#include "platform/InstanceSlots.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/HostPath.h"

namespace tolmi {

namespace {

// Whether the slots may be kept in `path`: a directory itself (a link could point anywhere),
// this user's own, and writable by nobody else, who could otherwise plant or remove slots
// and so make every copy count wrong. Missing parts are created private to the user.
bool TrustedDirectory(const std::string& path) {
    if (path.empty() || path.front() != '/' || !hostpath::MakePrivateDirectories(path)) {
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

}  // namespace

InstanceSlots::InstanceSlots(std::vector<std::string> candidates)
    : candidates_(std::move(candidates)) {}

InstanceSlots::~InstanceSlots() = default;

std::vector<std::string> InstanceSlots::CandidateDirectories() {
    std::vector<std::string> dirs;
    if (const char* explicitDir = std::getenv("TOLMI_RUNTIME_DIR"); explicitDir && *explicitDir) {
        dirs.push_back(explicitDir);
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        dirs.push_back(std::string(runtime) + "/tolmi");
    }
    // Not a shared place such as /tmp, where another user could take the name first.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base =
        (cache && *cache == '/') ? std::string(cache) : hostpath::HomeDirectory() + "/.cache";
    if (!base.empty() && base.front() == '/') dirs.push_back(base + "/tolmi/slots");
    return dirs;
}

// Acquire runs under "count.lock" so that two copies starting at the same moment cannot
// both count the same free slots: the second one counts only after the first holds its
// slot. A slot counts as held when its lock is refused; the first free slot is kept.
int InstanceSlots::Acquire() {
    slot_.Release();  // acquiring again gives up the slot held so far
    // Every copy of this user walks the same list and so settles on the same directory.
    directory_.clear();
    for (const std::string& candidate : candidates_) {
        if (TrustedDirectory(candidate)) {
            directory_ = candidate;
            break;
        }
    }
    // Without any usable directory nothing can be counted; the copy then runs as if alone
    // rather than not at all.
    if (directory_.empty()) return 1;

    FileLock counting;
    counting.Take(directory_ + "/count.lock", FileLock::Kind::Exclusive, true);

    int held = 0;
    for (int slot = 1; slot <= kSlots; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "/slot%02d", slot);
        FileLock probe;
        // An unusable slot is neither held nor free; a probe that is not kept lets go.
        switch (probe.Take(directory_ + name, FileLock::Kind::Exclusive, false)) {
            case FileLock::Result::Busy:
                ++held;
                break;
            case FileLock::Result::Held:
                if (!slot_.Held()) slot_ = std::move(probe);
                break;
            case FileLock::Result::Failed:
                break;
        }
    }

    if (held >= kSlots) return kSlots + 1;
    return held + 1;
}

}  // namespace tolmi
