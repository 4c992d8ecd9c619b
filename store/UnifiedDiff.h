#pragma once

#include <string>
#include <string_view>

#include "monitor/RunReport.h"
#include "store/RunContents.h"

namespace tolmi {

// The change of one text file in the unified format of `diff -u` (three lines of context),
// both sides named `path`: `patch -p0` in the file's directory turns `before` into `after`
// byte for byte, line ends and a last line without its end included. Empty when the two
// are the same.
std::string UnifiedFileDiff(std::string_view path, std::string_view before, std::string_view after);

// Every updated text file of the report whose contents at both ends are at hand, one after
// the other, named by their paths below the watched directory: applied there with
// `patch -p0` to the files as they were at the start, it gives the state at the stop.
std::string UnifiedDiff(const RunReport& report, const RowContentsOf& contents);

}  // namespace tolmi
