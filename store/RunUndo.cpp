#include "store/RunUndo.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/EditorLaunch.h"
#include "monitor/SkippedEntries.h"
#include "monitor/Snapshot.h"
#include "monitor/Texts.h"
#include "platform/TimeText.h"
#include "store/RegistryRun.h"
#include "store/RunStore.h"
#include "store/StoreEntry.h"
#include "store/StoreMessages.h"

namespace tolmi {

namespace {

// The path the boxes name, as the deletion of an added file names it.
std::string RowPath(const Session& session, std::size_t row) {
    return session.dirPart + session.rows.Name(row);
}

bool Confirm(Services& services, const std::string& text, const std::string& title) {
    return services.messageBox.Show(text,
                                    mb::kOkCancel | mb::kIconExclamation | mb::kDefaultButton2,
                                    title) == mb::kIdOk;
}

// The row's file is no longer as the stop found it: another file (device, inode) or
// another time stands under its name, or nothing does; a file reported deleted is there
// again.
bool ChangedSinceStop(const StatusRows& rows, std::size_t row, const HostEntry& now) {
    if (rows.Kind(row) == RowKind::Deleted) return now.Exists();
    if (now.kind != HostEntry::Kind::File) return true;
    const FileId atStop = rows.Entry(row).Id();
    return (atStop != FileId{} && now.id != atStop) || now.stamp.seconds != rows.Time(row);
}

// What stands under the row's name now, for the question whether to overwrite it.
std::string WhatStandsNow(const StatusRows& rows, std::size_t row, const HostEntry& now) {
    const Texts& t = T();
    if (!now.Exists()) return t.undoNowGone;
    std::string text = t.undoNowFile + SnapshotTimeText(now.stamp.seconds) + " " +
                       std::to_string(now.stamp.size) + t.undoNowBytes;
    const FileId atStop = rows.Entry(row).Id();
    if (rows.Kind(row) == RowKind::Updated && atStop != FileId{} && now.id != atStop)
        text += t.undoNowOtherFile;
    return text;
}

// Why the name cannot be restored at all: it is no longer a file of its own but a link, a
// directory or another kind of entry, which a restore never replaces. Empty when it can.
std::string WhyNotRestored(const HostEntry& now) {
    const Texts& t = T();
    switch (now.kind) {
        case HostEntry::Kind::None:
        case HostEntry::Kind::File:
            return {};
        case HostEntry::Kind::Link:
            return t.undoRefusedLink;
        case HostEntry::Kind::Directory:
            return t.undoRefusedDirectory;
        case HostEntry::Kind::Other:
            return t.undoRefusedOther;
        case HostEntry::Kind::Unreadable:
            return FileSystem::ReasonText(now.error);
    }
    return {};
}

std::string WhyNoCopy(const StoredCopy& copy, const StoreLimits& limits) {
    // Japanese sentences follow one another without a blank.
    std::string reason;
    for (const std::string& line : store_messages::NoCopy(copy, limits)) reason += line;
    return reason;
}

std::string Count(std::size_t n) {
    return std::to_string(n) + T().countSuffix;
}

// The same for the row's host file as the run reached it: in a tree, a directory on the
// way that became a link would lead to some other file.
std::string WhyNotRestoredAt(const Session& session, const std::string& hostPath) {
    if (session.start.LinkOnTheWay(hostPath)) return T().undoRefusedLink;
    return WhyNotRestored(FileSystem::HostEntryAt(hostPath));
}

// A registry file is never put back while the wineserver of its prefix runs: it would write
// the registry it holds over the file when it ends. The window offers to wait for it or to
// end it before it comes here.
bool WineServerHolds(const Session& session, const StoreServices& services, std::size_t row) {
    if (services.wineServer == nullptr) return false;
    return CheckRegistryRestore(session, *services.wineServer, {row}).Refused();
}

}  // namespace

RowActions ActionsOf(const Session& session, const Paths& paths, const StoreServices& services,
                     std::size_t row) {
    RowActions can;
    const StatusRows& rows = session.rows;
    if (!session.idle || row >= rows.size() || rows.Marked(row)) return can;
    switch (rows.Kind(row)) {
        case RowKind::Added:
            can.remove = true;
            can.showContent = true;
            break;
        case RowKind::Updated:
        case RowKind::Deleted:
            if (std::optional<std::size_t> entry = StoreEntryOf(session, paths, services, row)) {
                can.showChange = true;
                can.undo = services.store->Manifest().CopyOf(*entry).has();
            }
            break;
        case RowKind::Listing:
            break;
    }
    return can;
}

ContentChange ChangeOf(const Session& session, const Paths& paths, StoreServices& services,
                       std::size_t row) {
    std::optional<std::size_t> entry = StoreEntryOf(session, paths, services, row);
    if (!entry) {
        ContentChange none;
        none.status = ContentChange::Status::NoCopy;
        none.copy.missing = NoCopyReason::NotSaved;
        return none;
    }
    const RunStore& store = *services.store;
    return ContentChange::Of(store, *entry, store.Files(), session.rows.HostPath(row));
}

ContentChange AddedContentOf(const Session& session, std::size_t row, CompressedFiles& files) {
    const StatusRows& rows = session.rows;
    if (row >= rows.size() || rows.Kind(row) != RowKind::Added) return {};
    const std::string host = rows.HostPath(row);
    ContentChange content;
    if (session.start.LinkOnTheWay(host)) {
        content.added = true;
        content.status = ContentChange::Status::LinkRefused;
        return content;
    }
    const HostEntry now = FileSystem::HostEntryAt(host);
    content = ContentChange::OfAdded(files, host, now);
    const FileId atStop = rows.Entry(row).Id();
    content.changedSinceStop = now.kind == HostEntry::Kind::File &&
                               ((atStop != FileId{} && now.id != atStop) ||
                                now.stamp.seconds != rows.Time(row));
    return content;
}

void OpenRowInEditor(const Session& session, const Paths& paths, StoreServices& services,
                     std::size_t row, std::uint64_t line) {
    if (row >= session.rows.size()) return;
    LaunchEditor(paths.editorCommand, line, session.rows.HostPath(row), services);
}

bool UndoRow(Session& session, const Paths& paths, StoreServices& services, std::size_t row) {
    if (!ActionsOf(session, paths, services, row).undo) return false;
    const std::size_t entry = *StoreEntryOf(session, paths, services, row);
    const StatusRows& rows = session.rows;
    const std::string path = RowPath(session, row);
    const Texts& t = T();
    const std::string why = WhyNotRestoredAt(session, rows.HostPath(row));
    if (!why.empty()) {
        services.messageBox.Show(t.undoFailed + "\n" + path + "\n" + why,
                                 mb::kOk + mb::kIconExclamation);
        return false;
    }
    if (!Confirm(services, t.confirmUndo + "\n" + path, t.confirmUndoTitle)) return false;
    // Looked at again: the first question may have stood open for a while.
    const HostEntry now = FileSystem::HostEntryAt(rows.HostPath(row));
    if (ChangedSinceStop(rows, row, now) &&
        !Confirm(services,
                 t.undoChangedSinceStop + "\n" + path + "\n" + WhatStandsNow(rows, row, now) +
                     "\n" + t.undoStillAsk,
                 t.confirmUndoTitle)) {
        return false;
    }

    if (WineServerHolds(session, services, row)) {
        services.messageBox.Show(t.registryServerStill + "\n" + path,
                                 mb::kOk + mb::kIconExclamation);
        return false;
    }
    services.pointer.SetHourglass(true);
    FileOutcome restored = services.store->Restore(entry, rows.HostPath(row));
    services.pointer.SetHourglass(false);
    if (!restored.ok()) {
        services.messageBox.Show(
            t.undoFailed + "\n" + path + "\n" + store_messages::Outcome(restored),
            mb::kOk + mb::kIconExclamation);
        return false;
    }
    session.rows.Mark(row);
    return true;
}

void UndoRun(Session& session, const Paths& paths, StoreServices& services) {
    const RunStore* store = StoreHoldingRun(session, paths, services);
    if (store == nullptr || !session.idle) return;
    const StatusRows& rows = session.rows;
    const RunManifest& run = store->Manifest();
    const Texts& t = T();

    struct Step {
        std::size_t row;
        std::optional<std::size_t> entry;  // none: an added file to delete
        bool changed;
    };
    std::vector<Step> steps;
    std::vector<std::string> notDone;
    std::size_t removals = 0, restores = 0, withoutCopy = 0;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows.Kind(row) == RowKind::Listing || rows.Marked(row)) continue;
        if (rows.Kind(row) == RowKind::Added) {
            if (session.start.LinkOnTheWay(rows.HostPath(row))) {
                notDone.push_back(rows.Name(row) + ": " + t.undoRefusedLink);
                continue;
            }
            ++removals;
            steps.push_back({row, std::nullopt, false});
            continue;
        }
        std::optional<std::size_t> entry = StoreEntryOf(session, paths, services, row);
        if (entry && run.CopyOf(*entry).has()) {
            const std::string why = WhyNotRestoredAt(session, rows.HostPath(row));
            if (!why.empty()) {
                notDone.push_back(rows.Name(row) + ": " + why);
                continue;
            }
            ++restores;
            steps.push_back({row, entry, false});
        } else {
            ++withoutCopy;
            StoredCopy none;
            none.missing = NoCopyReason::NotSaved;
            notDone.push_back(rows.Name(row) + ": " +
                              WhyNoCopy(entry ? run.CopyOf(*entry) : none, run.limits));
        }
    }
    if (steps.empty() && notDone.empty()) return;

    std::string ask = t.undoAllAsk + "\n" + t.undoAllDelete + Count(removals) + "\n" +
                      t.undoAllRestore + Count(restores);
    if (withoutCopy != 0) ask += "\n" + t.undoAllNoCopy + Count(withoutCopy);
    if (!Confirm(services, ask + "\n" + t.undoAllSure, t.undoAllTitle)) return;

    // A file changed again since the stop is only touched when the user says so once more.
    std::vector<std::string> changed;
    for (Step& step : steps) {
        // An added file that is gone has nothing left to lose; deleting it just fails.
        if (!step.entry) {
            const std::optional<std::int64_t> time =
                FileSystem::HostFileTime(rows.HostPath(step.row));
            step.changed = time && *time != rows.Time(step.row);
            if (step.changed) changed.push_back(rows.Name(step.row));
            continue;
        }
        const HostEntry now = FileSystem::HostEntryAt(rows.HostPath(step.row));
        step.changed = ChangedSinceStop(rows, step.row, now);
        if (step.changed)
            changed.push_back(rows.Name(step.row) + ": " + WhatStandsNow(rows, step.row, now));
    }
    bool includeChanged = false;
    if (!changed.empty()) {
        includeChanged = services.messageBox.Show(
                             t.undoAllChanged + Listed(changed) + "\n" + t.undoAllChangedAsk,
                             mb::kYesNo | mb::kIconExclamation | mb::kDefaultButton2,
                             t.undoAllTitle) == mb::kIdYes;
    }

    services.pointer.SetHourglass(true);
    // The restores go as one batch, their temporary files recorded in the store at once.
    std::vector<RunStore::RestoreItem> batch;
    std::vector<bool> heldByServer(steps.size(), false);
    for (const Step& step : steps) {
        if (!step.entry || (step.changed && !includeChanged)) continue;
        if (WineServerHolds(session, services, step.row)) {
            heldByServer[&step - steps.data()] = true;
            continue;
        }
        batch.push_back({*step.entry, rows.HostPath(step.row)});
    }
    const std::vector<FileOutcome> restoredAll = store->Restore(batch);
    std::size_t nextRestored = 0;
    std::size_t done = 0;
    for (const Step& step : steps) {
        const std::string name = rows.Name(step.row);
        if (step.changed && !includeChanged) {
            notDone.push_back(name + ": " + t.undoLeftAsIs);
            continue;
        }
        if (step.entry && heldByServer[&step - steps.data()]) {
            notDone.push_back(name + ": " + t.registryServerStill);
            continue;
        }
        if (!step.entry) {
            std::string error;
            if (!FileSystem::DeleteHostFile(rows.HostPath(step.row), &error)) {
                notDone.push_back(name + ": " + error);
                continue;
            }
        } else {
            const FileOutcome& restored = restoredAll[nextRestored++];
            if (!restored.ok()) {
                notDone.push_back(name + ": " + store_messages::Outcome(restored));
                continue;
            }
        }
        session.rows.Mark(step.row);
        ++done;
    }
    services.pointer.SetHourglass(false);

    if (notDone.empty()) {
        services.messageBox.Show(t.undoAllDone, mb::kOk, t.undoAllTitle);
    } else {
        services.messageBox.Show(
            t.undoAllDoneCount + Count(done) + "\n" + t.undoAllNotDone + Listed(notDone),
            mb::kOk + mb::kIconExclamation, t.undoAllTitle);
    }
}

}  // namespace tolmi
