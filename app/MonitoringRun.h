#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"

namespace tolmi {

// Starts or stops a monitoring run on the model, choosing by the idle flag.
void ToggleMonitoring(MainWindowModel& model, Services& services);

// Tells the user which entries the last snapshot could not read (a box, only when some
// were skipped), so that a file left out is never silently reported as deleted or added.
void ReportSkippedEntries(const MainWindowModel& model, Services& services);

// The text of that box: at most `shown` entries, then how many more.
std::string SkippedEntriesMessage(const std::vector<std::string>& skipped, std::size_t shown = 10);

}  // namespace tolmi
