#pragma once

#include <string>
#include <vector>

#include "platform/DriveTable.h"

namespace tolmi {

// Facts the forms runtime reports about the running program.
class ProgramFacts {
public:
    // The host directory for settings, log and backups: the executable's directory when it
    // can be written, else $XDG_DATA_HOME/tolmi (default ~/.local/share/tolmi), created.
    static std::string HostProgramDirectory(const std::string& executableDir);

    // That directory as a DOS path (CP932) through the drive table, ending in a backslash.
    static std::string ProgramDirectory(const DriveTable& drives, const std::string& hostDir);

    // The program's arguments converted to CP932 and joined by one blank.
    static std::string CommandLineText(const std::vector<std::string>& argsUtf8);
};

}  // namespace tolmi
