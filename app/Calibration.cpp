/*
 * Runs one calibration as a run-and-watch of its own and turns the rows it leaves into proposed
 * excludes. The calls go Start, Wait, Finish: Start picks the no-op or the idle form of the step,
 * Wait lets the disk settle, and Finish stops the run and reads session_. The three share step_,
 * session_ and givenUp_, and Finish turns the stage step_ has reached into the End it returns.
 */
#include "app/Calibration.h"

#include "monitor/ReportJson.h"
#include "monitor/ReportText.h"
#include "monitor/RunReport.h"
#include "platform/ChosenProgramCommand.h"
#include "platform/HostPath.h"
#include "platform/Text.h"
#include "store/StoreMessages.h"
#include "tree/ExcludeFile.h"

namespace tolmi {

std::optional<CalibrationAction> WineCalibration(const DriveTable& drives) {
    const WinePrefix* prefix = drives.winePrefix();
    if (prefix == nullptr) return std::nullopt;
    ChosenProgramCommand noOp = WineNoOpCommand(*prefix);
    if (!noOp.command) return std::nullopt;
    CalibrationAction action;
    action.noOp = std::move(noOp.command);
    action.settling.prefix = *prefix;
    return action;
}

// noOp stays empty, and that is what makes Start take the StartIdle branch.
CalibrationAction IdleCalibration(std::chrono::seconds idle) {
    CalibrationAction action;
    action.settling.time = idle;
    return action;
}

Calibration::Calibration(ProgramRunner& runner, WineServer& wineServer)
    : step_(runner, wineServer) {}

bool Calibration::Start(const MainWindowModel& model, const Services& services,
                        const CalibrationAction& action) {
    // Clears what an earlier calibration on this object left, so that neither its rows nor its
    // given-up mark can reach Finish.
    session_ = Session{};
    givenUp_ = false;
    action_ = action;
    paths_ = model.paths;
    // What a run reads of the options, and nothing it would write elsewhere: no log entry,
    // no backup of the start-up files, no copies kept.
    options_ = Options{};
    services_.emplace(StoreServices{
        Services{services.fs, services.profile, services.messageBox, services.clipboard,
                 services.help, services.pointer, noYield_, services.launcher, services.clock},
        nullptr});
    const std::string& pattern = model.input.patternText;
    const RunAndWatchOutcome& o =
        action.noOp ? step_.Start(session_, options_, paths_, pattern, *services_, *action.noOp)
                    : step_.StartIdle(session_, options_, paths_, pattern, *services_);
    return o.stage == RunAndWatchOutcome::Stage::Waiting;
}

void Calibration::Wait(const WaitStopper* stopper) {
    if (step_.Outcome().stage != RunAndWatchOutcome::Stage::Waiting) return;
    step_.WaitForProgram(stopper);
    step_.Settle(action_.settling, stopper);
    // The stopper is asked as well as the stage, so a stop requested while the disk settles also
    // counts as giving up.
    givenUp_ = step_.Outcome().stage == RunAndWatchOutcome::Stage::WaitGivenUp ||
               (stopper != nullptr && stopper->stopped());
}

CalibrationResult Calibration::Finish(CompressedFiles& files) {
    using Stage = RunAndWatchOutcome::Stage;
    CalibrationResult result;
    const RunAndWatchOutcome& o = step_.Outcome();
    if (o.stage == Stage::NotStarted) {
        // result.end already starts as NotStarted, so only the case of no matching file needs
        // setting.
        if (session_.notice == Notice::NoFiles) result.end = CalibrationResult::End::NoFiles;
        return result;
    }
    if (o.stage == Stage::ProgramFailed) {
        result.end = CalibrationResult::End::ProgramFailed;
        result.programError = o.programError;
        return result;
    }
    // A wait given up leaves the run unfinished: it is dropped, as nothing of it is kept.
    if (givenUp_ || o.stage == Stage::Waiting) {
        result.end = CalibrationResult::End::GivenUp;
        return result;
    }
    step_.Stop(session_, options_, paths_, *services_);
    // The outcome is read again because Stop moves the stage on; anything but Stopped means there
    // are no rows to propose from.
    if (step_.Outcome().stage != Stage::Stopped) {
        result.end = CalibrationResult::End::StopRefused;
        return result;
    }
    result.end = CalibrationResult::End::Done;
    result.rows = session_.rows.size();
    // With four changed files in "tmp\" this gives one candidate "tmp\" standing for 4 rows; with
    // two it gives two candidates of 1 row each. Listing rows are counted in result.rows but yield
    // no candidate.
    result.candidates = CalibrationCandidates(session_.rows);
    result.scope = session_.dirPart;
    if (!paths_.programDir.empty()) {
        if (std::optional<std::string> dir = services_->fs.ResolveExisting(paths_.programDir)) {
            result.excludeFile = hostpath::Child(*dir, ExcludeFile::kName);
        }
    }
    KeepReport(files, result);
    return result;
}

// The report goes beside the run store, never into it: the stored run and its undo stay.
void Calibration::KeepReport(CompressedFiles& files, CalibrationResult& result) const {
    if (result.excludeFile.empty()) return;
    // The parent of the exclude file is the resolved program directory: "/opt/t/exclude.txt" leads
    // to "/opt/t/calibration".
    const std::string dir = hostpath::Child(hostpath::Parent(result.excludeFile), kDirectoryName);
    RunReport report = ReportOf(session_);
    report.calibration = true;
    FileOutcome kept = files.MakeDirectory(dir);
    // Each write runs only if the step before it succeeded, so `kept` ends as the first failure,
    // the one reportError describes. The candidates in `result` stay usable either way.
    if (kept.ok()) kept = files.WriteFile(hostpath::Child(dir, kReportJson), ReportJson(report));
    if (kept.ok()) kept = files.WriteFile(hostpath::Child(dir, kReportText), ReportLogText(report));
    if (kept.ok()) {
        result.reportDir = dir;
    } else {
        result.reportError = text::FromUtf8(dir) + ": " + store_messages::Outcome(kept);
    }
}

}  // namespace tolmi
