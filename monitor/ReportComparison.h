#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/ReportRowView.h"
#include "monitor/RunReport.h"

namespace tolmi {

// How a name fares in two runs A and B.
enum class CompareCode {
    Same,         // "=": the same kind with the same time
    TimeDiffers,  // "~": the same kind, another time (a new build of the file)
    KindDiffers,  // "≠": another kind (追加 in the first install, 更新 in the reinstall)
    OnlyA,        // "<": only run A has a row of the name
    OnlyB,        // ">": only run B has one
};

struct ComparisonLine {
    CompareCode code = CompareCode::Same;
    std::string_view name;         // CP932: the name as the rows of the two runs hold it
    std::optional<std::size_t> a;  // the row of run A
    std::optional<std::size_t> b;  // the row of run B
};

// Two stopped runs compared, name by name, in one merge pass over their reports (both in
// the report's descending byte order of name). Names of two directories say nothing of each
// other, so runs of different directory parts are refused rather than compared.
struct ReportComparison {
    bool refused = false;         // the directory parts differ; nothing else is filled
    bool fieldsDiffer = false;    // the patterns differ: a name may be in one run's field only
    bool excludesDiffer = false;  // the exclude lists differ: the same
    std::vector<ComparisonLine> lines;
    // The names updated in both runs: files a program rewrites whatever it installs, offered
    // as exclude candidates.
    std::vector<std::string> excludeCandidates;

    // The lines look at the names in the reports' rows: the reports outlive the comparison.
    static ReportComparison Of(const RunReport& a, const RunReport& b);
    static ReportComparison Of(RunReport&& a, const RunReport& b) = delete;
    static ReportComparison Of(const RunReport& a, RunReport&& b) = delete;
    static ReportComparison Of(RunReport&& a, RunReport&& b) = delete;
    // The same of rows seen through views; `a` and `b` give the runs' directories, fields
    // and exclude lists, their own rows unread.
    static ReportComparison Of(const RunReport& a, std::span<const ReportRowView> rowsA,
                               const RunReport& b, std::span<const ReportRowView> rowsB);

    // The lines of a code, in order.
    std::size_t Count(CompareCode code) const;
};

// The code as shown: "=", "~", "≠", "<", ">" (UTF-8).
const char* CodeMark(CompareCode code);

// The sentences telling why two runs are not compared, or what to bear in mind (CP932).
std::string RefusalText(const RunReport& a, const RunReport& b);
std::vector<std::string> WarningTexts(const ReportComparison& comparison, const RunReport& a,
                                      const RunReport& b);

}  // namespace tolmi
