#include "store/StopInStore.h"

#include <string>

#include "monitor/Texts.h"
#include "store/RunStore.h"
#include "store/StoreMessages.h"
#include "store/WineStampRows.h"

namespace tolmi {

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
    if (store == nullptr || !session.store.holdsRun || !session.store.runSaved) return;
    // The start's files reach the disk in the background; the stop is recorded after. Its
    // failure, if any, is the stop's to tell.
    if (store->Busy()) store->Wait([&progress] { progress.Flushing(); });
    FileOutcome marked =
        store->MarkStopped(session.start, session.stopTime, [&progress] { progress.Saving(); });
    progress.Done();
    if (!marked.ok()) {
        services.messageBox.Show(T().storeStopNotSaved + "\n" +
                                     store_messages::DirectoryShown(*store) + "\n" +
                                     store_messages::Outcome(marked),
                                 mb::kOk + mb::kIconExclamation);
    }
}

}  // namespace tolmi
