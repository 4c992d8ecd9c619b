#pragma once

#include <string>
#include <vector>

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"

namespace tolmi {

// The lines of one log entry (without line ends), exactly as appended.
std::vector<std::string> LogEntryLines(const MainWindowModel& model);

// Appends the entry of the run that just stopped to the log file, as one write; a log that
// cannot be written gets a message box naming the file and why.
void AppendLogEntry(const MainWindowModel& model, Services& services);

}  // namespace tolmi
