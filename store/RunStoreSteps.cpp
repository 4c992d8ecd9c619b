#include "store/RunStoreSteps.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "monitor/Report.h"
#include "monitor/Snapshot.h"
#include "monitor/Texts.h"
#include "platform/HostPath.h"
#include "platform/ProgramFacts.h"
#include "platform/Text.h"
#include "store/RunHistory.h"
#include "store/RunStore.h"
#include "store/StoreMessages.h"
#include "tree/PatternField.h"

namespace tolmi {

namespace {

// The store of this copy, when it is the first one and the store is its own: later copies
// never read or write it.
RunStore* FirstCopyStore(const Session& session, const Paths& paths, StoreServices& services) {
    return paths.FirstCopy() && !session.store.withheld ? services.store : nullptr;
}

// Where an open run's pattern leads with this copy's drives.
struct RunPlace {
    bool own = true;  // the run's own directory, or that directory gone from its own drive
    std::string now;  // the host directory the pattern leads to; empty when none
};

// Whether the drive of `dosDir` still leads to where `hostDir` was.
bool SameDrive(std::string_view dosDir, const std::string& hostDir, const FileSystem& fs) {
    if (dosDir.size() >= 2 && dosDir[1] == ':') {
        const Drive* drive = fs.Drives().Find(dosDir[0]);
        return drive != nullptr && !drive->hostDir.empty() &&
               hostpath::Holds(drive->hostDir, hostDir);
    }
    return true;
}

// A tree run is its own when every include's base leads to the directory it led to at the
// start, or is gone from where it was; another directory in a base's place is not the run's.
RunPlace TreePlaceOf(const PatternField& field, const Snapshot& start, const FileSystem& fs) {
    RunPlace place;
    if (start.bases.size() != field.includes.size()) {
        place.own = false;
        return place;
    }
    for (std::size_t i = 0; i < field.includes.size(); ++i) {
        const std::string& dos = field.includes[i].base;
        const Snapshot::TreeBase& then = start.bases[i];
        std::optional<std::string> now = fs.ResolveExisting(dos);
        if (now && place.now.empty()) place.now = *now;
        if (then.host.empty()) continue;
        if (now) {
            const std::optional<FileId> id = FileSystem::HostDirectoryId(*now);
            const bool sameDirectory =
                then.id == FileId{} || (id && id->inode == then.id.inode);
            if (*now != then.host || !sameDirectory) place.own = false;
        } else if (!SameDrive(dos, then.host, fs)) {
            place.own = false;
        }
    }
    return place;
}

RunPlace PlaceOf(const RunManifest& run, const Snapshot& start, const FileSystem& fs) {
    if (start.tree) {
        auto parsed = PatternField::Parse(run.pattern);
        const PatternField* field = std::get_if<PatternField>(&parsed);
        if (field == nullptr || !field->tree) return {false, {}};
        return TreePlaceOf(*field, start, fs);
    }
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
    if (dirPart.size() >= 2 && dirPart[1] == ':') place.own = SameDrive(dirPart, start.hostDir, fs);
    return place;
}

RunManifest RunOf(const Session& session, const Options& options, const Paths& paths) {
    RunManifest run;
    run.pattern = session.pattern;
    run.startTime = session.startTime;
    run.startSeconds = session.startSeconds;
    run.backupStamps = session.backupStamps;
    run.limits = paths.storeLimits;
    run.limits.enabled = options.keepCopies;
    run.owner = session.store.owner;
    run.ownerPid = ::getpid();
    run.bootId = ProgramFacts::BootId();
    return run;
}

// The session as the start steps leave it, for the run read back from the store.
void BringBackRun(Session& session, const RunManifest& run, Snapshot kept) {
    session.pattern = run.pattern;
    session.tree = kept.tree;
    session.dirPart = std::string(FileSystem::DirectoryPartOf(run.pattern));
    if (kept.tree) {
        auto parsed = PatternField::Parse(run.pattern);
        if (const PatternField* field = std::get_if<PatternField>(&parsed)) {
            session.dirPart = field->directoryPart;
        }
    }
    session.notice = Notice::None;
    session.rows.clear();
    session.wineStampRows.clear();
    KeepSnapshot(kept, session.start, session.rows);
    session.idle = false;
    session.startTime = run.startTime;
    session.startSeconds = run.startSeconds;
    session.backupStamps = run.backupStamps;
    session.store.overFileLimit = run.OverFileLimit();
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

std::string AdoptQuestion(const RunManifest& run) {
    const Texts& t = T();
    return t.adoptAsk + run.pattern + t.adoptBetween + run.startTime + t.adoptEnd;
}

// Whether the process that opened `run` still lives: the same boot, and a process of that
// number. Used only where the owner lock cannot tell.
bool OwnerAlive(const RunManifest& run) {
    if (run.ownerPid <= 0 || run.bootId.empty() || run.bootId != ProgramFacts::BootId())
        return false;
    return ::kill(static_cast<pid_t>(run.ownerPid), 0) == 0 || errno == EPERM;
}

void RemoveStore(RunStore& store, Services& services) {
    const std::string shown = store_messages::DirectoryShown(store);
    FileOutcome removed = store.Remove();
    if (!removed.ok()) {
        services.messageBox.Show(
            T().storeNotRemoved + "\n" + shown + "\n" + store_messages::Outcome(removed),
            mb::kOk + mb::kIconExclamation);
    }
}

}  // namespace

void KeepRunInStore(Session& session, const Options& options, const Paths& paths,
                    StoreServices& services, PressProgress& progress) {
    session.store.holdsRun = false;
    session.store.runSaved = false;
    session.store.overFileLimit = 0;
    RunStore* store = FirstCopyStore(session, paths, services);
    if (store == nullptr) return;

    RunManifest run = RunOf(session, options, paths);
    StoreBegin begun =
        store->Begin(std::move(run), session.start, [&progress] { progress.Saving(); });
    progress.Done();
    session.store.holdsRun = true;
    session.store.runSaved = begun.saved;
    session.store.overFileLimit = store->Manifest().OverFileLimit();
    if (!begun.saved) {
        services.messageBox.Show(T().storeNotSaved + "\n" + store_messages::DirectoryShown(*store) +
                                     "\n" + store_messages::Outcome(begun.failure) + "\n" +
                                     T().storeRunNotKept,
                                 mb::kOk + mb::kIconExclamation);
    }
}

bool OfferToResume(Session& session, const Paths& paths, StoreServices& services,
                   const std::function<void()>& resumed) {
    RunStore* store = FirstCopyStore(session, paths, services);
    if (store == nullptr) return false;

    // A run whose owner is alive is that copy's alone: this one neither reads nor writes the
    // store, so that neither can destroy what the other keeps.
    if (store->Claim() == StoreClaim::InUse) {
        session.store.withheld = true;
        services.messageBox.Show(T().storeInUseBy + "\n" + store_messages::DirectoryShown(*store) +
                                     "\n" + T().storeNotHere,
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
            services.messageBox.Show(
                store_messages::Damaged(load, store_messages::DirectoryShown(*store)),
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
            session.store.withheld = true;
        }
        return false;
    }
    // The window joins a run the command line opened, and never takes it away unasked: on
    // No the run stays as it is, the command line's to stop, and the window works without
    // the store until a press of its button asks again.
    const bool adopting = run.owner != RunOwner::Window && session.store.owner == RunOwner::Window;
    if (adopting) {
        if (services.messageBox.Show(AdoptQuestion(run), mb::kYesNo + mb::kIconQuestion) !=
            mb::kIdYes) {
            store->Withdraw();
            session.store.withheld = true;
            session.store.leftToCommandLine = true;
            return false;
        }
    } else if (services.messageBox.Show(ResumeQuestion(run), mb::kYesNo + mb::kIconQuestion) !=
               mb::kIdYes) {
        RemoveStore(*store, services);
        return false;
    }
    BringBackRun(session, run, std::move(load.start));
    session.store.holdsRun = true;
    session.store.runSaved = true;
    if (adopting) {
        const FileOutcome taken =
            store->TakeOver(session.start, session.store.owner, ::getpid(), ProgramFacts::BootId());
        if (!taken.ok()) {
            services.messageBox.Show(T().storeStopNotSaved + "\n" +
                                         store_messages::DirectoryShown(*store) + "\n" +
                                         store_messages::Outcome(taken),
                                     mb::kOk + mb::kIconExclamation);
        }
    }
    if (resumed) resumed();
    if (!load.damagedCopies.empty()) {
        services.messageBox.Show(store_messages::CopiesDamaged(load, session.start),
                                 mb::kOk + mb::kIconExclamation);
    }
    return true;
}

OpenRunTake TakeOpenRun(Session& session, const Paths& paths, StoreServices& services,
                        StoreLoad* loaded) {
    RunStore* store = FirstCopyStore(session, paths, services);
    if (store == nullptr) return OpenRunTake::None;
    const StoreClaim claim = store->Claim();
    StoreLoad load = store->Load();
    if (loaded != nullptr) *loaded = load;
    if (claim == StoreClaim::InUse) {
        // Read only, to tell the window's run from a command at work.
        return load.state == StoreState::Open && store->Manifest().owner == RunOwner::Window
                   ? OpenRunTake::WindowOwned
                   : OpenRunTake::InUse;
    }
    switch (load.state) {
        case StoreState::Empty:
        case StoreState::Stopped:
        case StoreState::Incomplete:
            return OpenRunTake::None;
        case StoreState::Damaged:
            return load.problem == ManifestProblem::NewerVersion ? OpenRunTake::OtherVersion
                                                                 : OpenRunTake::Damaged;
        case StoreState::Open:
            break;
    }
    const RunManifest& run = store->Manifest();
    // Without a usable owner lock only the manifest can tell whether its window still lives.
    if (claim == StoreClaim::Unlocked && run.owner == RunOwner::Window && OwnerAlive(run))
        return OpenRunTake::WindowOwned;
    if (!PlaceOf(run, load.start, services.fs).own) return OpenRunTake::Elsewhere;
    BringBackRun(session, run, std::move(load.start));
    session.store.holdsRun = true;
    session.store.runSaved = true;
    return OpenRunTake::Taken;
}

OpenRunTake TakeStoppedRun(Session& session, const Paths& paths, StoreServices& services,
                           StoreLoad* loaded) {
    RunStore* store = FirstCopyStore(session, paths, services);
    if (store == nullptr) return OpenRunTake::None;
    if (store->Claim() == StoreClaim::InUse) return OpenRunTake::InUse;
    StoreLoad load = store->Load();
    if (loaded != nullptr) *loaded = load;
    switch (load.state) {
        case StoreState::Empty:
        case StoreState::Open:
        case StoreState::Incomplete:
            return OpenRunTake::None;
        case StoreState::Damaged:
            return load.problem == ManifestProblem::NewerVersion ? OpenRunTake::OtherVersion
                                                                 : OpenRunTake::Damaged;
        case StoreState::Stopped:
            break;
    }
    const RunManifest& run = store->Manifest();
    if (!PlaceOf(run, load.start, services.fs).own) return OpenRunTake::Elsewhere;
    BringBackRun(session, run, std::move(load.start));
    session.working = TakeSnapshot(services.fs, session.pattern, session.dirPart);
    session.skipped = session.working.skipped;
    session.rows.clear();
    CompareSnapshots(session.working, session.start, session.rows, {});
    session.idle = true;
    session.stopTime = run.stopTime;
    session.notice = session.rows.empty() ? Notice::NoChanges : Notice::None;
    session.store.holdsRun = true;
    session.store.runSaved = true;
    return OpenRunTake::Taken;
}

bool OfferCommandLineRun(Session& session, const Paths& paths, StoreServices& services,
                         const std::function<void()>& resumed) {
    if (!session.idle || !session.store.leftToCommandLine) return false;
    session.store.withheld = false;
    session.store.leftToCommandLine = false;
    if (services.store != nullptr) services.store->Rejoin();
    if (OfferToResume(session, paths, services, resumed)) return true;
    // Whatever was answered, this press goes on as a press of a window without the store
    // when the run was left to the command line again.
    return false;
}

void FinishStoreWork(Session& session, const Paths& paths, StoreServices& services) {
    RunStore* store = FirstCopyStore(session, paths, services);
    if (store == nullptr || !store->Busy()) return;
    PressProgress progress(session, services);
    const FileOutcome flushed = store->Finish([&progress] { progress.Flushing(); });
    progress.Done();
    // Only a run left open is lost by it: a stopped one whose record did not reach the disk
    // is at worst offered again after a crash, as a stop never recorded is.
    if (!flushed.ok() && !session.idle && session.store.holdsRun) {
        services.messageBox.Show(T().storeNotSaved + "\n" + store_messages::DirectoryShown(*store) + "\n" +
                                     store_messages::Outcome(flushed) + "\n" +
                                     T().storeRunNotKept,
                                 mb::kOk + mb::kIconExclamation);
    }
}

void SuspendRun(Session& session) {
    if (!session.idle && session.store.holdsRun && session.store.runSaved)
        session.store.suspending = true;
}

}  // namespace tolmi
