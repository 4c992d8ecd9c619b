#pragma once

#include <string>
#include <vector>

#include "app/MainWindowModel.h"

namespace tolmi {

// The window's rules for its run around an installer, each written once; ViewOf takes them.

// The installer's wait stands in the window while the run it was started in is open.
bool InstallerWaitShown(const MainWindowModel& model);

// インストーラを実行して監視 is offered while no run is open and a pattern is typed, as the
// button offers a start.
bool RunInstallerEnabled(const MainWindowModel& model);

// The status line's notices of the installer: its wait, then how it ended (beside the rows
// it ended with, never among them).
std::vector<std::string> InstallerNotices(const MainWindowModel& model);

}  // namespace tolmi
