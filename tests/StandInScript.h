#pragma once

#include <sys/stat.h>

#include <string>

#include "tests/TempDir.h"

namespace tolmi::testing {

// Writes a small shell script at `hostPath` and makes it executable: a stand-in for a host
// program (wine, wineserver, an installer) whose behaviour a test decides.
inline std::string StandInScript(const std::string& hostPath, const std::string& body) {
    TempDir::Write(hostPath, "#!/bin/sh\n" + body + "\n");
    ::chmod(hostPath.c_str(), 0755);
    return hostPath;
}

}  // namespace tolmi::testing
