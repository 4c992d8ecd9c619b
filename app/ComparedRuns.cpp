/*
 * Opens two kept runs of one history and answers the comparison window's questions about them.
 * Open fills history_, then rows_, then comparison_, each built from the one before. Later calls
 * take a comparison line, use its row numbers to find the copy records, and ask history_ for the
 * contents. The copy records are cached per row on first use, even from const methods.
 */
#include "app/ComparedRuns.h"

#include "app/HistoryTexts.h"
#include "monitor/ComparisonExport.h"
#include "store/ReportHtml.h"
#include "store/StoreMessages.h"

namespace tolmi {

namespace {

// Looks the row up first and reads its records only on a miss. Map entries do not move when others
// are added, so a returned reference stays good as long as the cache lives.
const HistoryRowCopies& Remembered(std::map<std::size_t, HistoryRowCopies>& copies,
                                   const HistoryRows& rows, std::size_t row) {
    auto it = copies.find(row);
    if (it == copies.end()) it = copies.emplace(row, RunHistory::CopiesOf(rows, row)).first;
    return it->second;
}

}  // namespace

std::shared_ptr<ComparedRuns> ComparedRuns::Open(HistorySource source, const MainWindowModel& model,
                                                 StoreServices& services, std::uint32_t a,
                                                 std::uint32_t b, std::string* why) {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    std::shared_ptr<ComparedRuns> runs(new ComparedRuns());
    runs->history_ = HistoryFrom(source, model, services, runs->files_);
    if (!runs->history_) {
        if (why) *why = HT().historyUnreadable;
        return nullptr;
    }
    runs->rows_ = runs->history_->OpenRowsTwo(a, b);
    for (const HistoryRows* opened : {&runs->rows_.first, &runs->rows_.second}) {
        if (!opened->ok()) {
            if (why) *why = store_messages::HistoryRunProblem(opened->run);
            return nullptr;
        }
    }
    // Must come after rows_ has its final value, since the comparison's lines point into those
    // rows; replacing rows_ later would leave them dangling.
    runs->comparison_ =
        ReportComparison::Of(runs->A(), runs->RowsA(), runs->B(), runs->RowsB());
    return runs;
}

const HistoryRowCopies& ComparedRuns::CopiesA(std::size_t row) const {
    return Remembered(copiesA_, rows_.first, row);
}

const HistoryRowCopies& ComparedRuns::CopiesB(std::size_t row) const {
    return Remembered(copiesB_, rows_.second, row);
}

// The code and both sides are checked before the copies, so a line that cannot have a diff costs
// no read of a report.
bool ComparedRuns::HasStopDiff(const ComparisonLine& line) const {
    if (line.code != CompareCode::TimeDiffers && line.code != CompareCode::KindDiffers) return false;
    if (!line.a || !line.b) return false;
    return CopiesA(*line.a).after.has() && CopiesB(*line.b).after.has();
}

std::pair<std::optional<std::string>, std::optional<std::string>> ComparedRuns::StopContents(
    const ComparisonLine& line) const {
    std::pair<std::optional<std::string>, std::optional<std::string>> contents;
    // A row deleted at the stop has no file to show, so its side stays nullopt without its copy
    // records being read. A line found in one run only leaves the other side nullopt too.
    if (line.a && RowsA()[*line.a].kind != RowKind::Deleted)
        contents.first = history_->CopyContents(rows_.first, CopiesA(*line.a).after);
    if (line.b && RowsB()[*line.b].kind != RowKind::Deleted)
        contents.second = history_->CopyContents(rows_.second, CopiesB(*line.b).after);
    return contents;
}

std::optional<std::string> ComparedRuns::ExportBytes(ExportFormat format, std::string* why) const {
    switch (format) {
        case ExportFormat::Json:
            return ComparisonJson(comparison_, A(), RowsA(), B(), RowsB());
        case ExportFormat::Text:
        // A comparison has no unified diff form of its own here; that format yields the same text
        // as Text.
        case ExportFormat::UnifiedDiff:
            return ComparisonText(comparison_, A(), RowsA(), B(), RowsB());
        case ExportFormat::Html:
            break;
    }
    // The page shows the diffs of every line that has one: every row's copy records at once.
    const auto [a, b] = history_->OpenTwo(rows_.first.run.number, rows_.second.run.number);
    for (const HistoryOpen* opened : {&a, &b}) {
        if (!opened->ok()) {
            if (why) *why = store_messages::HistoryRunProblem(opened->run);
            return std::nullopt;
        }
    }
    // Compared afresh over the fully opened reports, because comparison_ refers to the row views
    // in rows_ and not to the rows of `a` and `b`.
    const ReportComparison whole = ReportComparison::Of(a.report, b.report);
    return ComparisonExportBytes(format, whole, a.report, b.report, history_->Contents(a),
                                 history_->Contents(b));
}

}  // namespace tolmi
