#include "monitor/MonitorLog.h"

#include "monitor/Texts.h"
#include "platform/MessageBox.h"

namespace tolmi {

namespace {
constexpr std::size_t kRuleWidth = 78;
}  // namespace

std::string LogEntryText(std::string_view startTime, std::string_view stopTime,
                         std::string_view pattern, std::size_t rowCount,
                         const std::function<std::string(std::size_t)>& rowText) {
    std::string text;
    auto line = [&text](std::string_view s) { text.append(s).append("\r\n"); };
    text.append(startTime).append(T().logWave);
    line(stopTime);
    text.append(T().logTarget);
    line(pattern);
    if (rowCount == 0) {
        line(T().logNoChange);
    } else {
        for (std::size_t i = 0; i < rowCount; ++i) line("  " + rowText(i));
    }
    line(std::string(kRuleWidth, '-'));
    return text;
}

std::string LogEntryText(const Session& session) {
    const StatusRows& rows = session.rows;
    return LogEntryText(session.startTime, session.stopTime, session.pattern, rows.size(),
                        [&rows](std::size_t i) { return rows.Text(i); });
}

void AppendLogEntry(const Session& session, const Paths& paths, Services& services) {
    // The whole entry goes out in one locked write, so two copies stopping at the same
    // moment never mix their lines.
    std::string error;
    if (services.fs.AppendText(paths.logFilePath, LogEntryText(session), &error)) return;
    // Everything else of the stop is done by now and the report is still in the list;
    // the user only needs to learn that this entry is missing, and why.
    services.messageBox.Show(T().logFailed + "\n" + paths.logFilePath + "\n" + error,
                             mb::kOk + mb::kIconExclamation);
}

}  // namespace tolmi
