/*
 * Gives a report as text by lending its rows to LogEntryText one at a time, then makes the UTF-8
 * form from that finished text, line by line.
 */
#include "monitor/ReportText.h"

#include <string_view>

#include "monitor/MonitorLog.h"
#include "platform/Text.h"

namespace tolmi {

std::string ReportLogText(const RunReport& report) {
    return LogEntryText(report.startTime, report.stopTime, report.field, report.rows.size(),
                        [&report](std::size_t i) { return report.rows[i].text; });
}

std::string ReportPlainText(const RunReport& report) {
    return Utf8Lines(ReportLogText(report));
}

std::string Utf8Lines(const std::string& cp932CrLfLines) {
    std::string out;
    std::string_view rest = cp932CrLfLines;
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        out.append(text::ToUtf8(line)).append(1, '\n');
        // A last piece without CR LF is still written, and gets its LF; empty input gives empty
        // output.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 2);
    }
    return out;
}

}  // namespace tolmi
