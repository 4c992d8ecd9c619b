#include "platform/LinkScope.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/HostHandles.h"
#include "platform/HostPath.h"

namespace tolmi {

namespace {

// Which mount and device `path` (links followed) is on; false when it cannot be told.
bool Where(const std::string& path, std::uint64_t& mount, std::uint64_t& device) {
    struct statx stx;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_MNT_ID, &stx) != 0) return false;
    mount = (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : 0;
    device = (static_cast<std::uint64_t>(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
    return true;
}

// The same for a file held open by `fd`.
bool WhereHeld(int fd, std::uint64_t& mount, std::uint64_t& device) {
    struct statx stx;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &stx) != 0) return false;
    mount = (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : 0;
    device = (static_cast<std::uint64_t>(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
    return true;
}

// The absolute path, every link resolved, of the file held open by `fd`, as the kernel
// names it; nullopt when /proc cannot tell (not mounted, or a name it marks as gone).
std::optional<std::string> HeldPath(int fd) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(proc.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer || buffer[0] != '/')
        return std::nullopt;
    std::string path(buffer, static_cast<std::size_t>(n));
    // A file removed meanwhile is named with this mark, never a path to go by.
    constexpr std::string_view kGone = " (deleted)";
    if (path.size() > kGone.size() && path.compare(path.size() - kGone.size(), kGone.size(), kGone) == 0)
        return std::nullopt;
    return path;
}

std::optional<std::string> Resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                     &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace

LinkScope::LinkScope(const std::vector<std::string>& treeHosts) {
    for (const std::string& host : treeHosts) {
        if (host.empty()) continue;
        Tree tree;
        std::optional<std::string> real = Resolved(host);
        if (!real || !Where(*real, tree.mount, tree.device)) continue;
        tree.real = std::move(*real);
        trees_.push_back(std::move(tree));
    }
}

bool LinkScope::Inside(const std::string& real, std::uint64_t mount,
                       std::uint64_t device) const {
    for (const Tree& tree : trees_) {
        if (!hostpath::Holds(tree.real, real)) continue;
        if (mount != 0 && tree.mount != 0 ? mount == tree.mount : device == tree.device) {
            return true;
        }
    }
    return false;
}

bool LinkScope::LeadsOut(const std::string& hostPath) const {
    if (trees_.empty()) return false;
    struct stat own;
    if (lstat(hostPath.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return false;
    std::uint64_t mount = 0;
    std::uint64_t device = 0;
    // What the link leads to, resolved by the kernel in one lookup: the path of the file
    // held open, and its mount. A tree of /etc holds hundreds of links, each of which
    // realpath would resolve one component and one readlink at a time.
    Fd target(::open(hostPath.c_str(), O_PATH | O_CLOEXEC));
    if (target.get() < 0) return true;
    std::optional<std::string> real = HeldPath(target.get());
    if (real) {
        if (!WhereHeld(target.get(), mount, device)) return true;
    } else {
        // No /proc to ask: the path is resolved by the library instead.
        real = Resolved(hostPath);
        if (!real || !Where(*real, mount, device)) return true;
    }
    return !Inside(*real, mount, device);
}

}  // namespace tolmi
