#pragma once

#include <string>

#include "monitor/RunReport.h"

namespace tolmi {

// A stopped run's report as the log has it: exactly the bytes its log entry gets (CP932,
// every line ended by CR LF).
std::string ReportLogText(const RunReport& report);

// The same lines in UTF-8, each ended by LF, for a terminal or a file handed on.
std::string ReportPlainText(const RunReport& report);

// CP932 lines, each ended by CR LF, as the same lines in UTF-8 ended by LF.
std::string Utf8Lines(const std::string& cp932CrLfLines);

}  // namespace tolmi
