#pragma once

#include <string>

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"

namespace tolmi {

// One log entry exactly as appended, every line ended by CR LF; the report's rows are
// formed straight into it.
std::string LogEntryText(const MainWindowModel& model);

// Appends the entry of the run that just stopped to the log file, as one write; a log that
// cannot be written gets a message box naming the file and why.
void AppendLogEntry(const MainWindowModel& model, Services& services);

}  // namespace tolmi
