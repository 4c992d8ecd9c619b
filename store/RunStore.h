#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/Snapshot.h"
#include <mutex>

#include "platform/BackgroundQueue.h"
#include "platform/CompressedFiles.h"
#include "platform/FileLock.h"
#include "store/RunManifest.h"

namespace tolmi {

// What the store directory held when it was read.
enum class StoreState {
    Empty,       // no store, or nothing of one
    Open,        // a run that was never stopped: left by a kill, a crash, or on purpose
    Stopped,     // the last stopped run, kept for its diffs and its undo
    Incomplete,  // copies without a manifest: a start that did not end; nothing to resume
    Damaged,     // a manifest that does not check out, or a store that cannot be read
};

struct StoreLoad {
    StoreState state = StoreState::Empty;
    ManifestProblem problem = ManifestProblem::None;  // for a damaged manifest
    FileOutcome failure;                              // for a store that could not be read
    // Entries of an open run whose copy is missing or does not check out; the run itself is
    // still whole.
    std::vector<std::size_t> damagedCopies;
    Snapshot start;  // the start snapshot of the run read back, for the window to take
};

struct StoreBegin {
    // The manifest is on the disk: the run survives a restart from here on.
    bool saved = false;
    FileOutcome failure;  // why it is not
    // Entries left without a copy because they could not be read or written.
    std::vector<std::size_t> notCopied;
};

// What a load is for.
enum class LoadFor {
    Use,      // the run is read whole, whatever its state
    Replace,  // a start about to replace a stopped run: an open run is read whole (it is
              // refused or taken up), a stopped one only as far as its state and times, with
              // no run in hand afterwards
};

// Whether this copy may use the store, by the owner lock.
enum class StoreClaim {
    Owned,     // this copy holds the lock: the store is its own for as long as it runs
    InUse,     // a live copy holds it: this one must neither read nor write the store
    Unlocked,  // the lock cannot be had at all (the directory cannot be written): the store
               // is used without it, its writes failing as they will
};

// The run store: the directory "run" in the program directory, holding one run (the open
// one, or the last stopped one) as a manifest and one pack of compressed copies ("copies"),
// each copy a frame of its own with its place and checksum in the manifest. (A run written
// before the pack has one file per copy, "1.zst", "2.zst", ..., and is still read.) Only
// files of those names are ever read or removed here, each built from the store's
// directory, never from a name the store holds; nothing else in the directory is touched.
// The run's start snapshot is the window's: the store holds only the records of the copies,
// and writes the manifest from the snapshot it is given.
//
// A stop is recorded in a small file of its own beside the manifest ("stopped": the run it
// ends and its stop time, checksummed), so that a stop never writes the start snapshot
// again; a record that does not check out, or names another run, records no stop, as a
// stop cut short by a crash of the machine records none. (A manifest that says "stopped"
// itself, as written before, is still read.)
//
// A start writes the pack and then the manifest into a new directory and returns: the run
// is open from the moment its manifest is in place, and a kill from then on loses nothing
// (the page cache holds every byte). Putting each of its files on the disk by itself, and
// removing the last run (its directory moved aside in one step, "run.gone.*"), is done
// afterwards on a thread of the store's own; a stop waits for it before it records itself.
// A crash of the machine before that work ended may leave the run cut short, and its
// checksums then refuse it.
//
// Two lock files beside that directory, never in it (it is removed as a whole): the owner
// lock, held by the copy that uses the store from its first use to its end, so that a run
// whose owner is alive is never offered to, taken over or replaced by another copy (it is
// the only test of liveness: a copy that dies gives it back by itself); and the write lock,
// held by whoever writes the store (a start, a stop, an undo, a removal), shared by a read.
class RunStore {
  public:
    static constexpr std::string_view kDirectoryName = "run";
    static constexpr std::string_view kManifestName = "manifest";
    static constexpr std::string_view kPackName = "copies";
    static constexpr std::string_view kStopName = "stopped";
    static constexpr std::string_view kOwnerLockName = "owner.lock";
    static constexpr std::string_view kWriteLockName = "write.lock";

    RunStore(CompressedFiles& files, const std::string& programDirectory);

    const std::string& Directory() const { return dir_; }
    // The program directory the store lies in, ending in "/".
    const std::string& Root() const { return root_; }

    // Takes the owner lock unless this copy holds it already. Every write claims it first and
    // is refused while another copy holds it.
    StoreClaim Claim();
    // Gives the store up for the rest of this copy's life: the owner lock goes, so that a copy
    // that can use the run may take it, and nothing is written here any more.
    void Withdraw();
    // Lets a copy that gave the store up try again (a run it left to the command line may
    // have ended since).
    void Rejoin() { withdrawn_ = false; }

    CompressedFiles& Files() const { return files_; }
    bool HasRun() const { return hasRun_; }
    // The run in hand, after Begin or a Load that found one.
    const RunManifest& Manifest() const { return manifest_; }
    // Whether `start` is the start snapshot of the run in hand, so that its entry numbers
    // are the store's.
    bool Holds(const Snapshot& start) const {
        return hasRun_ && start.entries.size() == entries_ && start.hostDir == hostDir_;
    }

    // Returns once the background work of the last start, stop or removal has ended, `tick`
    // called every few hundredths of a second meanwhile; its failure to put the run on the
    // disk, if any, then and once.
    FileOutcome Finish(const std::function<void()>& tick = {});
    // The same wait, leaving its failure for Finish.
    void Wait(const std::function<void()>& tick) { work_.Wait(tick); }
    // Whether that work is still going on.
    bool Busy() const { return work_.Busy(); }
    // Puts files written into the store's directory beside the run (each by itself, then the
    // directory) on the disk in that background work; its failure is Finish's to tell.
    void PutOnDiskLater(std::vector<std::string> files) { FlushLater(std::move(files)); }
    // Runs `job` in that background work, after what is queued; it must not use Files(),
    // which serves this thread.
    void Later(std::function<void()> job) { work_.Add(std::move(job)); }

    // Replaces whatever the store held by `run`, whose limits and times are set, with
    // `start` as its start snapshot: keeps the before-copies within the limits and writes
    // the manifest. `tick` is called after every file read or removed, every few thousand
    // entries written and every few hundredths of a second while the disk is waited for. The run is
    // in hand afterwards even when the disk refused it, so copies that were written can still be
    // shown.
    StoreBegin Begin(RunManifest run, const Snapshot& start,
                     const std::function<void()>& tick = {});

    // Reads the store and checks the manifest, and every copy of an open run.
    StoreLoad Load(LoadFor purpose = LoadFor::Use);

    // Records the stop of the run in hand, whose start snapshot is `start`, once the start's
    // background work has ended; `tick` as for Begin. A failure of that work to put the run
    // on the disk is returned when the record itself succeeds.
    FileOutcome MarkStopped(const Snapshot& start, const std::string& stopTime,
                            const std::function<void()>& tick = {});

    // Makes the open run in hand, whose start snapshot is `start`, the run of `owner` in this
    // process and boot: a run adopted from the program that opened it.
    FileOutcome TakeOver(const Snapshot& start, RunOwner owner, std::int64_t pid,
                         const std::string& bootId, const std::function<void()>& tick = {});

    // Removes the store: its directory moved aside in one step and its files removed in the
    // background (a directory that holds a file the store did not write has the store's
    // files removed in place, here, and stays). The run in hand is forgotten.
    FileOutcome Remove(const std::function<void()>& tick = {});

    // The copy of an entry of the run in hand, checked; Missing when it has none. A copy is
    // used only while it is still the frame that was written, as a load checks it, and is
    // then decoded with every check of its content.
    ReadOutcome ReadCopy(std::size_t entry, std::uint64_t maxBytes) const;
    // Puts the copy back under `target`, the exact host name the report gives that entry (its
    // host spelling may have changed in letter case since the start), with the time, mode
    // and owner of the file it was copied from: a new file beside the name, renamed over it,
    // never written through a link. Every such temporary file is recorded in the store
    // before it is created. The copy is checked as for ReadCopy.
    FileOutcome Restore(std::size_t entry, const std::string& target) const;
    struct RestoreItem {
        std::size_t entry;
        std::string target;
    };
    // The same for many files, their temporaries recorded at once; one outcome per item.
    std::vector<FileOutcome> Restore(const std::vector<RestoreItem>& items) const;
    // Removes the temporary files an undo cut short by a kill left, exactly those the
    // store recorded, and the record. Remove does it first, and so does Load in the copy
    // that holds the owner lock.
    void FinishInterruptedRestores() const;

    std::string CopyPath(std::uint32_t index) const;
    std::string PackPath() const;
    std::string ManifestPath() const;
    std::string StopPath() const;
    std::string JournalPath() const;

  private:
    FileOutcome MayWrite();
    // The write lock, waited for; not held when the lock file cannot be had.
    FileLock WriteLock(FileLock::Kind kind) const;
    // Removes the store's own files from `dir` and then `dir` when nothing else is left.
    FileOutcome RemoveFiles(const std::string& dir, const std::function<void()>& tick);
    // Empties the store's place for a new run: the directory moved aside, or emptied in place.
    FileOutcome ClearPlace(const std::function<void()>& tick);
    // Removes every directory moved aside before, in the background.
    void RemoveAsideLater();
    void RemoveAside();
    // Puts `files`, the store's directory and the program directory on the disk, in the
    // background, and then removes what was moved aside.
    void FlushLater(std::vector<std::string> files);
    FileOutcome WriteManifest(const Snapshot& start, const std::function<void()>& tick,
                              CompressedFiles::Flush flush);
    CopyAt PlaceOf(const StoredCopy& copy) const;
    // The stop of the open run `manifest_` as its record beside the manifest gives it; false
    // with `result` Damaged when the record is there and cannot be read.
    bool ReadStop(StoreLoad& result);
    void Forget();
    bool IsOwnedName(std::string_view name) const;
    bool IsAsideName(std::string_view name) const;

    CompressedFiles& files_;
    std::string root_;
    std::string dir_;
    FileLock owner_;
    bool withdrawn_ = false;
    RunManifest manifest_;
    bool hasRun_ = false;
    // Which snapshot the run in hand belongs to.
    std::size_t entries_ = 0;
    std::string hostDir_;
    bool stopRecorded_ = false;  // the last load found a stop record beside the manifest
    std::mutex failureMutex_;
    FileOutcome flushFailure_;  // the first failure of the background work since Finish
    // Last, so that it ends, its jobs done, before anything they use goes.
    BackgroundQueue work_;
};

}  // namespace tolmi
