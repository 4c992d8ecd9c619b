#include "platform/WinePrefix.h"

#include <cstdlib>

#include "platform/HostPath.h"

namespace tolmi {

namespace {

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
    const char* prefix = std::getenv("WINEPREFIX");
    return WinePrefix(prefix != nullptr && *prefix != '\0' ? std::string(prefix)
                                                          : hostpath::HomeDirectory() + "/.wine");
}

std::array<std::string, 3> WinePrefix::RegistryFiles() const {
    return {hostpath::Child(dir_, "system.reg"), hostpath::Child(dir_, "user.reg"),
            hostpath::Child(dir_, "userdef.reg")};
}

}  // namespace tolmi
