#include "store/StopInStore.h"

#include <optional>
#include <string>

#include "monitor/RunReport.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "store/RunHistory.h"
#include "store/RunStore.h"
#include "store/StoreEntry.h"
#include "store/StoreMessages.h"
#include "store/WineStampRows.h"

namespace tolmi {

namespace {

// The run the session just stopped, as the history keeps it: the stop's report, and the
// before-copies the run store holds of its rows.
RunToKeep RunToKeepOf(const Session& session, const Paths& paths, StoreServices& services) {
    RunToKeep keep;
    keep.report = StoppedRunReport(session, paths, services.fs);
    keep.owner = session.store.owner;
    keep.commandLine = session.store.commandLine;
    keep.calibration = session.store.calibration;
    keep.limits = paths.storeLimits;
    const RunStore* store = services.store;
    if (store != nullptr && session.store.holdsRun && store->HasRun()) {
        keep.limits.enabled = store->Manifest().limits.enabled;
        keep.beforePack = store->PackPath();
        std::size_t reportRow = 0;
        for (std::size_t i = 0; i < session.rows.size(); ++i) {
            if (session.rows.Kind(i) == RowKind::Listing) continue;
            StoredCopy copy;
            copy.missing = NoCopyReason::RunLimit;
            if (std::optional<std::size_t> entry = StoreEntryOf(session, paths, services, i)) {
                const StoredCopy& stored = store->Manifest().CopyOf(*entry);
                // A run written before the pack keeps its copies in files of their own, which
                // the history does not carry over.
                if (!stored.has() || stored.length != 0) copy = stored;
            }
            keep.before.resize(reportRow + 1);
            keep.before[reportRow] = copy;
            ++reportRow;
        }
    }
    return keep;
}


// At a stop: a copy of the run for the history, with its copies, the oldest runs past the
// limits dropped. A history that cannot be written is told once, and the stop stands.
void KeepRunInHistory(Session& session, const Paths& paths, StoreServices& services,
                      PressProgress& progress) {
    session.store.historyNumber = 0;
    const RunToKeep keep = RunToKeepOf(session, paths, services);
    std::optional<RunHistory> history = HistoryOf(session, paths, services);
    if (!history) return;
    HistoryAdded added = history->Add(keep, [&progress] { progress.Saving(); });
    progress.Done();
    session.store.historyNumber = added.number;
    if (!added.outcome.ok()) {
        services.messageBox.Show(T().historyNotSaved + "\n" + text::FromUtf8(history->Directory()) +
                                     "\n" + store_messages::Outcome(added.outcome),
                                 mb::kOk + mb::kIconExclamation);
    }
}

}  // namespace

void KeepStopInStore(Session& session, const Paths& paths, StoreServices& services,
                     PressProgress& progress) {
    TagWineStampRows(session, paths, services);
    RunStore* store = services.store;
    bool stopped = true;  // the stop stands: nothing holds the run open for later
    if (store != nullptr && session.store.holdsRun && session.store.runSaved) {
        // The start's files reach the disk in the background; the stop is recorded after.
        // Its failure, if any, is the stop's to tell.
        if (store->Busy()) store->Wait([&progress] { progress.Flushing(); });
        FileOutcome marked =
            store->MarkStopped(session.start, session.stopTime, [&progress] { progress.Saving(); });
        progress.Done();
        stopped = marked.ok();
        if (!marked.ok()) {
            services.messageBox.Show(T().storeStopNotSaved + "\n" +
                                         store_messages::DirectoryShown(*store) + "\n" +
                                         store_messages::Outcome(marked),
                                     mb::kOk + mb::kIconExclamation);
        }
    }
    // A run whose stop the store could not record stays open there, to be stopped again:
    // it goes into the history then.
    if (stopped) {
        KeepRunInHistory(session, paths, services, progress);
    } else {
        session.store.historyNumber = 0;
    }
}

}  // namespace tolmi
