#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ProgramRunner.h"
#include "platform/WinePrefix.h"

namespace tolmi {

struct ChosenProgramCommand {
    std::optional<ProgramCommand> command;  // nullopt when the file cannot be run
    std::string error;                      // CP932, why not
    bool throughWine = false;               // the command starts Wine with the file
};

// The command that runs a file the user chose to install with: an .exe through Wine, an
// .msi as Wine's "msiexec /i", anything else as the executable it must be. `arguments`
// (CP932, as typed) are split by the Windows command-line rules and follow the file (for
// an .msi, its path); Wine is looked for along $PATH. The program starts in the file's own
// directory, as a program opened from its folder does, on `prefix` when there is one.
ChosenProgramCommand CommandForChosenFile(const std::string& hostFile, std::string_view arguments,
                                          const std::optional<WinePrefix>& prefix);

// The command that starts Wine on `prefix` and does nothing else ("wine cmd /c exit"): what
// Wine changes in the prefix then is its own doing. Wine is looked for along $PATH.
ChosenProgramCommand WineNoOpCommand(const WinePrefix& prefix);

}  // namespace tolmi
