#pragma once

#include <chrono>
#include <string>

namespace tolmi::hook {

// The hook's settings, read from its profile file (/etc/tolmi/apt-hook.conf), section
// [Hook]: Field1 to Field9 are joined with ";" into the one field a run watches (a store
// holds one open run); BeforeSeconds and AfterSeconds are the time limits of the two
// steps; Journal=0 keeps the stops out of the systemd journal. Values may be CP932 or
// UTF-8; the field reaches tolmi-cli as UTF-8, as any command-line argument does.
struct HookSettings {
    static constexpr const char* kDefaultField = "/etc/**/*";
    static constexpr std::chrono::seconds kDefaultBefore{30};
    static constexpr std::chrono::seconds kDefaultAfter{60};

    std::string field = kDefaultField;  // UTF-8
    std::chrono::seconds before = kDefaultBefore;
    std::chrono::seconds after = kDefaultAfter;
    bool journal = true;
    // CP932: why the file could not be read, when it exists but could not be (the
    // defaults hold then). A missing file is no fault: the defaults are the settings.
    std::string note;

    static HookSettings Load(const std::string& hostPath);
};

}  // namespace tolmi::hook
