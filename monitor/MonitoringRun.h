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

// Why the last press could not stop the run: its directory could not be read, so nothing
// is known of its files.
std::string CannotStopMessage(const MainWindowModel& model);

// The text of that box: at most `shown` entries, then how many more.
std::string SkippedEntriesMessage(const std::vector<std::string>& skipped, std::size_t shown = 10);

// The window of a run under way, as a start leaves it and as a run brought back from the
// store shows it: the caption, the picture, the button and the locked pattern.
void ShowRunning(MainWindowModel& model);

// Adds the search pattern at the end of the drop-down list unless an equal entry is there.
void AddSearchPattern(MainWindowModel& model);

}  // namespace tolmi
