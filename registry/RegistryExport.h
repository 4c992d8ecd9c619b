#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "registry/RegistryDiff.h"

namespace tolmi::registry {

// A run's registry changes as a .reg file that `wine regedit` applies to another prefix:
// the keys and values the run added or changed, "-" entries for what it removed.
//
// REGEDIT4 is an ANSI format: its strings, even those written as hex(2) or hex(7) bytes,
// are read in the prefix's ANSI code page. So a file whose every key, name and string is
// ASCII is REGEDIT4; one with any other character is written in regedit's Unicode form
// ("Windows Registry Editor Version 5.00", UTF-16LE with a byte order mark), the only form
// that carries it exactly.
struct RegistryExport {
    std::string bytes;  // the file as written, CR LF lines
    bool unicode = false;
    // Changes a .reg file cannot carry: a key flag (#class, #link), or data that did not
    // parse. They are left out and counted, never written half.
    std::size_t leftOut = 0;

    // `relativeTo` is the file's ";; All keys relative to" root (REGISTRY\Machine, ...).
    static RegistryExport Of(const RegistryDiffResult& diff, std::string_view relativeTo);

    // The changes of several registry files (a prefix's system.reg, user.reg, userdef.reg)
    // in one .reg file, each under its own root, in the order given.
    struct Hive {
        const RegistryDiffResult* diff;
        std::string relativeTo;
    };
    static RegistryExport Of(const std::vector<Hive>& hives);
};

// HKEY_LOCAL_MACHINE for REGISTRY\Machine, HKEY_CURRENT_USER for a user's own hive,
// HKEY_USERS\.Default for the default user's; empty for a root a .reg file cannot name.
std::string RootKeyName(std::string_view relativeTo);

}  // namespace tolmi::registry
