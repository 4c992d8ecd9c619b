#pragma once

#include <array>
#include <string>

namespace tolmi {

// A Wine prefix: the directory that holds dosdevices, drive_c and the registry Wine keeps
// as three text files beside them. The directory is absolute, so that a program started
// elsewhere (an installer run in its own folder) is handed the same prefix.
class WinePrefix {
  public:
    explicit WinePrefix(const std::string& dir);
    // The prefix a Wine program started from here works on: $WINEPREFIX, else ~/.wine.
    static WinePrefix FromEnvironment();

    const std::string& dir() const { return dir_; }

    // system.reg (HKEY_LOCAL_MACHINE), user.reg (HKEY_CURRENT_USER) and userdef.reg (the
    // default user), in that order; host paths, present or not.
    std::array<std::string, 3> RegistryFiles() const;
    // Whether the host file is one of those by its name alone, in any letter case and in
    // whatever directory.
    static bool IsRegistryName(const std::string& hostPath);

    bool operator==(const WinePrefix&) const = default;

  private:
    std::string dir_;
};

}  // namespace tolmi
