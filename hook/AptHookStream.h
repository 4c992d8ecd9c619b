#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmi::hook {

// One package action apt announces before it calls dpkg. A field apt leaves empty is "-".
struct AptPackageAction {
    std::string name;
    std::string oldVersion;
    std::string oldArch;
    std::string oldMultiArch;
    std::string direction;  // "<" upgrade, ">" downgrade, "=" no change
    std::string newVersion;
    std::string newArch;
    std::string newMultiArch;
    std::string action;  // "**CONFIGURE**", "**REMOVE**", or the .deb file unpacked
    bool operator==(const AptPackageAction&) const = default;
};

// What apt tells a Pre-Install-Pkgs command: the protocol version it chose, the command
// line (apt's CommandLine::AsString) and the package actions. Apt sends the highest
// version it supports up to the one asked for, so versions 1 and 2 are read too.
struct AptHookInfo {
    int version = 1;
    std::string commandLine;  // as apt wrote it (UTF-8 on any sane system, not checked)
    std::vector<AptPackageAction> packages;
    // Lines that fit no form of their part, so that the record says it is not whole.
    std::vector<std::string> unreadLines;
};

// The reader of apt's Pre-Install-Pkgs stream. Version 1 is one .deb file per line.
// Versions 2 and 3 begin with "VERSION n", then apt's configuration as key=value lines
// (%-encoded, lists as key::=value) up to a blank line, then one action a line: version 2
// "name old dir new action", version 3 with the architecture and multi-arch type after
// each version ("name old arch ma dir new arch ma action").
class AptHookStream {
  public:
    static AptHookInfo Parse(std::string_view stream);

    // Undoes apt's %-encoding ("%20" -> " "); a % not followed by two hex digits stays.
    static std::string PercentDecode(std::string_view s);

    // Reads the descriptor to its end (apt waits for the command to take it all); false,
    // with errno set, when a read fails. Bytes past `limit` are read and dropped.
    static bool ReadToEnd(int fd, std::string& out, std::size_t limit);
};

}  // namespace tolmi::hook
