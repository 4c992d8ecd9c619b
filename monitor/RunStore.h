#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/RunManifest.h"
#include "platform/CompressedFiles.h"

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
    // Entries whose copy is missing or does not check out; the run itself is still whole.
    std::vector<std::size_t> damagedCopies;
};

struct StoreBegin {
    // The manifest is on the disk: the run survives a restart from here on.
    bool saved = false;
    FileOutcome failure;  // why it is not
    // Entries left without a copy because they could not be read or written.
    std::vector<std::size_t> notCopied;
};

// The run store: the directory "run" in the program directory, holding one run (the open
// one, or the last stopped one) as a manifest and one compressed copy per kept file, named
// by the copy's number alone ("1.zst", "2.zst", ...). The manifest is written last and
// removed first, so a store with a manifest always has all it names. Only files of those
// names are ever read or removed here, each built from a number and the store's directory,
// never from a name the store holds; nothing else in the directory is touched.
class RunStore {
  public:
    static constexpr std::string_view kDirectoryName = "run";
    static constexpr std::string_view kManifestName = "manifest";

    RunStore(CompressedFiles& files, const std::string& programDirectory);

    const std::string& Directory() const { return dir_; }
    CompressedFiles& Files() const { return files_; }
    bool HasRun() const { return hasRun_; }
    // The run in hand, after Begin or a Load that found one.
    const RunManifest& Manifest() const { return manifest_; }

    // Replaces whatever the store held by `run`, whose entries, limits and times are set:
    // keeps the before-copies within the limits and writes the manifest. The run is in
    // hand afterwards even when the disk refused it, so copies that were written can still
    // be shown.
    StoreBegin Begin(RunManifest run);

    // Reads the store and checks the manifest and every copy.
    StoreLoad Load();

    // Records the stop of the run in hand.
    FileOutcome MarkStopped(const std::string& stopTime);

    // Removes the store's files and the directory (when nothing else is left in it). The
    // run in hand is forgotten.
    FileOutcome Remove();

    // The copy of an entry of the run in hand, checked; Missing when it has none.
    ReadOutcome ReadCopy(std::size_t entry, std::uint64_t maxBytes) const;
    // Puts the copy back in the entry's host file with the time it was copied from.
    FileOutcome Restore(std::size_t entry) const;
    // The same into `target`, the exact host file the report names for that entry (its
    // host spelling may have changed in letter case since the start).
    FileOutcome Restore(std::size_t entry, const std::string& target) const;

    std::string CopyPath(std::uint32_t index) const;
    std::string ManifestPath() const;

  private:
    void KeepCopies(RunManifest& run, StoreBegin& result);
    bool IsOwnedName(std::string_view name) const;

    CompressedFiles& files_;
    std::string dir_;
    RunManifest manifest_;
    bool hasRun_ = false;
};

}  // namespace tolmi
