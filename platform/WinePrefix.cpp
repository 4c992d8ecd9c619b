/*
 * Keeps a Wine prefix's directory as an absolute path and derives its registry files from it. Both
 * registry methods work from the one table of names: RegistryFiles joins each entry to the
 * directory, and IsRegistryName looks up a path's last component there.
 */
#include "platform/WinePrefix.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/HostPath.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

// The registry's files, in the order RegistryFiles gives them.
constexpr std::array<std::string_view, 3> kRegistryNames = {"system.reg", "user.reg",
                                                            "userdef.reg"};

// An empty `dir` stays empty. Trailing slashes go, so that "/a/b/" and "/a/b" compare equal as
// prefixes, but a lone "/" is kept.
std::string Absolute(const std::string& dir) {
    std::string out = dir.empty() || dir.front() == '/'
                          ? dir
                          : hostpath::Child(hostpath::CurrentDirectory(), dir);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

WinePrefix::WinePrefix(const std::string& dir) : dir_(Absolute(dir)) {}

WinePrefix WinePrefix::FromEnvironment() {
    // A variable set to the empty string counts as unset.
    const char* prefix = std::getenv("WINEPREFIX");
    return WinePrefix(prefix != nullptr && *prefix != '\0' ? std::string(prefix)
                                                          : hostpath::HomeDirectory() + "/.wine");
}

std::array<std::string, 3> WinePrefix::RegistryFiles() const {
    return {hostpath::Child(dir_, kRegistryNames[0]), hostpath::Child(dir_, kRegistryNames[1]),
            hostpath::Child(dir_, kRegistryNames[2])};
}

bool WinePrefix::IsRegistryName(const std::string& hostPath) {
    const std::size_t slash = hostPath.rfind('/');
    // A path without a slash is all name. The table is in lower case, so the name is lowered
    // before the lookup.
    const std::string name =
        text::Lower(slash == std::string::npos ? hostPath : hostPath.substr(slash + 1));
    return std::find(kRegistryNames.begin(), kRegistryNames.end(), name) != kRegistryNames.end();
}

}  // namespace tolmi
