#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/Session.h"
#include "monitor/Snapshot.h"
#include "monitor/StoreLimits.h"
#include "platform/CompressedFiles.h"
#include "store/ManifestProblem.h"

namespace tolmi {

// Why a file of the start snapshot has no before-copy.
enum class NoCopyReason {
    None,         // it has one
    TooLarge,     // larger than the per-file limit
    RunLimit,     // one of the run's limits was reached before it
    SwitchedOff,  // keeping copies was switched off for the run
    Unreadable,   // it could not be read, or kept changing while it was read
    NotSaved,     // the store could not be written (a full disk)
    LinkOut,      // a link of a tree that leads out of it: what lies behind is never read
};

// The before-copy of one file of the start snapshot, or why there is none.
struct StoredCopy {
    NoCopyReason missing = NoCopyReason::None;
    std::uint32_t index = 0;  // the copy's number, 1, 2, ... in entry order; 0 without one
    // Its frame in the store's pack: the first byte and the length. A length of 0 (a run
    // written before the pack) means the file "<index>.zst" of the store.
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    ContentFacts content;     // the content kept; for TooLarge, the size that was too large
    ContentFacts frame;       // the copy's own bytes, so a load checks it without decoding
    std::int64_t mtime = 0;   // the modification time the copy was made from
    std::int32_t mtimeNs = 0;
    bool timeChanged = false;  // that time is not the one the start snapshot listed
    FileMode mode;             // the file's mode and owner then; unknown in older runs
    std::string problem;       // CP932: the host's reason, for Unreadable and NotSaved

    bool has() const { return missing == NoCopyReason::None; }
    bool operator==(const StoredCopy&) const = default;
};

enum class RunState { Open, Stopped };


struct ManifestRead;

// Everything the run store knows about one run beside its start snapshot: enough, with the
// snapshot, to bring the run back after a restart as if its start had just ended, and to
// show and undo what changed. Written, with the snapshot, as lines of text, one record a
// line, fields separated by one blank; a field is its CP932 or UTF-8 bytes with every byte
// up to 0x20, 0x7F and "%" written as "%" and two hexadecimal digits, and the empty field as
// a lone "%". The last line is the checksum of all the lines before. A manifest of the
// version before the pack (one file per copy) is still read.
struct RunManifest {
    RunState state = RunState::Open;
    std::string pattern;                      // CP932, as the run used it
    std::string startTime;                    // CP932, "mm/dd(ddd) hh:nn"
    std::int64_t startSeconds = 0;            // the same moment, seconds since the epoch
    std::string stopTime;                     // CP932, empty while the run is open
    std::array<std::string, 4> backupStamps;  // the system-file stamps, as the run holds them
    // Who opened the run, its process and the machine's boot it ran in, so that another
    // program can tell a run whose owner is alive from one whose owner is gone. A manifest
    // written without them is the window's, of no known process.
    RunOwner owner = RunOwner::Window;
    std::int64_t ownerPid = 0;
    std::string bootId;
    StoreLimits limits;
    // The copy records of the first entries of the start snapshot, in its order: those read
    // before a limit was reached. Every later entry has `rest` (RunLimit, SwitchedOff for a
    // run without copies, NotSaved when the store could not be written at all), so that a
    // run of a million files holds a few thousand records, not a million.
    std::vector<StoredCopy> copies;
    StoredCopy rest = RestFor(limits);

    bool operator==(const RunManifest&) const = default;

    const StoredCopy& CopyOf(std::size_t entry) const {
        return entry < copies.size() ? copies[entry] : rest;
    }
    // The files left without a copy for being over the per-file limit.
    std::size_t OverFileLimit() const;
    // The record every entry after `copies` has in a run with these limits.
    static StoredCopy RestFor(const StoreLimits& limits) {
        StoredCopy rest;
        rest.missing = limits.enabled ? NoCopyReason::RunLimit : NoCopyReason::SwitchedOff;
        return rest;
    }

    // Writes the manifest of this run with `start` as its start snapshot (strictly
    // descending, in one host directory), in pieces of a few dozen kilobytes; `tick` is
    // called every few thousand entries.
    void Write(const Snapshot& start, ByteSink& out, const std::function<void()>& tick = {}) const;
    std::string ToText(const Snapshot& start) const;
    // Checks the checksum first and then every record: numbers in range, copies numbered
    // 1, 2, ... in order, entries in snapshot order, the directory absolute and without "."
    // or "..", every host name a name in it and nothing more, so that nothing read back can
    // name a file the run never listed; the unreadable names sorted, without a separator.
    static ManifestRead Parse(std::string_view text);
    // The same checksum and the records before the entries (state, pattern, times, owner),
    // no entry read: what a start needs to know of the run it is about to replace. Never a
    // run to use; `start` stays empty.
    static ManifestRead ParseState(std::string_view text);
};

struct ManifestRead {
    ManifestProblem problem = ManifestProblem::None;
    RunManifest manifest;
    Snapshot start;  // the run's start snapshot: its entries, directory, unreadable names
    bool ok() const { return problem == ManifestProblem::None; }
};

}  // namespace tolmi
