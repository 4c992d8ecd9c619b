#include "monitor/MonitorLog.h"

namespace tolmi {

std::vector<std::string> LogEntryLines(const MainWindowModel&) { return {}; }
void AppendLogEntry(const MainWindowModel&, Services&) {}

}  // namespace tolmi
