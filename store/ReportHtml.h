#pragma once

#include <string>

#include "monitor/ReportComparison.h"
#include "monitor/RunReport.h"
#include "store/RunContents.h"

namespace tolmi {

// A stopped run's report as one page that opens in any browser and can be handed on: UTF-8,
// well-formed XHTML, with no script, no link to any other file and every text escaped (a
// file named "<script>.ini" is shown as that name). It holds the run, the rows, the changed
// start-up files, what was excluded or could not be read, and for each updated text file
// whose contents at both ends are at hand its line diff.
std::string ReportHtml(const RunReport& report, const RowContentsOf& contents);

// The comparison of two runs as such a page: each name with its code, mark and class, the
// kind and time in either run, and for a "~" or "≠" line whose file has contents at the stop
// in both runs the line diff from run A's to run B's.
std::string ComparisonHtml(const ReportComparison& comparison, const RunReport& a,
                           const RunReport& b, const RowContentsOf& contentsA,
                           const RowContentsOf& contentsB);

}  // namespace tolmi
