#pragma once

#include <cstdint>
#include <string>

#include "monitor/Services.h"

namespace tolmi {

// Starts the editor command on a file, at a line: the first "#line" of the command becomes
// the line number (later ones stay), the file's host path is the last argument. A command
// that cannot be started is told in a box naming it, with where to choose another.
void LaunchEditor(const std::string& editorCommand, std::uint64_t line, const std::string& hostPath,
                  Services& services);

}  // namespace tolmi
