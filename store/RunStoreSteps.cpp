#include "store/RunStoreSteps.h"

#include <string>
#include <utility>

#include "monitor/Snapshot.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "store/RunStore.h"
#include "store/StoreMessages.h"

namespace tolmi {

namespace {

// The store of this copy, when it is the first one: later copies never read or write it.
RunStore* FirstCopyStore(const Paths& paths, Services& services) {
    return paths.FirstCopy() ? services.store : nullptr;
}

RunManifest RunOf(const Session& session, const Options& options, const Paths& paths) {
    RunManifest run;
    run.pattern = session.pattern;
    run.startTime = session.startTime;
    run.startSeconds = session.startSeconds;
    run.backupStamps = session.backupStamps;
    run.limits = paths.storeLimits;
    run.limits.enabled = options.keepCopies;
    return run;
}

// The session as the start steps leave it, for the run read back from the store.
void BringBackRun(Session& session, const RunManifest& run, Snapshot kept) {
    session.pattern = run.pattern;
    session.dirPart = std::string(FileSystem::DirectoryPartOf(run.pattern));
    session.notice = Notice::None;
    session.rows.clear();
    KeepSnapshot(kept, session.start, session.rows);
    session.idle = false;
    session.startTime = run.startTime;
    session.startSeconds = run.startSeconds;
    session.backupStamps = run.backupStamps;
}

std::string ResumeQuestion(const RunManifest& run) {
    const Texts& t = T();
    return t.resumeAsk + "\n" + t.resumePattern + run.pattern + "\n" + t.resumeStarted +
           run.startTime + "\n" + t.resumeContinue;
}

void RemoveStore(RunStore& store, Services& services) {
    const std::string shown = StoreDirectoryShown(store);
    FileOutcome removed = store.Remove();
    if (!removed.ok()) {
        services.messageBox.Show(
            T().storeNotRemoved + "\n" + shown + "\n" + store_messages::Outcome(removed),
            mb::kOk + mb::kIconExclamation);
    }
}

}  // namespace

std::string StoreDirectoryShown(const RunStore& store) {
    return text::FromUtf8(store.Directory());
}

void KeepRunInStore(Session& session, const Options& options, const Paths& paths,
                    Services& services, PressProgress& progress) {
    session.store.holdsRun = false;
    session.store.runSaved = false;
    RunStore* store = FirstCopyStore(paths, services);
    if (store == nullptr) return;

    RunManifest run = RunOf(session, options, paths);
    StoreBegin begun =
        store->Begin(std::move(run), session.start, [&progress] { progress.Saving(); });
    progress.Done();
    session.store.holdsRun = true;
    session.store.runSaved = begun.saved;
    if (!begun.saved) {
        services.messageBox.Show(T().storeNotSaved + "\n" + StoreDirectoryShown(*store) + "\n" +
                                     store_messages::Outcome(begun.failure) + "\n" +
                                     T().storeRunNotKept,
                                 mb::kOk + mb::kIconExclamation);
    }
}

ContentCheck StoredContentCheck(const Session& session, const Options& options, const Paths& paths,
                                Services& services) {
    const RunStore* store = FirstCopyStore(paths, services);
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

void MarkRunStopped(Session& session, const Paths& paths, Services& services,
                    PressProgress& progress) {
    RunStore* store = FirstCopyStore(paths, services);
    if (store != nullptr && session.store.holdsRun && session.store.runSaved) {
        FileOutcome marked =
            store->MarkStopped(session.start, session.stopTime, [&progress] { progress.Saving(); });
        progress.Done();
        if (!marked.ok()) {
            services.messageBox.Show(T().storeStopNotSaved + "\n" + StoreDirectoryShown(*store) +
                                         "\n" + store_messages::Outcome(marked),
                                     mb::kOk + mb::kIconExclamation);
        }
    }
}

bool OfferToResume(Session& session, const Paths& paths, Services& services) {
    RunStore* store = FirstCopyStore(paths, services);
    if (store == nullptr) return false;

    StoreLoad load = store->Load();
    switch (load.state) {
        case StoreState::Empty:
        case StoreState::Stopped:
            // The last stopped run stays until the next start replaces it.
            return false;
        case StoreState::Incomplete:
            // A start that did not end: nothing of it can be resumed or shown.
            store->Remove();
            return false;
        case StoreState::Damaged:
            services.messageBox.Show(store_messages::Damaged(load, StoreDirectoryShown(*store)),
                                     mb::kOk + mb::kIconExclamation);
            // A store that could not be read may well be whole: it stays, so that the run
            // can be resumed once it can be read again, until a new start replaces it.
            if (load.failure.status != FileStatus::ReadFailed) RemoveStore(*store, services);
            return false;
        case StoreState::Open:
            break;
    }

    const RunManifest& run = store->Manifest();
    if (services.messageBox.Show(ResumeQuestion(run), mb::kYesNo + mb::kIconQuestion) !=
        mb::kIdYes) {
        RemoveStore(*store, services);
        return false;
    }
    BringBackRun(session, run, std::move(load.start));
    session.store.holdsRun = true;
    session.store.runSaved = true;
    if (!load.damagedCopies.empty()) {
        services.messageBox.Show(store_messages::CopiesDamaged(load, session.start),
                                 mb::kOk + mb::kIconExclamation);
    }
    return true;
}

void SuspendRun(Session& session) {
    if (!session.idle && session.store.holdsRun && session.store.runSaved)
        session.store.suspending = true;
}

}  // namespace tolmi
