#pragma once

#include <string>

#include "monitor/JsonWriter.h"
#include "monitor/RunReport.h"

namespace tolmi {

// The version of the JSON objects of a report and of a comparison; a reader refuses a
// larger one. Raised only when a member changes its meaning or goes away; new members may
// come without it.
inline constexpr int kReportJsonVersion = 1;

// A stopped run's report as one JSON object (UTF-8, ended by a line feed); the README
// describes its members.
std::string ReportJson(const RunReport& report);

// The members that say which run a report is (field, dir_part, the times), written into the
// object being written.
void WriteRunHeader(JsonWriter& json, const RunReport& report);

// The kind of a row as other programs read it: "added", "deleted", "updated".
const char* KindName(RowKind kind);

}  // namespace tolmi
