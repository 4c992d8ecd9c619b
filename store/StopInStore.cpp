#include "store/StopInStore.h"

#include <optional>
#include <string>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "store/RunHistory.h"
#include "store/RunStore.h"
#include "store/StoreMessages.h"
#include "store/WineStampRows.h"

namespace tolmi {

namespace {

// At a stop: a copy of the run for the history, with its copies, the oldest runs past the
// limits dropped. A history that cannot be written is told once, and the stop stands.
void KeepRunInHistory(Session& session, const Paths& paths, StoreServices& services,
                      PressProgress& progress) {
    session.store.historyNumber = 0;
    std::optional<RunHistory> history = HistoryOf(session, paths, services);
    if (!history) return;
    HistoryAdded added =
        history->Add(RunToKeepOf(session, paths, services), [&progress] { progress.Saving(); });
    progress.Done();
    session.store.historyNumber = added.number;
    if (!added.outcome.ok()) {
        services.messageBox.Show(T().historyNotSaved + "\n" + text::FromUtf8(history->Directory()) +
                                     "\n" + store_messages::Outcome(added.outcome),
                                 mb::kOk + mb::kIconExclamation);
    }
}

}  // namespace

ContentCheck StoredContentCheck(const Session& session, const Options& options,
                                StoreServices& services) {
    const RunStore* store = services.store;
    if (store == nullptr || !session.store.holdsRun || !options.compareContent) return {};
    const RunManifest& run = store->Manifest();
    if (!store->Holds(session.start)) return {};
    return [store, &run](const std::string& atStop, std::size_t index) {
        const StoredCopy& copy = run.CopyOf(index);
        if (!copy.has()) return false;
        FactsOutcome now = store->Files().Fingerprint(atStop, Links::Follow);
        return now.ok() && now.content != copy.content;
    };
}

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
