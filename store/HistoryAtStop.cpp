#include "store/HistoryAtStop.h"

#include <optional>
#include <string>
#include <utility>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "store/RunHistory.h"
#include "store/RunStore.h"
#include "store/StoreEntry.h"
#include "store/StoreMessages.h"

namespace tolmi {

namespace {

// The run the session just stopped, as the history keeps it: the stop's report, and the
// before-copies the run store holds of its rows.
RunToKeep RunToKeepOf(const Session& session, const RowEntries& entries, RunReport report,
                      const Paths& paths, StoreServices& services) {
    RunToKeep keep;
    keep.report = std::move(report);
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
            if (i < entries.size() && entries[i]) {
                const StoredCopy& stored = store->Manifest().CopyOf(*entries[i]);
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

}  // namespace

void KeepRunInHistory(Session& session, const RowEntries& entries, RunReport report,
                      const Paths& paths, StoreServices& services, PressProgress& progress) {
    session.store.historyNumber = 0;
    const RunToKeep keep = RunToKeepOf(session, entries, std::move(report), paths, services);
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

}  // namespace tolmi
