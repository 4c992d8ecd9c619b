#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "monitor/ReportComparison.h"
#include "monitor/RunReport.h"
#include "platform/MessageBox.h"
#include "store/RunContents.h"

namespace tolmi {

// A report handed on as a file: the forms the command line prints, made by the same
// functions, and the page and the patch only a file holds.
enum class ExportFormat {
    Text,         // UTF-8, the rows as listed
    Json,         // the object of `--format json`, with its version
    Html,         // one page, no script, no other file
    UnifiedDiff,  // every updated text file with a copy, for `patch`
};

// The format a file's name asks for by its ending; nullopt for an ending of none of them.
std::optional<ExportFormat> FormatOfName(std::string_view hostPath);

// The bytes of a run's report in `format`.
std::string ReportExportBytes(ExportFormat format, const RunReport& report,
                              const RowContentsOf& contents);
// The bytes of a comparison of two runs; a comparison has no patch, its text stands for it.
std::string ComparisonExportBytes(ExportFormat format, const ReportComparison& comparison,
                                  const RunReport& a, const RunReport& b,
                                  const RowContentsOf& contentsA, const RowContentsOf& contentsB);

// Writes `bytes` as the file `hostPath`: whole or not at all (a new file renamed over the
// name, so nothing is ever written through a link or left half written), readable by
// others as a report is handed on. false with `error` (CP932: the reason) when it cannot be.
bool WriteExportFile(const std::string& hostPath, std::string_view bytes, std::string* error);

// The same, the failure told in a box naming the file and the reason.
bool ExportToFile(const std::string& hostPath, std::string_view bytes, MessageBox& box);

}  // namespace tolmi
