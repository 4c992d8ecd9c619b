#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "monitor/Services.h"
#include "monitor/Session.h"

namespace tolmi {

// The lines of a box, each on a line of its own after a line end: at most `shown` of them,
// then how many more.
std::string Listed(const std::vector<std::string>& lines, std::size_t shown = 20);

// The text of the box naming what the last snapshot could not read: at most `shown`
// entries, then how many more.
std::string SkippedEntriesMessage(const std::vector<std::string>& skipped, std::size_t shown = 10);

// Tells the user which entries the last snapshot could not read (a box, only when some
// were skipped), so that a file left out is never silently reported as deleted or added.
void ReportSkippedEntries(const Session& session, Services& services);

}  // namespace tolmi
