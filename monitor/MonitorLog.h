#pragma once

#include <string>

#include "monitor/Services.h"
#include "monitor/Session.h"

namespace tolmi {

// One log entry exactly as appended, every line ended by CR LF; the report's rows are
// formed straight into it.
std::string LogEntryText(const Session& session);

// Appends the entry of the run that just stopped to the log file, as one write; a log that
// cannot be written gets a message box naming the file and why.
void AppendLogEntry(const Session& session, const Paths& paths, Services& services);

}  // namespace tolmi
