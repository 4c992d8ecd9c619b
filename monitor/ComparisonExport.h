#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "monitor/ReportComparison.h"
#include "monitor/ReportRowView.h"
#include "monitor/RunReport.h"

namespace tolmi {

// A comparison of two runs as text (UTF-8, LF): the two runs, the warnings, then a line per
// name, tab-separated: the code, run A's kind and time, the name, run B's kind and time
// (empty for a run without the name), and the exclude candidates.
std::string ComparisonText(const ReportComparison& comparison, const RunReport& a,
                           const RunReport& b);
// The same of rows seen through views, as ReportComparison::Of compares them.
std::string ComparisonText(const ReportComparison& comparison, const RunReport& a,
                           std::span<const ReportRowView> rowsA, const RunReport& b,
                           std::span<const ReportRowView> rowsB);
// The same handed to `write` a piece at a time, as it is formed, so that the text of a
// hundred thousand lines is never held whole; false as soon as `write` says it could not.
bool WriteComparisonText(const ReportComparison& comparison, const RunReport& a,
                         std::span<const ReportRowView> rowsA, const RunReport& b,
                         std::span<const ReportRowView> rowsB,
                         const std::function<bool(std::string_view)>& write);

// The same as one JSON object (UTF-8), beside a report's object: "format"
// "tolmi-comparison", "version", "a" and "b" (which run), "refused", "warnings", "lines"
// ("code", "name", and per run its "kind", "time" and "mtime_ns", or null),
// "exclude_candidates".
std::string ComparisonJson(const ReportComparison& comparison, const RunReport& a,
                           const RunReport& b);
std::string ComparisonJson(const ReportComparison& comparison, const RunReport& a,
                           std::span<const ReportRowView> rowsA, const RunReport& b,
                           std::span<const ReportRowView> rowsB);

}  // namespace tolmi
