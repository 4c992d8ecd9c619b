#include "monitor/MonitorLog.h"

#include "monitor/Texts.h"
#include "platform/MessageBox.h"

namespace tolmi {

namespace {
constexpr std::size_t kRuleWidth = 78;
}  // namespace

std::string LogEntryText(const Session& session) {
    const StatusRows& rows = session.rows;
    std::string text;
    auto line = [&text](std::string_view s) { text.append(s).append("\r\n"); };
    line(session.startTime + T().logWave + session.stopTime);
    line(T().logTarget + session.pattern);
    if (rows.empty()) {
        line(T().logNoChange);
    } else {
        for (std::size_t i = 0; i < rows.size(); ++i) line("  " + rows.Text(i));
    }
    line(std::string(kRuleWidth, '-'));
    return text;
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
