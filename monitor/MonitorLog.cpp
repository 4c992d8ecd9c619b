#include "monitor/MonitorLog.h"

#include "platform/MessageBox.h"

namespace tolmi {

namespace {
constexpr std::size_t kRuleWidth = 78;
}  // namespace

std::vector<std::string> LogEntryLines(const MainWindowModel& model) {
    std::vector<std::string> lines;
    lines.reserve(model.lstStatusRows.size() + 4);
    lines.push_back(model.startTime + T().logWave + model.stopTime);
    lines.push_back(T().logTarget + model.pattern);
    if (model.lstStatusRows.empty()) {
        lines.push_back(T().logNoChange);
    } else {
        const StatusRows& rows = model.lstStatusRows;
        for (std::size_t i = 0; i < rows.size(); ++i) lines.push_back("  " + rows.Text(i));
    }
    lines.push_back(std::string(kRuleWidth, '-'));
    return lines;
}

void AppendLogEntry(const MainWindowModel& model, Services& services) {
    // The whole entry goes out in one locked write, so two copies stopping at the same
    // moment never mix their lines.
    std::string error;
    if (services.fs.AppendLines(model.logFilePath, LogEntryLines(model), &error)) return;
    // Everything else of the stop is done by now and the report is still in the list;
    // the user only needs to learn that this entry is missing, and why.
    services.messageBox.Show(T().logFailed + "\n" + model.logFilePath + "\n" + error,
                             mb::kOk + mb::kIconExclamation);
}

}  // namespace tolmi
