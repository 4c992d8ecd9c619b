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
RunStore* FirstCopyStore(const MainWindowModel& model, Services& services) {
    return model.instanceCount == 1 ? services.store : nullptr;
}

RunManifest RunOf(const MainWindowModel& model, const Services& services) {
    RunManifest run;
    run.pattern = model.pattern;
    run.startTime = model.startTime;
    run.startSeconds = services.clock.Now();
    for (std::size_t i = 0; i < run.backupStamps.size(); ++i)
        run.backupStamps[i] = model.systemFiles[i].savedStamp;
    run.limits = model.storeLimits;
    run.limits.enabled = model.mnuKeepCopies.checked;
    return run;
}

// The window as the start steps leave it, for the run read back from the store.
void BringBackRun(MainWindowModel& model, const RunManifest& run, Snapshot kept) {
    // The stop takes its snapshot with the pattern in the combo box, as after any start.
    model.cboSchDirText = run.pattern;
    model.cmdOnOffEnabled = !text::TrimRight(run.pattern).empty();
    model.pattern = run.pattern;
    model.dirPart = std::string(FileSystem::DirectoryPartOf(run.pattern));

    model.lstStatusVisible = true;
    model.lblMessageVisible = false;
    model.mnuClip.enabled = false;
    model.cmdDelEnabled = false;
    model.lstStatusRows.clear();
    model.selectedRowIndex = -1;
    model.selectedRowText.clear();
    KeepSnapshot(kept, model.start, model.lstStatusRows);

    ShowRunning(model);
    model.icon = model.imgOnOff;
    model.startTime = run.startTime;
    for (std::size_t i = 0; i < run.backupStamps.size(); ++i)
        model.systemFiles[i].savedStamp = run.backupStamps[i];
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

void KeepRunInStore(MainWindowModel& model, Services& services, PressProgress& progress) {
    model.storeHoldsRun = false;
    model.runSaved = false;
    RunStore* store = FirstCopyStore(model, services);
    if (store == nullptr) return;

    StoreBegin begun =
        store->Begin(RunOf(model, services), model.start, [&progress] { progress.Saving(); });
    progress.Done();
    model.storeHoldsRun = true;
    model.runSaved = begun.saved;
    UpdateStoreMenus(model);
    if (!begun.saved) {
        services.messageBox.Show(T().storeNotSaved + "\n" + StoreDirectoryShown(*store) + "\n" +
                                     store_messages::Outcome(begun.failure) + "\n" +
                                     T().storeRunNotKept,
                                 mb::kOk + mb::kIconExclamation);
    }
}

ContentCheck StoredContentCheck(const MainWindowModel& model, Services& services) {
    const RunStore* store = FirstCopyStore(model, services);
    if (store == nullptr || !model.storeHoldsRun || !model.mnuCompareContent.checked) return {};
    const RunManifest& run = store->Manifest();
    if (!store->Holds(model.start)) return {};
    return [store, &run](const std::string& atStop, std::size_t index) {
        const StoredCopy& copy = run.CopyOf(index);
        if (!copy.has()) return false;
        FactsOutcome now = store->Files().Fingerprint(atStop, Links::Follow);
        return now.ok() && now.content != copy.content;
    };
}

void MarkRunStopped(MainWindowModel& model, Services& services, PressProgress& progress) {
    RunStore* store = FirstCopyStore(model, services);
    if (store != nullptr && model.storeHoldsRun && model.runSaved) {
        FileOutcome marked =
            store->MarkStopped(model.start, model.stopTime, [&progress] { progress.Saving(); });
        progress.Done();
        if (!marked.ok()) {
            services.messageBox.Show(T().storeStopNotSaved + "\n" + StoreDirectoryShown(*store) +
                                         "\n" + store_messages::Outcome(marked),
                                     mb::kOk + mb::kIconExclamation);
        }
    }
    UpdateStoreMenus(model);
}

bool OfferToResume(MainWindowModel& model, Services& services) {
    RunStore* store = FirstCopyStore(model, services);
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
    BringBackRun(model, run, std::move(load.start));
    model.storeHoldsRun = true;
    model.runSaved = true;
    UpdateStoreMenus(model);
    if (!load.damagedCopies.empty()) {
        services.messageBox.Show(store_messages::CopiesDamaged(load, model.start),
                                 mb::kOk + mb::kIconExclamation);
    }
    return true;
}

void SuspendRun(MainWindowModel& model) {
    if (!model.idle && model.storeHoldsRun && model.runSaved) model.suspending = true;
}

void UpdateStoreMenus(MainWindowModel& model) {
    model.mnuSuspend.enabled = !model.idle && model.storeHoldsRun && model.runSaved;
    // Only a report offers undo; a listing, however long, is never walked for it.
    const StatusRows& rows = model.lstStatusRows;
    bool anyRow = false;
    if (model.idle && model.storeHoldsRun) {
        for (std::size_t i = 0; i < rows.size() && !anyRow; ++i)
            anyRow = rows.Kind(i) != RowKind::Listing && !rows.Marked(i);
    }
    model.mnuUndoAll.enabled = anyRow;
}

void ShowRunning(MainWindowModel& model) {
    model.idle = false;
    model.caption = T().titleRunning + model.pattern;
    model.imgOnOff = Picture::Monitoring;
    model.cmdOnOffCaption = T().cmdStop;
    model.lblFileEnabled = false;
    model.cboSchDirEnabled = false;
    AddSearchPattern(model);
}

void AddSearchPattern(MainWindowModel& model) {
    const std::string wanted = text::TrimRight(model.pattern);
    for (const std::string& item : model.cboSchDirItems) {
        if (text::TrimRight(item) == wanted) return;
    }
    model.cboSchDirItems.push_back(model.pattern);
}

}  // namespace tolmi
