#include "store/StopInStore.h"

#include <utility>

#include "monitor/Texts.h"
#include "store/HistoryAtStop.h"
#include "store/RunStore.h"
#include "store/StoreEntry.h"
#include "store/StoreMessages.h"
#include "store/WineStampRows.h"

namespace tolmi {

void KeepStopInStore(Session& session, RunReport report, const Paths& paths,
                     StoreServices& services, PressProgress& progress) {
    // The stamps' rows and the history both read each row's copy: its entry is found once.
    const RowEntries entries = StoreEntriesOf(session, paths, services);
    TagWineStampRows(session, entries, services);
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
        KeepRunInHistory(session, entries, std::move(report), paths, services, progress);
    } else {
        session.store.historyNumber = 0;
    }
}

}  // namespace tolmi
