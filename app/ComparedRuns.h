#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/KeptRunCommands.h"
#include "app/MainWindowModel.h"
#include "app/ReportExport.h"
#include "monitor/ReportComparison.h"
#include "monitor/ReportRowView.h"
#include "monitor/RunReport.h"
#include "platform/CompressedFiles.h"
#include "store/RunHistory.h"
#include "store/StoreServices.h"

namespace tolmi {

// Two runs of a history compared, for the comparison window: their rows as views into their
// report files, kept mapped as long as this lives (the comparison's lines look at the names
// in them), with the history they came from. Opening reads no copy record: a row's records
// are read from its report the first time its diff is asked about, and kept.
class ComparedRuns {
  public:
    // Runs `a` and `b` of the history of `source`, compared; null with `why` (CP932) when
    // either does not open. Runs of two directory parts are read but not compared: Refused().
    static std::shared_ptr<ComparedRuns> Open(HistorySource source, const MainWindowModel& model,
                                              StoreServices& services, std::uint32_t a,
                                              std::uint32_t b, std::string* why);

    ComparedRuns(const ComparedRuns&) = delete;
    ComparedRuns& operator=(const ComparedRuns&) = delete;

    // The runs without their rows: times, field, directory, exclude list.
    const RunReport& A() const { return rows_.first.head; }
    const RunReport& B() const { return rows_.second.head; }
    std::span<const ReportRowView> RowsA() const { return rows_.first.Rows(); }
    std::span<const ReportRowView> RowsB() const { return rows_.second.Rows(); }
    const ReportComparison& Comparison() const { return comparison_; }
    bool Refused() const { return comparison_.refused; }

    // The copy records of row `row` of run A or B.
    const HistoryRowCopies& CopiesA(std::size_t row) const;
    const HistoryRowCopies& CopiesB(std::size_t row) const;
    // Whether the line's file was kept at the stop of both runs, and so has a diff: "~" and
    // "≠" lines alone.
    bool HasStopDiff(const ComparisonLine& line) const;
    // The file of each run's row at its stop, from the run's own copy; nullopt for a run
    // whose copy is missing or cannot be read.
    std::pair<std::optional<std::string>, std::optional<std::string>> StopContents(
        const ComparisonLine& line) const;

    // The comparison in `format`: the text and the JSON from the rows as they are read, the
    // page from the two runs opened whole for their copies. nullopt with `why` (CP932) when
    // a run no longer opens.
    std::optional<std::string> ExportBytes(ExportFormat format, std::string* why) const;

  private:
    ComparedRuns() = default;

    std::shared_ptr<CompressedFiles> files_;  // for a history read without the run store
    std::unique_ptr<RunHistory> history_;
    std::pair<HistoryRows, HistoryRows> rows_;
    ReportComparison comparison_;  // looks into rows_
    mutable std::map<std::size_t, HistoryRowCopies> copiesA_, copiesB_;
};

}  // namespace tolmi
