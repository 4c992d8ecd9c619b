#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/NameOrder.h"
#include "monitor/SnapshotEntries.h"
#include "platform/FileSystem.h"
#include "tree/TreeWalk.h"

namespace tolmi {

// Entries in strictly descending order of (name, host name) under the byte-wise ordering
// (the empty text smallest). The listing position of entries[i] is i + 1. Two host files
// whose names differ only in case have the same name and are told apart by their host
// names. Every entry lies in the one host directory `hostDir`.
struct Snapshot {
    SnapshotEntries entries;
    std::string hostDir;               // the host directory the search read
    FileId hostDirId;                  // which directory that was; zero when unknown
    std::vector<std::string> skipped;  // CP932: entries the search or time query could not read
    // Names (as in `entries`) of matching entries whose state is unknown, sorted: the merge
    // reports no change for them rather than a deletion or an addition that may not have
    // happened.
    std::vector<std::string> unreadable;
    bool started = true;   // false: the search could not start (see `failure`)
    bool complete = true;  // false: the directory could not be read to its end, so a file
                           // missing here may still be there; true with `started` false:
                           // the directory has been removed, and its files with it
    std::string failure;   // CP932: why it is not complete
    int failureError = 0;  // the system's error number behind `failure`; 0 when none
    // A whole-tree run: names are paths below the field's directory part, and host names
    // paths below `hostDir` (whole host paths when `hostDir` is empty).
    bool tree = false;
    // Tree runs only: the row-name prefixes (each ending in its separator) of directories
    // that exist but could not be read, sorted, none below another. Nothing below them is
    // known.
    std::vector<std::string> unknownDirectories;
    // Tree runs only: the host directory of every include's base and which directory it was,
    // so that a resumed run knows whether the same directories are still there.
    struct TreeBase {
        std::string host;  // empty: the base was not there
        FileId id;
        bool operator==(const TreeBase&) const = default;
    };
    std::vector<TreeBase> bases;

    std::size_t count() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    // The exact host file of an entry.
    std::string HostPath(const SnapshotEntry& entry) const { return entry.HostPathIn(hostDir); }
    std::string HostPath(std::size_t i) const { return HostPath(entries[i]); }
    // Whether nothing is known of the name `name`: its state could not be read, or it lies
    // below a directory that could not be read.
    bool Unknown(std::string_view name) const;
    // Tree runs: whether a directory between the place the walk started from and the file
    // `hostPath` is now a link (or no directory at all), so that acting on the path would act
    // on some other file than the one the run listed. Always false for a one-directory run.
    bool LinkOnTheWay(const std::string& hostPath) const;
};

// Snapshot of the ordinary files matching `pattern` (already trimmed and lower-cased);
// `dirPart` is the pattern up to and including its last backslash. A search that cannot
// start gives an empty snapshot; a file whose time cannot be read is left out and named in
// `skipped`. `progress` hears now and then how many files have been read.
Snapshot TakeSnapshot(const FileSystem& fs, std::string_view pattern, std::string_view dirPart,
                      const SearchProgress& progress = {});

// The snapshot of a finished search: names lower-cased (control characters shown as "?"),
// entries sorted where they are, on up to `threads` threads (0: as many as the machine's
// search uses). `progress` hears of the files again before and after the sort.
Snapshot SnapshotOf(SearchResult found, unsigned threads = 0, const SearchProgress& progress = {});

// The snapshot of a tree walk's listing, whose entries are already in their order.
Snapshot SnapshotOfTree(TreeListing listing);

}  // namespace tolmi
