#include "platform/LinkScope.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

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
    std::optional<std::string> real = Resolved(hostPath);
    std::uint64_t mount = 0;
    std::uint64_t device = 0;
    if (!real || !Where(*real, mount, device)) return true;
    return !Inside(*real, mount, device);
}

}  // namespace tolmi
