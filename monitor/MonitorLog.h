#pragma once

#include <string>

#include "monitor/Services.h"
#include "monitor/Session.h"

namespace tolmi {

// One log entry exactly as appended, every line ended by CR LF; the report's rows are
// formed straight into it.
std::string LogEntryText(const Session& session);

// The entry of a run the closing could not stop: the close time in place of the stop time,
// and in place of the rows one line of the reason, `why` (CP932, its lines joined by blanks).
std::string UnstoppedLogEntryText(const Session& session, const std::string& closeTime,
                                  const std::string& why);

// Appends that entry, the close time being now, with the same message box when the log
// cannot be written.
void AppendUnstoppedLogEntry(const Session& session, const Paths& paths, Services& services,
                             const std::string& why);

// Appends the entry of the run that just stopped to the log file, as one write; a log that
// cannot be written gets a message box naming the file and why.
void AppendLogEntry(const Session& session, const Paths& paths, Services& services);

}  // namespace tolmi
