#include "monitor/RunStoreSteps.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "monitor/MonitoringRun.h"
#include "monitor/RunStore.h"
#include "monitor/Snapshot.h"
#include "monitor/StoreMessages.h"
#include "monitor/Texts.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

// The store of this copy, when it is the first one and the store is its own: later copies
// never read or write it.
RunStore* FirstCopyStore(const MainWindowModel& model, Services& services) {
    return model.instanceCount == 1 && !model.storeWithheld ? services.store : nullptr;
}

// Whether `path` is `root` or lies under it.
bool Within(const std::string& path, const std::string& root) {
    if (root == "/" || path == root) return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// Where an open run's pattern leads with this copy's drives.
struct RunPlace {
    bool own = true;  // the run's own directory, or that directory gone from its own drive
    std::string now;  // the host directory the pattern leads to; empty when none
};

RunPlace PlaceOf(const RunManifest& run, const Snapshot& start, const FileSystem& fs) {
    RunPlace place;
    const std::string_view dirPart = FileSystem::DirectoryPartOf(run.pattern);
    if (std::optional<std::string> now = fs.ResolveExisting(dirPart)) {
        place.now = *now;
        // Another directory put in the old one's place (another prefix moved there) has
        // another inode. The device number is not compared: the kernel may number a disk
        // differently after a restart of the machine, the very restart a suspended run waits
        // for. A run written without the directory's identity is known by its path alone.
        const std::optional<FileId> id = FileSystem::HostDirectoryId(*now);
        const bool sameDirectory =
            start.hostDirId == FileId{} || (id && id->inode == start.hostDirId.inode);
        place.own = *now == start.hostDir && sameDirectory;
        return place;
    }
    // Nothing there now: the run's own folder gone (its stop tells what that means) as long as
    // the drive still leads to where it was; a drive that leads elsewhere, or none, does not.
    if (dirPart.size() >= 2 && dirPart[1] == ':') {
        const Drive* drive = fs.Drives().Find(dirPart[0]);
        place.own =
            drive != nullptr && !drive->hostDir.empty() && Within(start.hostDir, drive->hostDir);
    }
    return place;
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

// An open run of another directory: it cannot go on here, and is either discarded or kept
// for the drives it belongs to.
std::string ElsewhereQuestion(const RunManifest& run, const Snapshot& start,
                              const RunPlace& place) {
    const Texts& t = T();
    return t.resumeAsk + "\n" + t.resumePattern + run.pattern + "\n" + t.resumeStarted +
           run.startTime + "\n" + t.resumeElsewhere + "\n" + t.resumeWatchedDir +
           text::FromUtf8(start.hostDir) + "\n" + t.resumeCurrentDir +
           (place.now.empty() ? t.resumeNoDir : text::FromUtf8(place.now)) + "\n" +
           t.resumeDiscard + "\n" + t.resumeKeepNote;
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

    // A run whose owner is alive is that copy's alone: this one neither reads nor writes the
    // store, so that neither can destroy what the other keeps.
    if (store->Claim() == StoreClaim::InUse) {
        model.storeWithheld = true;
        services.messageBox.Show(
            T().storeInUseBy + "\n" + StoreDirectoryShown(*store) + "\n" + T().storeNotHere,
            mb::kOk + mb::kIconExclamation);
        return false;
    }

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
    // Its files are never paired with another directory's, nor undone there.
    if (const RunPlace place = PlaceOf(run, load.start, services.fs); !place.own) {
        if (services.messageBox.Show(ElsewhereQuestion(run, load.start, place),
                                     mb::kYesNo + mb::kIconQuestion + mb::kDefaultButton2) ==
            mb::kIdYes) {
            RemoveStore(*store, services);
        } else {
            store->Withdraw();
            model.storeWithheld = true;
        }
        return false;
    }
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

}  // namespace tolmi
