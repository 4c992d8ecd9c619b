#pragma once

#include <string>
#include <vector>

#include "platform/DriveTable.h"

namespace tolmi {

// Facts the forms runtime reports about the running program.
class ProgramFacts {
  public:
    // The directory of the running executable, as the exact host bytes (empty when the
    // system does not say).
    static std::string ExecutableDirectory();

    // The host directory for settings, log and backups: the executable's directory when it
    // holds a tolmi.ini (a portable copy) and both can be written; otherwise the per-user
    // directory $XDG_DATA_HOME/tolmi (default ~/.local/share/tolmi), created when missing
    // and, when the executable's directory holds a tolmi.ini that cannot be written, seeded
    // with a copy of it unless it holds a tolmi.ini of its own already.
    static std::string HostProgramDirectory(const std::string& executableDir);

    // The per-user directory of the rule above, not created.
    static std::string UserDataDirectory();

    // That directory as a DOS path (CP932) through the drive table, ending in a backslash;
    // a directory outside every drive keeps its host form and ends in "/".
    static std::string ProgramDirectory(const DriveTable& drives, const std::string& hostDir);

    // This boot of the machine (the kernel's boot id); empty when it cannot be read.
    static std::string BootId();
    // The program's arguments converted to CP932 and joined by one blank.
    static std::string CommandLineText(const std::vector<std::string>& argsUtf8);
};

}  // namespace tolmi
