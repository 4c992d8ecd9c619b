#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "monitor/Services.h"
#include "monitor/Session.h"

namespace tolmi {

// One log entry exactly as appended, every line ended by CR LF: the run's two time texts, its
// pattern, and `rowCount` rows, each formed by `rowText` straight into the entry. Every
// writer of an entry (the log, a report printed or exported as the log has it) goes
// through here.
std::string LogEntryText(std::string_view startTime, std::string_view stopTime,
                         std::string_view pattern, std::size_t rowCount,
                         const std::function<std::string(std::size_t)>& rowText);

// The entry of the session's run as it stands.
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
