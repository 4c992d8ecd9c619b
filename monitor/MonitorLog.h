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

// Appends the entry of the run that just stopped to the log file, as one write; a log that
// cannot be written gets a message box naming the file and why.
void AppendLogEntry(const Session& session, const Paths& paths, Services& services);

}  // namespace tolmi
