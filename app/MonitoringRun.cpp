#include "app/MonitoringRun.h"

#include <string>
#include <utility>
#include <vector>

#include "monitor/FieldSnapshot.h"
#include "monitor/MonitorLog.h"
#include "monitor/PressProgress.h"
#include "monitor/Report.h"
#include "monitor/RunReport.h"
#include "monitor/SkippedEntries.h"
#include "monitor/SystemFiles.h"
#include "monitor/Texts.h"
#include "platform/PlatformTexts.h"
#include "store/ContentChange.h"
#include "store/RegistryRun.h"
#include "store/RunStoreSteps.h"
#include "store/StopInStore.h"
#include "tree/TreeTexts.h"

namespace tolmi {

namespace {

// A search that stopped part-way, as a line of the box that names what was not read.
std::string ReadFailure(const std::string& pattern, const std::string& why) {
    return "(" + pattern + "): " + why;
}

// The history keeps this many bytes of a field.
constexpr std::size_t kHistoryRoom = 79;

}  // namespace

// One function from the press to its end, so that the session goes down to each step once:
// the snapshot, then the start's or the stop's steps in their order, then the box of what
// could not be read. Everything after a step reads the session afresh: a press handled
// during the yield of a start has run a whole stop by the time the outer call goes on.
void ToggleMonitoring(Session& session, const Options& options, const Paths& paths,
                      const std::string& patternText, StoreServices& services,
                      const std::function<void()>& starting) {
    session.notice = Notice::None;
    session.busy = true;
    services.pointer.SetHourglass(true);

    const FieldSnapshot field(patternText, session.idle, services.fs);
    session.pattern = field.Pattern();
    if (const PatternError* refusal = field.Refusal()) {
        services.messageBox.Show(refusal->Text(), mb::kOk + mb::kIconExclamation);
        session.busy = false;
        services.pointer.SetHourglass(false);
        return;
    }
    session.tree = field.Tree();
    if (session.tree && session.idle && session.pattern.size() > kHistoryRoom) {
        services.messageBox.Show(TT().longField, mb::kOk);
    }
    session.dirPart = field.DirectoryPart();

    // The last stop's snapshot goes before the next one is read, so that two are never
    // held besides the start snapshot.
    session.working = Snapshot{};
    PressProgress progress(session, services);
    session.excluded.clear();
    session.excludes.clear();
    session.working = field.Read(
        services.fs, paths.programDir, [&progress](std::size_t files) { progress.Read(files); },
        session.excluded, &session.excludes);
    // The sort that ends the snapshot reads nothing and ticks nothing: the window is painted
    // once more, when due, before the listing or the report is built.
    progress.Read(session.working.entries.size());
    progress.Done();
    session.skipped = session.working.skipped;
    const Snapshot& found = session.working;
    // A stop that read the whole directory and found nothing has seen every file go: it
    // ends the run like any other stop. Only a stop that could not read the directory
    // leaves the run going, since nothing it did not see may be reported deleted.
    const bool stopsWithAllGone = !session.idle && found.complete;
    if (found.empty() && !stopsWithAllGone) {
        // Neither starts nor ends a run; the rows stay, hidden.
        session.notice = Notice::NoFiles;
        if (!session.idle) {
            services.messageBox.Show(CannotStopMessage(session.working, session.pattern, T(), PT()), mb::kOk + mb::kIconExclamation);
        } else if (found.started && !found.complete) {
            session.skipped.push_back(ReadFailure(session.pattern, found.failure));
        }
    } else {
        if (!found.complete) session.skipped.push_back(ReadFailure(session.pattern, found.failure));
        session.rows.clear();
        session.wineStampRows.clear();
        if (session.idle) {
            if (starting) starting();
            KeepSnapshot(session.working, session.start, session.rows);
            session.idle = false;
            session.startSeconds = services.clock.Now();
            session.startTime = RunTimeText(session.startSeconds);
            BackupSystemFiles(session, options, paths, services);
            KeepRunInStore(session, options, paths, services, progress);
            KeepRegistryInStore(session, options, paths, services, progress);
            // Every change of the start is complete before pending events run.
            services.yield.DoEvents();
        } else {
            CompareRegistryAtStop(session, paths, services, progress);
            const ContentCheck contentDiffers = StoredContentCheck(session, options, services);
            const std::size_t read = session.working.entries.size();
            CompareSnapshots(session.working, session.start, session.rows, contentDiffers,
                             [&progress, read] { progress.Read(read); });
            progress.Done();
            if (session.rows.empty()) session.notice = Notice::NoChanges;
            session.idle = true;
            session.stopSeconds = services.clock.Now();
            session.stopTime = RunTimeText(session.stopSeconds);
            if (!session.closing) CheckSystemFiles(session, paths, services);
            std::vector<StartupFileChange> sysfiles =
                StartupFileChanges(session, paths, services.fs);
            if (options.logAtStop) AppendLogEntry(session, paths, services);
            // Only now has the stop done all it has to: a program ended while a start-up file is
            // still asked about, or before the log entry is written, leaves the run to be resumed
            // rather than lost.
            RunReport report = StoppedRunReport(session, std::move(sysfiles));
            KeepStopInStore(session, std::move(report), paths, services, progress);
        }
    }
    session.busy = false;
    services.pointer.SetHourglass(false);
    ReportSkippedEntries(session, services);
}

}  // namespace tolmi
