#pragma once

namespace tolmi {

// The package manager's hook keeps its runs here (through tolmi-cli, as root); the window
// reads them, never writes them.
inline constexpr const char* kSystemStoreDir = "/var/lib/tolmi/apt";

}  // namespace tolmi
