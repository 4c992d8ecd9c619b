#pragma once

#include <cstdint>
#include <optional>

#include "platform/ProgramRunner.h"
#include "platform/WineServer.h"

namespace tolmi {

// Where the window's run around an installer stands, as plain state of the window model:
// the wait belongs to the run whose rows were shown when it began, and what came of it is
// shown beside the rows it was found with, never in them.
struct InstallerRunState {
    bool waiting = false;         // for the program's end or for the disk to settle
    std::uint64_t runRows = 0;    // the RowsGeneration of the run it was started in
    std::uint64_t shownRows = 0;  // the RowsGeneration its outcome is shown beside; 0: none
    std::optional<ProgramEnd> end;  // how the last installer ended, once it has
    bool gaveUp = false;            // the user stopped waiting; the run stayed open
    bool unsettled = false;         // the stop came without the wineserver known to have ended
};

}  // namespace tolmi
