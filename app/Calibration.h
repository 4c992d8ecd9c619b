#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/CalibrationExcludes.h"
#include "app/MainWindowModel.h"
#include "app/RunAndWatch.h"
#include "monitor/Services.h"
#include "store/StoreServices.h"
#include "platform/CompressedFiles.h"
#include "platform/DriveTable.h"
#include "platform/EventYield.h"

namespace tolmi {

// What a calibration does in place of the user's action.
struct CalibrationAction {
    std::optional<ProgramCommand> noOp;  // Wine's no-op; none: the settling's idle time alone
    Settling settling;
};

// The calibration of a host whose drives come from a Wine prefix, with Wine installed: Wine
// started on the prefix to do nothing, then the wait for the prefix's wineserver. nullopt
// elsewhere: the user chooses an idle time instead (IdleCalibration).
std::optional<CalibrationAction> WineCalibration(const DriveTable& drives);
CalibrationAction IdleCalibration(std::chrono::seconds idle);

// How a calibration ended, and what it proposes.
struct CalibrationResult {
    enum class End {
        NotStarted,     // the field was refused with its box: no run
        NoFiles,        // the field matched no file: no run
        ProgramFailed,  // the no-op could not be started (`programError`)
        GivenUp,        // the user stopped the wait: nothing is proposed
        StopRefused,    // the stop could not read the field's directory (its box was shown)
        Done,           // the run stopped: `candidates`, perhaps none
    };
    End end = End::NotStarted;
    std::string programError;  // CP932
    std::size_t rows = 0;      // the rows of the calibration's report
    std::vector<CandidateExclude> candidates;
    std::string scope;        // CP932: the field's directory part, the heading they go under
    std::string excludeFile;  // host path of exclude.txt; empty when the program directory is
                              // not there
    std::string reportDir;    // host directory the report was kept in; empty when it was not
    std::string reportError;  // CP932: why the report could not be kept
};

// A calibration: the same field and excludes as a run, around a no-op instead of the user's
// action, so that what changes by itself can be excluded. It runs on a session of its own
// with the run-and-watch step: the window's run, the run store and its undo, the start-up
// files' backups and the log are never touched. Its report is kept as files of its own in
// the directory "calibration" beside the run store, flagged as a calibration.
class Calibration {
  public:
    static constexpr const char* kDirectoryName = "calibration";
    static constexpr const char* kReportJson = "report.json";
    static constexpr const char* kReportText = "report.txt";

    Calibration(ProgramRunner& runner, WineServer& wineServer);

    // On the window's thread: starts the run of the window's pattern, then the action. false
    // when no run is under way afterwards (Finish says why).
    bool Start(const MainWindowModel& model, const Services& services,
               const CalibrationAction& action);
    // On one thread at a time: waits for the no-op to end and the disk to settle; `stopper`
    // gives the wait up (a program still running runs on).
    void Wait(const WaitStopper* stopper = nullptr);
    // On the window's thread, after the wait: stops the run, keeps its report and forms the
    // candidates.
    CalibrationResult Finish(CompressedFiles& files);

    const Session& session() const { return session_; }

  private:
    // Events wait for the calibration's own window: the start lets none run.
    class NoYield final : public EventYield {
      public:
        void DoEvents() override {}
    };

    void KeepReport(CompressedFiles& files, CalibrationResult& result) const;

    RunAndWatch step_;
    NoYield noYield_;
    std::optional<StoreServices> services_;  // the window's, without the run store
    Session session_;
    Options options_;
    Paths paths_;
    CalibrationAction action_;
    bool givenUp_ = false;
};

}  // namespace tolmi
