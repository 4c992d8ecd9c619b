#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "monitor/ReportRowView.h"
#include "monitor/RunReport.h"
#include "monitor/Services.h"
#include "monitor/Session.h"
#include "monitor/StoreLimits.h"
#include "platform/CompressedFiles.h"
#include "platform/FileLock.h"
#include "platform/MappedBytes.h"
#include "store/RunContents.h"
#include "store/RunManifest.h"
#include "store/StoreServices.h"

namespace tolmi {

// One run of the history as its index tells it, without its rows.
struct HistoryRun {
    std::uint32_t number = 0;  // its directory, runs/NNNN; larger is newer
    // Whether it checks out. A damaged run is listed with what could be read of it (its
    // number at least) and is never opened, dropped by the limits, or written to; only
    // Delete removes it.
    bool damaged = false;
    ManifestProblem problem = ManifestProblem::None;  // why it is damaged
    FileOutcome failure;                              // or the host's reason it cannot be read

    std::string field;      // CP932: the pattern, as the run used it
    std::string dirPart;    // CP932: its directory part
    std::string hostDir;    // the host directory it watched
    std::string startTime;  // CP932, "mm/dd(ddd) hh:nn"
    std::string stopTime;
    std::int64_t startSeconds = 0;  // the same moments in full, seconds since the epoch
    std::int64_t stopSeconds = 0;
    RunOwner owner = RunOwner::Window;
    std::vector<std::string> commandLine;  // UTF-8: the program run inside it, when known
    std::vector<std::string> excludes;     // CP932: the exclude list in force
    bool calibration = false;              // a calibration run (nothing but a no-op ran)
    std::size_t added = 0;
    std::size_t deleted = 0;
    std::size_t updated = 0;
    std::uint64_t copyBytes = 0;  // what its copies take on the disk
    bool pinned = false;          // never dropped by the limits
    std::string note;             // CP932: the user's note, one line; empty when none
};

// The index of the history: every run, newest first.
struct HistoryIndex {
    std::vector<HistoryRun> runs;
    FileOutcome failure;  // the history's directory itself could not be read
};

// The copies of one row of a kept run: the file at the start and at the stop.
struct HistoryRowCopies {
    StoredCopy before;  // missing: why there is none
    StoredCopy after;   // for 追加 and 更新 rows: taken at the stop
};

// The copy records of an opened run, one for every report row: held only for the rows that
// have a copy or a reason of their own for having none, so that a run of a hundred thousand
// rows without copies holds none. A row without one has no copy on either side (RunLimit).
class HistoryCopies {
  public:
    std::size_t size() const { return rows_; }
    bool empty() const { return rows_ == 0; }
    const HistoryRowCopies& operator[](std::size_t row) const;
    void clear() {
        rows_ = 0;
        kept_.clear();
    }
    // For the reader: `rows` rows, and the records of some of them in ascending row order.
    void Reset(std::size_t rows) {
        clear();
        rows_ = rows;
    }
    void Keep(std::size_t row, HistoryRowCopies copies) {
        kept_.emplace_back(row, std::move(copies));
    }
    void Append(std::vector<std::pair<std::size_t, HistoryRowCopies>>&& more) {
        for (auto& kept : more) kept_.push_back(std::move(kept));
    }

  private:
    std::size_t rows_ = 0;
    std::vector<std::pair<std::size_t, HistoryRowCopies>> kept_;
};

// One run of the history opened: its report (rows as listed, full modification times) and
// where its copies lie.
struct HistoryOpen {
    HistoryRun run;  // damaged when it could not be opened; `report` is then empty
    RunReport report;
    HistoryCopies copies;  // one per report row
    std::string pack;      // the host path of the run's copies
    bool ok() const { return !run.damaged; }
};

// The rows of a report file as views: of the file, and of the fields that had to be decoded.
struct ReportViews {
    std::unique_ptr<ReportRowView[]> rows;
    std::size_t count = 0;
    std::unique_ptr<char[]> decoded;  // the fields that had to be decoded
    // The text of each piece of rows, in order: where a row's copy records are found again.
    std::vector<std::string_view> pieces;
    std::span<const ReportRowView> Rows() const { return {rows.get(), count}; }
};

// One run of the history read for a comparison: its rows as views into its report file,
// held as it lies on the disk, without their copy records (their form alone is checked;
// Open reads them). Moves keep the views valid; a copy would not, so there is none.
struct HistoryRows {
    HistoryRun run;    // damaged when it could not be read; its rows are then none
    RunReport head;    // the report without its rows
    MappedBytes text;  // what the rows look into, beside their own decoded fields
    ReportViews views;
    std::span<const ReportRowView> Rows() const { return views.Rows(); }
    bool ok() const { return !run.damaged; }
};

// What a stopped run brings to the history.
struct RunToKeep {
    RunReport report;  // rows in the report's order, with full modification times
    RunOwner owner = RunOwner::Window;
    std::vector<std::string> commandLine;  // UTF-8
    bool calibration = false;
    // Per report row: its before-copy in the run store, as `beforePack` holds it; missing
    // (with why) when there is none. Shorter than the rows: the rest have none.
    std::vector<StoredCopy> before;
    std::string beforePack;  // the host path of the run store's pack
    StoreLimits limits;      // the after-copies are taken within these
};

struct HistoryAdded {
    FileOutcome outcome;                 // why the run is not in the history
    std::uint32_t number = 0;            // its number, when it is
    std::vector<std::uint32_t> dropped;  // older runs the limits removed
    // Rows left without an after-copy (too large, past the run's limits, unreadable).
    std::size_t afterMissing = 0;
};

// The history of stopped runs: the directory "runs" in the program directory, one
// directory "NNNN" per run (0001, 0002, ...): a small summary (what the index lists), the
// report (rows and copy records) and one pack of copies, each file checksummed. A run goes
// in whole or not at all: it is written under a hidden name and renamed into place in one
// step, never over another run, so two copies of the program adding at once get two
// numbers and a kill leaves a hidden directory the next write removes. The pin and the
// note live in a file of their own, replaced whole, so that marking a run never rewrites
// its report. A file "last" beside the runs holds the largest number given, so that no number
// is ever given twice. Only names of these forms are read or removed; nothing else in the
// directory is touched. Writers hold the lock file "runs.lock" beside the directory; readers do
// not.
//
// The run store's current and last run ("run") are not part of it: the history gets a copy
// of each run as it stops.
class RunHistory {
  public:
    static constexpr std::string_view kDirectoryName = "runs";
    static constexpr std::string_view kLockName = "runs.lock";
    static constexpr std::string_view kSummaryName = "summary";
    static constexpr std::string_view kReportName = "report";
    static constexpr std::string_view kPackName = "copies";
    static constexpr std::string_view kMarksName = "marks";

    RunHistory(CompressedFiles& files, const std::string& programDirectory,
               HistoryLimits limits = {});

    const std::string& Directory() const { return dir_; }
    const HistoryLimits& Limits() const { return limits_; }

    // Every run's summary and marks, no row read.
    HistoryIndex List() const;
    // One run's report and copy records; damaged (with why) when any of it does not check out.
    HistoryOpen Open(std::uint32_t number) const;
    // Two runs at once, for a comparison: the same as two Opens, in about the time of one.
    std::pair<HistoryOpen, HistoryOpen> OpenTwo(std::uint32_t a, std::uint32_t b) const;
    // Two runs' rows alone, for a comparison and the exports of one that need no copy: a
    // fraction of what opening them whole takes.
    std::pair<HistoryRows, HistoryRows> OpenRowsTwo(std::uint32_t a, std::uint32_t b) const;
    // The contents of an opened run's rows from its own copies, checked, never from the
    // live files. `opened` and this history must outlive the function.
    RowContentsOf Contents(const HistoryOpen& opened) const;
    // The copy records of one row of a run read by OpenRowsTwo, read from its report now: a
    // piece of rows at most, for the one row whose diff is asked for. A record that does not
    // check out reads as no copy.
    static HistoryRowCopies CopiesOf(const HistoryRows& rows, std::size_t row);
    // The bytes of one copy of such a run, checked; nullopt when it has none, when the file
    // had changed since the stop, or when it is larger than a diff shows.
    std::optional<std::string> CopyContents(const HistoryRows& rows, const StoredCopy& copy) const;

    // Keeps a stopped run: its before-copies copied from the run store's pack, after-copies
    // taken now of its 追加 and 更新 files within `run.limits`; then drops the oldest runs
    // past the limits. `tick` is called after every file read.
    HistoryAdded Add(const RunToKeep& run, const std::function<void()>& tick = {});

    FileOutcome SetPinned(std::uint32_t number, bool pinned);
    // `note` is CP932; line ends are kept out of it.
    FileOutcome SetNote(std::uint32_t number, const std::string& note);
    // Removes a run, damaged or whole: moved aside in one step, then its files removed.
    FileOutcome Delete(std::uint32_t number);

    // The run's directory, "runs/NNNN".
    std::string RunDirectory(std::uint32_t number) const;
    // "0001" for 1, and back; nullopt for any other name.
    static std::string NumberName(std::uint32_t number);
    static std::optional<std::uint32_t> NumberOf(std::string_view name);

  private:
    // Held by every writer; a writer of this object never takes it twice.
    FileLock WriteLock() const;
    FileOutcome DeleteLocked(std::uint32_t number);
    HistoryRun ReadSummary(std::uint32_t number) const;
    // The report file of a run whose summary checks out; nullopt (and the run damaged)
    // otherwise.
    std::optional<MappedBytes> ReadRun(std::uint32_t number, HistoryRun& run) const;
    // The report file of `run` read into `report` and `views` (of `text`) by up to `readers`
    // threads, its rows as values and their copy records too when `copies` is given; false
    // (and the run damaged) when it does not check out.
    static bool ReadReport(std::string_view text, HistoryRun& run, RunReport& report,
                           ReportViews& views, HistoryCopies* copies, unsigned readers);
    static void ReadWhole(std::string_view text, HistoryOpen& opened, unsigned readers);
    std::optional<std::string> ReadCopy(const std::string& pack, const StoredCopy& copy) const;
    void Trim(HistoryAdded& added);
    void RemoveLeftovers();
    FileOutcome RemoveRunDirectory(const std::string& dir);

    CompressedFiles& files_;
    std::string root_;
    std::string dir_;
    HistoryLimits limits_;
};

// The history of this copy's program directory, with the limits of its settings; none in a
// later copy or without a run store, as for the store itself.
std::optional<RunHistory> HistoryOf(const Session& session, const Paths& paths,
                                    StoreServices& services);

}  // namespace tolmi
